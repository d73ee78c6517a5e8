#include "window/app_identity.h"

#include <QImageReader>
#include <QPixmap>

namespace vellora {

QList<QImage> app_icon_images()
{
    QList<QImage> images;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        // Named as PNG and not guessed, Qt's built-in reader takes it: a
        // guess loads every image format plugin (and libjpeg) to ask each.
        QImageReader reader(QStringLiteral(":/icons/%1-%2.png").arg(QLatin1String(APP_ID)).arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            images << image;
    }
    return images;
}

QIcon app_icon(const QList<QImage> &images)
{
    QIcon icon;
    for (const QImage &image : images)
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

} // namespace vellora
