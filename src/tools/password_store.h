#pragma once

#include <QString>

namespace vellora {

// The password typed into the window, kept in memory for this process only.
// Written by the UI thread, read by runners on any thread; a reader always
// gets a whole value. Empty means no password.
void set_sudo_password(const QString &password);
QString sudo_password();

} // namespace vellora
