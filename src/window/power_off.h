#pragma once

#include "readers/mounted_file_systems.h"
#include "tools/device_tools.h"
#include "tools/volume_tools.h"
#include "window/status_panel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vellora {

// What stopping a disk did: each root task's answer, in order.
struct StopRun {
    QStringList answers;
    bool powered_off = false;
};

// What the power-off's worker found and did, for the window.
struct PowerOffOutcome {
    QString disk;
    std::optional<QString> failure; // the error dialog's text after its first line
    QList<MountedFileSystem> mounted;
    StopRun run;
    std::optional<VolumeProbe> volumes; // none when no disk was found
};

// Finds the disk of dev (a partition stops its whole disk), unmounts every
// file system on it, powers it off and lists the volumes again. Runs on a
// detached thread with its own copies; say tells the current step.
PowerOffOutcome power_off(const QString &dev, const PathExists &device_exists, const StatusSay &say);

// The dialog's lines that name what was unmounted.
QString unmounted_list(const QString &disk, const QList<MountedFileSystem> &mounted);

} // namespace vellora
