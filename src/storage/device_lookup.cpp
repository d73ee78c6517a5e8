#include "storage/device_lookup.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace vellora {

namespace {

const QString DEV_PREFIX = QStringLiteral("/dev/");

// Kernel name -> its distinct parents, read from `lsblk -lno KNAME,PKNAME`:
//   sda3      sda
//   dm-0      sda3
//   sdb
// A name alone (padded with blanks) has no parent. List mode repeats a device
// once per parent, and everything below it with it, hence the distinct set.
QHash<QString, QStringList> parents_by_name(const QString &table)
{
    QHash<QString, QStringList> parents;
    for (const QString &line : table.split(QLatin1Char('\n'))) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Blank lines and messages are no rows of the table.
        if (fields.isEmpty() || fields.size() > 2)
            continue;
        QStringList &known = parents[fields.first()];
        if (fields.size() == 2 && !known.contains(fields.last()))
            known << fields.last();
    }
    return parents;
}

bool is_one_name(const QString &text)
{
    return !text.isEmpty() && std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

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

    // The table below knows devices by kernel name: /dev/mapper/vg-root is dm-1.
    const QString answer =
        run({QStringLiteral("lsblk"), QStringLiteral("-dno"), QStringLiteral("KNAME"), device}).trimmed();
    // An answer lost to the time limit leaves the name the path gives.
    const QString kname = answer.isEmpty() ? device.mid(DEV_PREFIX.size()) : answer;
    // More than one name is lsblk's message about a device it rejects.
    if (!is_one_name(kname))
        return std::nullopt;

    // Climb in the whole table, read once: asked about a device-mapper device
    // by name (LVM, LUKS), lsblk prints no parent for it at all.
    const QHash<QString, QStringList> parents = parents_by_name(
        run({QStringLiteral("lsblk"), QStringLiteral("-lno"), QStringLiteral("KNAME,PKNAME")}));
    QString top = kname;
    for (int step = 0; step < MAX_PARENT_STEPS; ++step) {
        const QStringList above = parents.value(top);
        if (above.isEmpty())
            break;
        // Several parents (RAID, a volume over two disks) give no single drive.
        if (above.size() > 1)
            return std::nullopt;
        top = above.first();
    }
    const QString base = DEV_PREFIX + top;
    if (!node_exists(base))
        return std::nullopt;
    return base;
}

} // namespace vellora
