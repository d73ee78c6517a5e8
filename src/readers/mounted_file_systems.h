#pragma once

#include <QList>
#include <QString>

namespace vellora {

struct MountedFileSystem {
    QString device;      // /dev/sdb1
    QString mount_point; // /media/user/Backup
};

// The mounted file systems in a table as `lsblk -nrpo NAME,MOUNTPOINT` prints
// it for a disk: one row per device and below it, the name and mount point
// hex-escaped (\x20 for a blank) and empty when not mounted. Each device once, in the
// table's order; a "[SWAP]" area is no file system.
QList<MountedFileSystem> mounted_file_systems(const QString &table);

} // namespace vellora
