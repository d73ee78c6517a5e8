#include "storage/device_lookup.h"

#include <QFileInfo>

namespace vellora {

namespace {

const QString DEV_PREFIX = QStringLiteral("/dev/");

} // namespace

bool device_node_exists(const QString &path)
{
    // The static QFileInfo::exists follows symbolic links, so a dangling one is false.
    return QFileInfo::exists(path);
}

std::optional<QString> lookup_base_device(const QString &any_path, const QueryRunner &run,
                                          const PathExists &exists)
{
    const PathExists node_exists = exists ? exists : PathExists(device_node_exists);

    QString device = any_path;
    if (!any_path.startsWith(DEV_PREFIX)) {
        // --nofsroot: on btrfs subvolumes and bind mounts the source would
        // otherwise read "/dev/sda2[/@rootfs]", which no tool accepts.
        const QString source = run({QStringLiteral("findmnt"), QStringLiteral("-n"),
                                    QStringLiteral("--nofsroot"), QStringLiteral("-o"),
                                    QStringLiteral("SOURCE"), QStringLiteral("--target"), any_path})
                                    .trimmed();
        // Empty answers, error messages, network and virtual sources end here.
        if (!source.startsWith(DEV_PREFIX))
            return std::nullopt;
        device = source;
    }

    // Climb while lsblk names exactly one parent, up to the disk that smartctl
    // can read. --nodeps keeps lsblk to the device asked about: without it a
    // partitioned disk also prints a line per partition.
    for (int step = 0; step < MAX_PARENT_STEPS; ++step) {
        const QString parent = run({QStringLiteral("lsblk"), QStringLiteral("--nodeps"),
                                    QStringLiteral("-no"), QStringLiteral("PKNAME"), device})
                                   .trimmed();
        if (parent.isEmpty())
            break;
        // Several parents (RAID, a volume over two disks) give no single drive.
        if (parent.contains(QLatin1Char('\n')))
            return std::nullopt;
        // An lsblk error message lands here too and names no existing node.
        device = DEV_PREFIX + parent;
        if (!node_exists(device))
            return std::nullopt;
    }
    if (!node_exists(device))
        return std::nullopt;
    return device;
}

} // namespace vellora
