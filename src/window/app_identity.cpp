#include "window/app_identity.h"

namespace vellora {

QIcon app_icon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1-%2.png").arg(QLatin1String(APP_ID)).arg(size),
                     QSize(size, size));
    return icon;
}

} // namespace vellora
