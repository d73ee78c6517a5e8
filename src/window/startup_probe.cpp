#include "window/startup_probe.h"

#include "window/app_identity.h"

namespace vellora {

StartupProbe run_startup_probe() noexcept
{
    StartupProbe probe;
    probe.volumes = probe_volumes();
    try {
        probe.icon_images = app_icon_images();
    } catch (...) {
        // The window decodes the icon itself when none came.
        probe.icon_images.clear();
    }
    return probe;
}

} // namespace vellora
