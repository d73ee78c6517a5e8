/*
 * Keeps drive records in one SQLite table and finds, for a new report, the earlier record to
 * compare it with. A write is one transaction that looks up older records and then adds the
 * report, unless it tells nothing new. If the file proves broken, the write is tried again under a
 * lock file, and a file that is still broken is moved aside for a new one. Reading opens the file
 * read-only and may fall back to a snapshot. Recording and reading turn a HistoryFault into a
 * reason in their result, while counting lets it through to the caller.
 */
#include "history/history_store.h"

#include "history/history_connection.h"
#include "history/history_file.h"
#include "readers/history_lines.h"

#include <QFileInfo>
#include <QLockFile>
#include <QSqlQuery>

namespace vellora {

namespace {

// The order is shared: record_at reads these columns by position and values_of lists its values
// the same way. A column added here needs its place in both, in COLUMNS_1 and among the
// placeholders of the INSERT, now 13: model, serial and these 11.
const QString COLUMNS = QStringLiteral("taken_at, hours, temperature, reallocated, verdict, critical_warning, wear, "
                                       "spare, media_errors, pending, offline_uncorrectable");
// The same of a file of schema version 1, which has no sector counts yet.
const QString COLUMNS_1 = QStringLiteral("taken_at, hours, temperature, reallocated, verdict, critical_warning, "
                                         "wear, spare, media_errors, NULL, NULL");
// A record that holds any counter a later report is compared by.
const QString HAS_COUNTERS = QStringLiteral(
    "(reallocated IS NOT NULL OR pending IS NOT NULL OR offline_uncorrectable IS NOT NULL OR media_errors IS NOT NULL "
    "OR wear IS NOT NULL OR spare IS NOT NULL OR critical_warning IS NOT NULL OR verdict IS NOT NULL)");
// Waiting longer for another window's move of a damaged file counts as
// locked; a lock older than the stale time was left by a crash.
constexpr int LOCK_WAIT_MS = 2000;
constexpr int STALE_LOCK_MS = 30000;

// Must match the text in history_connection.cpp word for word, as read_drive_history recognises a
// locked file by comparing the reason with it.
const QString LOCKED = QStringLiteral("the history file stayed locked for more than 2 s");

// Binds the serial first and the model second; the spaces at both ends let it be joined to other
// SQL.
const QString OF_DRIVE = QStringLiteral(" FROM records WHERE serial = ? AND model = ? ");

// A missing reading becomes a typed NULL, not 0, so that it stays distinct from a counter that
// really is zero.
QVariant stored(const std::optional<qint64> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::LongLong));
}

// A verdict without a word is stored as NULL, so it does not count as a counter in HAS_COUNTERS.
QVariant stored(HealthVerdict verdict)
{
    const QString word = verdict_word(verdict);
    return word.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(word);
}

std::optional<qint64> number(const QVariant &value)
{
    return value.isNull() ? std::nullopt : std::optional(value.toLongLong());
}

// The record at query's current row, selected as COLUMNS.
DriveRecord record_at(const QSqlQuery &query, const QString &model, const QString &serial)
{
    DriveRecord record;
    record.model = model;
    record.serial = serial;
    // Times are stored as milliseconds since the epoch, so comparing and ordering them in SQL does
    // not depend on the time zone.
    record.time = QDateTime::fromMSecsSinceEpoch(query.value(0).toLongLong(), Qt::UTC);
    record.hours = number(query.value(1));
    record.temperature = number(query.value(2));
    record.reallocated = number(query.value(3));
    record.verdict = verdict_of_word(query.value(4).toString());
    record.critical_warning = number(query.value(5));
    record.wear = number(query.value(6));
    record.spare = number(query.value(7));
    record.media_errors = number(query.value(8));
    record.pending = number(query.value(9));
    record.offline_uncorrectable = number(query.value(10));
    return record;
}

