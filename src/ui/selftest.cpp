// PLACEHOLDER: replaced by the self-test work.
#include "ui/vellora_app.h"

namespace vellora {
void VelloraApp::start_smart_test(const QString &) {}
void VelloraApp::view_selftest_log() {}
} // namespace vellora
