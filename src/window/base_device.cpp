/*
 * Finds the base device behind a path, using the app's configured device existence check.
 */
#include "window/vellora_app.h"

#include "tools/device_tools.h"

namespace vellora {

std::optional<QString> VelloraApp::resolve_base_device(const QString &any_path) const
{
    return find_base_device(any_path, options.device_exists);
}

} // namespace vellora
