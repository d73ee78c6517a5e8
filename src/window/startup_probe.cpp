#include "window/startup_probe.h"

#include "window/app_identity.h"

#include <exception>

namespace vellora {

StartupProbe run_startup_probe() noexcept
{
    StartupProbe probe;
    probe.volumes = probe_volumes();
    try {
        probe.drives = list_drive_listing();
    } catch (const std::exception &error) {
        probe.drives.list.error = QString::fromUtf8(error.what());
    }
    try {
        probe.icon_images = app_icon_images();
    } catch (...) {
        // The window decodes the icon itself when none came.
        probe.icon_images.clear();
    }
    return probe;
}

} // namespace vellora
