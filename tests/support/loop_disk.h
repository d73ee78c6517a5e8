#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vellora::test {

// Why real loop disks cannot be made here (not root, no loop devices, a tool
// missing), or empty when they can.
QString loop_disks_unavailable();

// A disk image attached as a loop device, with ext4 partitions each mounted
// on a folder whose name holds a blank. Everything is unmounted, detached and
// deleted again when it goes.
class LoopDisk {
public:
    explicit LoopDisk(int partition_count);
    ~LoopDisk();
    LoopDisk(const LoopDisk &) = delete;
    LoopDisk &operator=(const LoopDisk &) = delete;

    QString failure;        // why setting up stopped; empty when all is in place
    QString disk;           // /dev/loopN
    QStringList partitions; // /dev/loopNp1, ...
    QStringList mount_points;

private:
    QString set_up(int partition_count);

    QTemporaryDir folder;
};

// Whether device is mounted, by the kernel's own table.
bool is_mounted(const QString &device);

} // namespace vellora::test
