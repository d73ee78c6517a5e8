#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace vellora {

// One kernel device event as the kernel sends it on its uevent socket:
// "{action}@{devpath}" and then KEY=VALUE fields, each ended by a NUL byte.
struct UEvent {
    QString action;    // "add", "remove", "change", ...
    QString subsystem; // "block", "usb", ...
    QString devtype;   // "disk", "partition", or empty
    QString devname;   // "sda", "nvme0n1p2", or empty
};

// The event in message, or nothing when message is not a kernel event: a
// truncated header, a header that its ACTION field contradicts, or another
// sender's format (udev's "libudev" messages among them).
std::optional<UEvent> read_uevent(QByteArrayView message);

// Whether event may change the lists of drives and volumes: a whole disk or
// a partition coming, going or changing (a card put into a reader, a disk
// resized).
bool changes_block_devices(const UEvent &event);

} // namespace vellora
