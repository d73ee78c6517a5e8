// PLACEHOLDER: replaced by the power-off work.
#include "ui/vellora_app.h"

namespace vellora {
void VelloraApp::unmount_drive() {}
} // namespace vellora
