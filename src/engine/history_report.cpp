/*
 * Turns one SMART report into a stored record and the lines that compare it with the drive's past;
 * a report without a drive record leaves the history file untouched.
 */
#include "engine/history_report.h"

#include "history/history_store.h"
#include "readers/history_lines.h"

namespace vellora {

ReportHistory record_in_history(const QString &path, const QString &smart_output, const QDateTime &time)
{
    ReportHistory history;
    const std::optional<DriveRecord> record = drive_record(smart_output, time);
    if (!record)
        return history;
    const RecordOutcome outcome = record_report(path, *record);
    // Copied before the fault check: a file can have been moved aside and the new one still fail.
    history.moved_aside = outcome.moved_aside;
    if (!outcome.off_reason.isEmpty()) {
        history.lines = {history_off_line(outcome.off_reason)};
        return history;
    }
    history.lines = history_lines(outcome.older, *record);
    history.drive = record;
    history.older = outcome.older.baseline;
    return history;
}

} // namespace vellora
