#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace vellora {

// One physical drive as lsblk lists it. A value lsblk gives as null is empty.
struct ListedDrive {
    QString name;      // the kernel name, "sda"
    QString path;      // "/dev/sda"
    QString transport; // lsblk's tran: "sata", "nvme", "usb", "sas", ...; empty for none
    QString model;
    QString serial;
    QString vendor;  // without lsblk's padding
    qint64 size = 0; // bytes
    bool rotational = false;
    bool removable = false;
    bool hotplug = false;
    bool is_virtual = false; // a virtio disk: no SMART data to read
};

// The drives of a listing, or why there are none to be had.
struct DriveList {
    QList<ListedDrive> drives;
    QString error; // empty when the listing was read
};

// The physical drives in the answer of
// `lsblk -J -d -b -o NAME,PATH,TYPE,TRAN,MODEL,SERIAL,SIZE,ROTA,RM,HOTPLUG,VENDOR,SUBSYSTEMS`:
// every "disk" with a size above 0, leaving out loop, zram, ram, nbd, sr, md
// and dm devices and the boot and RPMB areas of eMMC cards. A disk without a
// transport on the virtio bus is a virtual disk. An answer that is not this
// JSON gives the error and no drives.
DriveList read_drive_list(const QByteArray &json);

// The mount points of each disk and everything on it (partitions, and the
// LVM, RAID and LUKS devices above them), by the disk's kernel name, from
// the tree of `lsblk -J -o NAME,MOUNTPOINT`. Each mount point once, in the tree's
// order; "[SWAP]" is no mount point. An answer that is not this JSON gives none.
QHash<QString, QStringList> read_drive_mount_points(const QByteArray &json);

// The columns that listing asks lsblk for.
inline constexpr char DRIVE_LIST_COLUMNS[] = "NAME,PATH,TYPE,TRAN,MODEL,SERIAL,SIZE,ROTA,RM,HOTPLUG,VENDOR,SUBSYSTEMS";

} // namespace vellora
