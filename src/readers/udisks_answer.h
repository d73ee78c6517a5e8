#pragma once

#include <QString>

namespace vellora {

// What udisksctl, run through sudo, answered, in the words a person needs:
// the first line that says something, without sudo's prompt, GLib's log
// lines or the D-Bus error name before the message.
// "Error unmounting /dev/sdb2: GDBus.Error:org.freedesktop.UDisks2.Error.DeviceBusy: Error unmounting /dev/sdb2:
// target is busy" gives "Error unmounting /dev/sdb2: target is busy".
QString udisks_reason(const QString &answer);

// Whether the answer says a file system is in use.
bool udisks_busy(const QString &answer);

} // namespace vellora
