// PLACEHOLDER: replaced by the drive report work.
#include "ui/vellora_app.h"

namespace vellora {
void VelloraApp::on_volume_select() {}
void VelloraApp::fetch_drive_info_async(const QString &) {}
} // namespace vellora
