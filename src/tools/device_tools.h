#pragma once

#include "readers/drive_list.h"

#include <QString>

#include <functional>
#include <optional>

namespace vellora {

// Whether a device path names an existing entry.
using PathExists = std::function<bool(const QString &)>;

// True when path exists; a symbolic link counts only if its target exists.
bool device_node_exists(const QString &path);

// The whole-disk device behind a mount point or a /dev path: the source that
// findmnt names, then its parents in lsblk's device table while there is
// exactly one. Absent when no existing device comes out. An empty exists
// means the real test, device_node_exists.
std::optional<QString> find_base_device(const QString &any_path, const PathExists &exists = {});

// lsblk's table of a drive's name, model, serial, vendor and size.
QString drive_identity_table(const QString &base);

// lsblk's table of a disk and every device on it with its mount point, as
// mounted_file_systems reads it.
QString disk_mount_table(const QString &disk);

// The physical drives lsblk lists (read_drive_list), or why none could be
// listed: lsblk's own message when it printed no JSON.
DriveList list_drives();

// The mount points on each disk, by its kernel name (read_drive_mount_points);
// none when lsblk gave no such answer.
QHash<QString, QStringList> drive_mount_points();

} // namespace vellora
