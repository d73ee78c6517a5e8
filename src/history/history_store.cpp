#include "history/history_store.h"

#include "history/history_connection.h"
#include "history/history_file.h"
#include "readers/history_lines.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace vellora {

namespace {

const QString COLUMNS = QStringLiteral("taken_at, hours, temperature, reallocated, verdict, critical_warning, wear, "
                                       "spare, media_errors");

QVariant stored(const std::optional<qint64> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::LongLong));
}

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
    record.time = QDateTime::fromMSecsSinceEpoch(query.value(0).toLongLong(), Qt::UTC);
    record.hours = number(query.value(1));
    record.temperature = number(query.value(2));
    record.reallocated = number(query.value(3));
    record.verdict = verdict_of_word(query.value(4).toString());
    record.critical_warning = number(query.value(5));
    record.wear = number(query.value(6));
    record.spare = number(query.value(7));
    record.media_errors = number(query.value(8));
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
            stored(record.media_errors)};
}

// One transaction: the comparison record, then the write.
std::optional<DriveRecord> record_in(HistoryConnection &connection, const DriveRecord &record)
{
    const qint64 now = record.time.toMSecsSinceEpoch();
    const qint64 step = std::chrono::milliseconds(HISTORY_STEP).count();
    connection.begin();
    try {
        std::optional<DriveRecord> older;
        {
            QSqlQuery query = connection.run(QStringLiteral("SELECT ") + COLUMNS
                                                 + QStringLiteral(" FROM records WHERE serial = ? AND model = ? AND "
                                                                  "taken_at <= ? ORDER BY taken_at DESC LIMIT 1"),
                                             {record.serial, record.model, now - step});
            if (query.next())
                older = record_at(query, record.model, record.serial);
        }
        QVariant recent;
        {
            QSqlQuery query = connection.run(QStringLiteral("SELECT id FROM records WHERE serial = ? AND model = ? "
                                                            "AND taken_at > ? ORDER BY taken_at DESC LIMIT 1"),
                                             {record.serial, record.model, now - step});
            if (query.next())
                recent = query.value(0);
        }
        if (recent.isValid()) {
            connection.run(QStringLiteral("UPDATE records SET (") + COLUMNS
                               + QStringLiteral(") = (?, ?, ?, ?, ?, ?, ?, ?, ?) WHERE id = ?"),
                           values_of(record) << recent);
        } else {
            connection.run(QStringLiteral("INSERT INTO records (model, serial, ") + COLUMNS
                               + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           QVariantList{record.model, record.serial} + values_of(record));
        }
        connection.commit();
        return older;
    } catch (...) {
        connection.roll_back();
        throw;
    }
}

std::optional<DriveRecord> record_once(const QString &path, const DriveRecord &record)
{
    if (const QString why = prepare_history_file(path); !why.isEmpty())
        throw HistoryFault{false, why};
    HistoryConnection connection(path);
    return record_in(connection, record);
}

} // namespace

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
    outcome.moved_aside = move_history_aside(path, record.time);
    if (outcome.moved_aside.isEmpty()) {
        outcome.off_reason = QStringLiteral("the damaged history file could not be moved aside");
        return outcome;
    }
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
    if (!QFileInfo::exists(path))
        return history;
    try {
        HistoryConnection connection(path);
        QSqlQuery query = connection.run(QStringLiteral("SELECT ") + COLUMNS
                                             + QStringLiteral(" FROM records WHERE serial = ? AND model = ? "
                                                              "ORDER BY taken_at DESC"),
                                         {serial, model});
        while (query.next())
            history.records.append(record_at(query, model, serial));
    } catch (const HistoryFault &fault) {
        history.off_reason = fault.reason;
    }
    return history;
}

qint64 count_records(const QString &path)
{
    HistoryConnection connection(path);
    QSqlQuery query = connection.run(QStringLiteral("SELECT count(*) FROM records"));
    return query.next() ? query.value(0).toLongLong() : 0;
}

} // namespace vellora
