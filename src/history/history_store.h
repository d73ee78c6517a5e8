#pragma once

#include "readers/drive_record.h"
#include "readers/history_lines.h"

#include <QList>
#include <QString>

#include <optional>

namespace vellora {

// What recording a report gave. Call only on a worker thread.
struct RecordOutcome {
    // What the drive's earlier records give the report to compare with.
    EarlierChecks older;
    QString off_reason;  // not empty when nothing was recorded
    QString moved_aside; // the full path a broken file was moved to, if one was
};

// Records record in the history file at path, in one transaction, and finds
// what it is compared with. A record is added unless its counters match the
// drive's newest record and that is less than HISTORY_STEP older; no record
// is ever changed. A damaged file, or one of a newer schema or another
// program, is moved aside (named by the record's time) and a new one started.
RecordOutcome record_report(const QString &path, const DriveRecord &record);

// The records of one drive, newest first.
struct DriveHistory {
    QList<DriveRecord> records;
    QString off_reason; // not empty when the file could not be read
};
// Reads through a read-only connection, so a full or read-only disk still
// shows the history.
DriveHistory read_drive_history(const QString &path, const QString &model, const QString &serial);

// The number of records of all drives, for checks of the file. Throws
// HistoryFault.
qint64 count_records(const QString &path);

} // namespace vellora
