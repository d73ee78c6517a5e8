// PLACEHOLDER: replaced by the base device resolution work.
#include "ui/vellora_app.h"

namespace vellora {
std::optional<QString> VelloraApp::resolve_base_device(const QString &) const { return std::nullopt; }
} // namespace vellora
