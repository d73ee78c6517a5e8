#pragma once

#include "readers/drive_record.h"

#include <QList>
#include <QString>

#include <optional>

namespace vellora {

// What recording a report gave. Call only on a worker thread.
struct RecordOutcome {
    // The newest earlier record of the drive at least HISTORY_STEP older than
    // the report; none on its first check.
    std::optional<DriveRecord> older;
    QString off_reason;  // not empty when nothing was recorded
    QString moved_aside; // the full path a broken file was moved to, if one was
};

// Records record in the history file at path, in one transaction: a record
// of the same drive less than HISTORY_STEP older is replaced, otherwise one
// is added. A damaged file, or one of a newer schema, is moved aside (named
// by the record's time) and a new one started.
RecordOutcome record_report(const QString &path, const DriveRecord &record);

// The records of one drive, newest first.
struct DriveHistory {
    QList<DriveRecord> records;
    QString off_reason; // not empty when the file could not be read
};
DriveHistory read_drive_history(const QString &path, const QString &model, const QString &serial);

// The number of records of all drives, for checks of the file. Throws
// HistoryFault.
qint64 count_records(const QString &path);

} // namespace vellora
