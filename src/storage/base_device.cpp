/*
 * Supplies lookup_base_device with run_cmd for its queries and device_exists for its final path
 * check.
 */
#include "ui/vellora_app.h"

#include "exec/command_runner.h"
#include "storage/device_lookup.h"

namespace vellora {

std::optional<QString> VelloraApp::resolve_base_device(const QString &any_path) const
{
    return lookup_base_device(
        any_path, [](const QStringList &cmd) { return run_cmd(cmd); }, device_exists);
}

} // namespace vellora
