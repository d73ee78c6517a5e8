#pragma once

#include "readers/drive_record.h"
#include "readers/report_block.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace vellora {

// What the history adds to one drive report.
struct ReportHistory {
    QList<StyledLine> lines;          // for the SMART view; none when the report names no drive
    std::optional<DriveRecord> drive; // the report's record, when it was recorded
    std::optional<DriveRecord> older; // the record it was compared with, if any
    QString moved_aside;              // the full path a broken file was moved to, if one was
};

// Records smart_output, taken at time, in the history file at path and
// compares it with the drive's earlier record. Call only on a worker thread.
ReportHistory record_in_history(const QString &path, const QString &smart_output, const QDateTime &time);

} // namespace vellora
