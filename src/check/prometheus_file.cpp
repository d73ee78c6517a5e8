#include "check/prometheus_file.h"

#include <QSaveFile>

namespace vellora {

namespace {

constexpr QFileDevice::Permissions READABLE_BY_ALL =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

} // namespace

QString write_prometheus_file(const QString &path, const QString &text)
{
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    // The mode is set on the new file before it takes the old one's place.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(READABLE_BY_ALL) || file.write(bytes) != bytes.size()
        || !file.commit())
        return QStringLiteral("could not write %1: %2").arg(path, file.errorString());
    return {};
}

} // namespace vellora
