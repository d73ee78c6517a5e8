#pragma once

#include "readers/drive_record.h"
#include "readers/report_block.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace vellora {

// A report is compared with a record at least this much older when there is
// one; a report whose counters match the drive's newest record, taken less
// than this after it, adds no record.
constexpr std::chrono::minutes HISTORY_STEP{10};

// What a drive's earlier records give a new report to compare with.
struct EarlierChecks {
    bool any = false; // the drive has an earlier record, with counters or not
    // The newest earlier record with counters at least HISTORY_STEP older than
    // the report, else the oldest earlier record with counters; none when no
    // earlier record has any.
    std::optional<DriveRecord> baseline;
};

// The SMART view's history lines for now, compared with earlier's baseline.
QList<StyledLine> history_lines(const EarlierChecks &earlier, const DriveRecord &now);

// The line shown instead when the history cannot be used; reason says why.
StyledLine history_off_line(const QString &reason);

} // namespace vellora
