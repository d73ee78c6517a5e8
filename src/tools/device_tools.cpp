#include "tools/device_tools.h"

#include "readers/device_table.h"
#include "tools/command_runner.h"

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

std::optional<QString> find_base_device(const QString &any_path, const PathExists &exists)
{
    const PathExists node_exists = exists ? exists : PathExists(device_node_exists);

    QString device = any_path;
    if (!any_path.startsWith(DEV_PREFIX)) {
        // --nofsroot: on btrfs subvolumes and bind mounts the source would
        // otherwise read "/dev/sda2[/@rootfs]", which no tool accepts.
        // --mountpoint: only a mount at exactly this path; a folder whose
        // volume was unmounted must not resolve to the disk above it.
        const QString source =
            run_cmd({QStringLiteral("findmnt"), QStringLiteral("-n"), QStringLiteral("--nofsroot"),
                     QStringLiteral("-o"), QStringLiteral("SOURCE"), QStringLiteral("--mountpoint"), any_path})
                .trimmed();
        // Empty answers, error messages, network and virtual sources end here.
        if (!source.startsWith(DEV_PREFIX))
            return std::nullopt;
        device = source;
    }

    // The table knows devices by kernel name: /dev/mapper/vg-root is dm-1.
    const QString answer =
        run_cmd({QStringLiteral("lsblk"), QStringLiteral("-dno"), QStringLiteral("KNAME"), device}).trimmed();
    // An answer lost to the time limit leaves the name the path gives.
    const QString kname = answer.isEmpty() ? device.mid(DEV_PREFIX.size()) : answer;
    if (!is_one_name(kname))
        return std::nullopt;

    // Climb in the whole table, read once: asked about a device-mapper device
    // by name (LVM, LUKS), lsblk prints no parent for it at all.
    const std::optional<QString> top = whole_disk_name(
        run_cmd({QStringLiteral("lsblk"), QStringLiteral("-lno"), QStringLiteral("KNAME,PKNAME")}), kname);
    if (!top)
        return std::nullopt;
    const QString base = DEV_PREFIX + *top;
    if (!node_exists(base))
        return std::nullopt;
    return base;
}

QString drive_identity_table(const QString &base)
{
    return run_cmd(
        {QStringLiteral("lsblk"), QStringLiteral("-o"), QStringLiteral("NAME,MODEL,SERIAL,VENDOR,SIZE"), base});
}

QString disk_mount_table(const QString &disk)
{
    // Raw rows: the mount point comes hex-escaped, blanks and all.
    return run_cmd({QStringLiteral("lsblk"), QStringLiteral("-nrpo"), QStringLiteral("NAME,MOUNTPOINT"),
                    QStringLiteral("--"), disk});
}

DriveList list_drives()
{
    const QString answer =
        run_cmd({QStringLiteral("lsblk"), QStringLiteral("-J"), QStringLiteral("-d"), QStringLiteral("-b"),
                 QStringLiteral("-o"), QString::fromLatin1(DRIVE_LIST_COLUMNS)});
    if (!answer.startsWith(QLatin1Char('{')))
        return {{},
                answer.isEmpty() ? QStringLiteral("lsblk gave no answer") : answer.section(QLatin1Char('\n'), 0, 0)};
    return read_drive_list(answer.toUtf8());
}

QHash<QString, QStringList> drive_mount_points()
{
    return read_drive_mount_points(run_cmd({QStringLiteral("lsblk"), QStringLiteral("-J"), QStringLiteral("-o"),
                                            QStringLiteral("NAME,MOUNTPOINT")})
                                       .toUtf8());
}

} // namespace vellora