QVariantList values_of(const DriveRecord &record)
{
    return {record.time.toMSecsSinceEpoch(),
            stored(record.hours),
            stored(record.temperature),
            stored(record.reallocated),
            stored(record.verdict),
            stored(record.critical_warning),
            stored(record.wear),
            stored(record.spare),
            stored(record.media_errors),
            stored(record.pending),
            stored(record.offline_uncorrectable)};
}

// Hours and temperature are left out, so a change in these alone does not add a record within
// HISTORY_STEP. Two missing values count as equal; a missing one and 0 do not.
bool same_counters(const DriveRecord &a, const DriveRecord &b)
{
    return a.reallocated == b.reallocated && a.pending == b.pending
        && a.offline_uncorrectable == b.offline_uncorrectable && a.media_errors == b.media_errors && a.wear == b.wear
        && a.spare == b.spare && a.critical_warning == b.critical_warning && a.verdict == b.verdict;
}

// The first record the query selects, as COLUMNS, if any.
std::optional<DriveRecord> first_record(HistoryConnection &connection, const QString &sql, const QVariantList &binds,
                                        const DriveRecord &drive)
{
    QSqlQuery query = connection.run(sql, binds);
    if (!query.next())
        return std::nullopt;
    return record_at(query, drive.model, drive.serial);
}

// One transaction: what the earlier records give, then the write. A record
// is never changed: a report adds one unless its counters match the drive's
// newest record and less than HISTORY_STEP has passed since.
EarlierChecks record_in(HistoryConnection &connection, const DriveRecord &record)
{
    // The report's own time, not the clock's, so every age below is measured from when the report
    // was taken.
    const qint64 now = record.time.toMSecsSinceEpoch();
    const qint64 step = std::chrono::milliseconds(HISTORY_STEP).count();
    const QString select = QStringLiteral("SELECT ") + COLUMNS + OF_DRIVE;
    const QVariantList drive = {record.serial, record.model};
    // Takes the write lock before the lookups, so no other window can add a record between reading
    // the newest one and the INSERT.
    connection.begin();
    try {
        EarlierChecks earlier;
        // The newest record with counters that is at least one step old. If the step were 60
        // minutes, records 90, 70 and 10 minutes old would give the one of 70.
        earlier.baseline = first_record(connection,
                                        select + QStringLiteral("AND taken_at <= ? AND ") + HAS_COUNTERS
                                            + QStringLiteral(" ORDER BY taken_at DESC, id DESC LIMIT 1"),
                                        drive + QVariantList{now - step}, record);
        // None is old enough, so the oldest one with counters serves: with that same step, records
        // 30 and 10 minutes old would give the one of 30.
        if (!earlier.baseline) {
            earlier.baseline = first_record(connection,
                                            select + QStringLiteral("AND taken_at <= ? AND ") + HAS_COUNTERS
                                                + QStringLiteral(" ORDER BY taken_at, id LIMIT 1"),
                                            drive + QVariantList{now}, record);
        }
        // Can be true without a baseline, when the drive's earlier records hold no counters at
        // all.
        earlier.any = earlier.baseline
            || connection
                   .run(QStringLiteral("SELECT 1") + OF_DRIVE + QStringLiteral("AND taken_at <= ? LIMIT 1"),
                        drive + QVariantList{now})
                   .next();
        // Has no time limit, unlike the lookups above: it may find a record later than this
        // report. The age is then negative and below the step, so equal counters add nothing.
        const std::optional<DriveRecord> newest =
            first_record(connection, select + QStringLiteral("ORDER BY taken_at DESC, id DESC LIMIT 1"), drive, record);
        if (!newest || !same_counters(*newest, record) || now - newest->time.toMSecsSinceEpoch() >= step) {
            connection.run(QStringLiteral("INSERT INTO records (model, serial, ") + COLUMNS
                               + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           QVariantList{record.model, record.serial} + values_of(record));
        }
        connection.commit();
        return earlier;
    } catch (...) {
        connection.roll_back();
        throw;
    }
}

// Creates the file before SQLite opens it, so that a new one gets its owner-only mode. The
// connection is closed again on return or throw, so the file is not held open here when
// record_report moves it.
EarlierChecks record_once(const QString &path, const DriveRecord &record)
{
    if (const QString why = prepare_history_file(path); !why.isEmpty())
        throw HistoryFault{false, why};
    HistoryConnection connection(path);
    return record_in(connection, record);
}

