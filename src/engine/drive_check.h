#pragma once

#include "engine/drive_assessment.h"
#include "engine/history_report.h"
#include "readers/device_type_answer.h"
#include "readers/drive_identity.h"
#include "readers/report_block.h"
#include "tools/device_tools.h"
#include "tools/root_runner.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace vellora {

// What a check may be told besides the drive.
struct CheckSettings {
    RootMode root = RootMode::sudo_password; // how smartctl is started as root
    PathExists device_exists;                // the device existence test; empty: the real one
    QString history_path;                    // the history file; empty: the check records nothing
    QDateTime time;                          // when the report counts as taken; invalid: now
    bool wake = true;                        // false: a sleeping drive is left asleep, and not read
};

// One drive checked from end to end.
struct DriveCheck {
    std::optional<QString> device;  // the whole disk; absent when none was found or gathering failed
    QString details;                // the output view's text: lsblk's table and the report, or why there is none
    DriveIdentity identity;         // as the report names the drive; "USB" as transport behind an adapter
    QString report;                 // smartctl's raw report; empty when gathering failed
    DeviceTypeOutcome outcome;      // how the report reached the drive
    bool password_required = false; // sudo -n would have had to ask: not read
    int smartctl_status = -1;       // smartctl's exit status; -1 when it did not run to its end
    QList<StyledLine> summary;      // the top of the SMART view: heading, summary, access and history lines, rule
    DriveValues values;             // what the summary read
    Assessment assessment;          // the overall level, from values
    ReportHistory history;          // what the drive's history says of the report
};

// Checks the drive behind path (a mount point or a /dev path): finds its
// whole disk, reads lsblk's identity table and the SMART report, summarises
// and judges it, and records it in the history. Every failure is held in
// the answer, never thrown. Call only on a worker thread.
DriveCheck check_volume(const QString &path, const CheckSettings &settings = {});

// The same for a whole-disk device path that is known already.
DriveCheck check_disk(const QString &disk, const CheckSettings &settings = {});

// Why a checked drive could not be read, or an empty text when it was: no
// disk, a failure before any report, or smartctl not reaching the drive.
QString unreadable_reason(const DriveCheck &check);

} // namespace vellora
