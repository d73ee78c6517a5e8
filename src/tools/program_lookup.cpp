#include "tools/program_lookup.h"

#include <QStandardPaths>
#include <QStringList>

namespace vellora {

QString find_program(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return name;
    const QString on_path = QStandardPaths::findExecutable(name);
    if (!on_path.isEmpty())
        return on_path;
    // A normal user's PATH on Debian holds no sbin folder, yet blkid lives there.
    static const QStringList SBIN_FOLDERS = {QStringLiteral("/usr/local/sbin"), QStringLiteral("/usr/sbin"),
                                             QStringLiteral("/sbin")};
    return QStandardPaths::findExecutable(name, SBIN_FOLDERS);
}

} // namespace vellora
