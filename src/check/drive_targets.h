#pragma once

#include "readers/drive_list.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vellora {

// The drives a run checks, or why it checks none.
struct DriveTargets {
    QList<ListedDrive> drives;
    QString error; // one line for standard error
};

// The listed drives that devices name (each a whole-disk /dev path, or a
// link to one, such as /dev/disk/by-id/…), or every listed drive when
// devices is empty. A device that is no listed drive is refused.
DriveTargets drive_targets(const DriveList &list, const QStringList &devices);

} // namespace vellora
