#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace vellora {

// What a plain smartctl answer says about the device type it needs.
enum class TypeComplaint {
    none,               // nothing about the type: the answer stands
    unknown_bridge,     // "Unknown USB bridge": try -d sat
    ambiguous_bridge,   // "type is ambiguous: 'A' or 'B'": try -d A, then -d B
    unsupported_bridge, // "Unsupported USB bridge": nothing to try
    undetectable,       // "Unable to detect device type": not USB, nothing to try
};

struct TypeAnswer {
    TypeComplaint complaint = TypeComplaint::none;
    QStringList candidates; // the -d types worth a retry, in their order
};

// Reads only smartctl's own messages about dev, never the drive's identity:
// the lines before the first "=== START OF" heading that begin with
// "{dev}: ".
TypeAnswer read_type_answer(QStringView answer, QStringView dev);

// Whether the answer of a call retried with -d reached the drive: it has an
// information section and the drive's identity could be read.
bool retry_accepted(QStringView answer);

// How a read-only smartctl call ended up reading the drive.
enum class DeviceAccess {
    direct,              // the plain call's answer
    through_adapter,     // a -d type that worked
    adapter_refused,     // retries were due and none worked
    adapter_unsupported, // a bridge known to pass nothing
    no_device_type,      // not a device smartctl can type
};

struct DeviceTypeOutcome {
    DeviceAccess access = DeviceAccess::direct;
    QString type; // the -d type, for through_adapter
};

// What kind of drive a -d type reads: "SATA", "NVMe", or the type itself.
QString adapter_drive_kind(const QString &type);

} // namespace vellora
