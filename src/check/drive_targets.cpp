/*
 * Matches the devices asked for against the drive list, keeping the order in which they were
 * given. The first device that fails to match ends the search with an error and no targets, so a
 * run never covers just part of a request.
 */
#include "check/drive_targets.h"

#include <QFileInfo>

namespace vellora {

namespace {

// The result points into list and is valid only as long as that list is.
const ListedDrive *find_listed(const DriveList &list, const QString &path)
{
    for (const ListedDrive &drive : list.drives) {
        if (drive.path == path)
            return &drive;
    }
    return nullptr;
}

} // namespace

DriveTargets drive_targets(const DriveList &list, const QStringList &devices)
{
    if (!list.error.isEmpty())
        return {{}, QStringLiteral("could not list drives: %1").arg(list.error)};
    if (devices.isEmpty()) {
        if (list.drives.isEmpty())
            return {{}, QStringLiteral("no drive found")};
        return {list.drives, {}};
    }
    DriveTargets targets;
    for (const QString &device : devices) {
        if (!device.startsWith(QLatin1String("/dev/")))
            return {{}, QStringLiteral("%1 is not a device; give whole-disk drives such as /dev/sda").arg(device)};
        const ListedDrive *drive = find_listed(list, device);
        // Resolves links such as those in /dev/disk/by-id. A missing path resolves to an empty
        // string.
        if (!drive)
            drive = find_listed(list, QFileInfo(device).canonicalFilePath());
        if (!drive)
            return {{}, QStringLiteral("%1 is not a whole-disk drive; give drives such as /dev/sda").arg(device)};
        bool known = false;
        for (const ListedDrive &target : targets.drives)
            known = known || target.path == drive->path;
        // A drive named both directly and through a link is checked once.
        if (!known)
            targets.drives << *drive;
    }
    return targets;
}

} // namespace vellora
