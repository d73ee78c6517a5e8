#pragma once

#include <QIcon>
#include <QImage>
#include <QList>

namespace vellora {

// The reverse-DNS id that names the desktop entry, the metainfo and the icon;
// the window reports it so task bars and Wayland compositors match the
// window to its launcher.
inline constexpr char APP_ID[] = "io.github.vellora.Vellora";

// The application icon's images at every rendered size, decoded from the
// built-in resources. Decoding is a good part of the start-up, and safe on
// any thread, so it can run while Qt starts.
QList<QImage> app_icon_images();

// The application icon made of those images; UI thread only.
QIcon app_icon(const QList<QImage> &images = app_icon_images());

} // namespace vellora
