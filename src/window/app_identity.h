#pragma once

#include <QIcon>

namespace vellora {

// The reverse-DNS id that names the desktop entry, the metainfo and the icon;
// the window reports it so task bars and Wayland compositors match the
// window to its launcher.
inline constexpr char APP_ID[] = "io.github.vellora.Vellora";

// The application icon at every rendered size, from the built-in resources.
QIcon app_icon();

} // namespace vellora