// The records of one drive, newest first. Throws HistoryFault.
QList<DriveRecord> records_of(const QString &path, HistoryAccess access, const QString &model, const QString &serial)
{
    HistoryConnection connection(path, access);
    // A file of version 0 has no records table, so a SELECT would fail.
    if (connection.schema_version() == 0)
        return {};
    // A read-only connection does not upgrade the schema, so a version 1 file is read with NULL in
    // place of the columns it lacks.
    const QString columns = connection.schema_version() == 1 ? COLUMNS_1 : COLUMNS;
    QSqlQuery query = connection.run(QStringLiteral("SELECT ") + columns + OF_DRIVE
                                         + QStringLiteral("ORDER BY taken_at DESC, id DESC"),
                                     {serial, model});
    QList<DriveRecord> records;
    while (query.next())
        records.append(record_at(query, model, serial));
    return records;
}

} // namespace

// Tries up to three times: without the lock, again under it, and once more after moving a broken
// file aside. A fault that is not a broken file ends the attempts at once with its reason.
RecordOutcome record_report(const QString &path, const DriveRecord &record)
{
    RecordOutcome outcome;
    try {
        outcome.older = record_once(path, record);
        return outcome;
    } catch (const HistoryFault &fault) {
        if (!fault.broken) {
            outcome.off_reason = fault.reason;
            return outcome;
        }
    }
    // Several windows may meet one damaged file: under the lock each looks
    // again, so the first moves it aside and the others record into the new
    // file it started, never moving that one aside too.
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(STALE_LOCK_MS);
    if (!lock.tryLock(LOCK_WAIT_MS)) {
        // LockFailedError means that another holder has the lock; other errors mean that the lock
        // file itself could not be made.
        outcome.off_reason = lock.error() == QLockFile::LockFailedError
            ? LOCKED
            : QStringLiteral("the damaged history file could not be moved aside");
        return outcome;
    }
    try {
        outcome.older = record_once(path, record);
        return outcome;
    } catch (const HistoryFault &fault) {
        if (!fault.broken) {
            outcome.off_reason = fault.reason;
            return outcome;
        }
    }
    outcome.moved_aside = move_history_aside(path, record.time);
    if (outcome.moved_aside.isEmpty()) {
        outcome.off_reason = QStringLiteral("the damaged history file could not be moved aside");
        return outcome;
    }
    // Still under the lock, so windows waiting for it find the new file already set up. A fault
    // here leaves moved_aside set beside the reason, and even a broken file is not moved a second
    // time.
    try {
        outcome.older = record_once(path, record);
    } catch (const HistoryFault &fault) {
        outcome.off_reason = fault.reason;
    }
    return outcome;
}

DriveHistory read_drive_history(const QString &path, const QString &model, const QString &serial)
{
    DriveHistory history;
    // A missing file is an empty history, not a fault, and reading does not create it.
    if (!QFileInfo::exists(path))
        return history;
    try {
        history.records = records_of(path, HistoryAccess::read, model, serial);
    } catch (const HistoryFault &fault) {
        // A snapshot cannot help here: a broken file stays broken, and a locked one is in use,
        // while a snapshot assumes that nobody changes the file.
        if (fault.broken || fault.reason == LOCKED) {
            history.off_reason = fault.reason;
            return history;
        }
        try {
            history.records = records_of(path, HistoryAccess::snapshot, model, serial);
        } catch (const HistoryFault &again) {
            history.off_reason = again.reason;
        }
    }
    return history;
}

// Opens with write access, the default, so an empty file gets its table before the count and an
// older schema is upgraded. Throws HistoryFault.
qint64 count_records(const QString &path)
{
    HistoryConnection connection(path);
    QSqlQuery query = connection.run(QStringLiteral("SELECT count(*) FROM records"));
    return query.next() ? query.value(0).toLongLong() : 0;
}

} // namespace vellora
