// PLACEHOLDER: replaced by the volume list work.
#include "ui/vellora_app.h"

namespace vellora {
void VelloraApp::list_volumes() {}
} // namespace vellora
