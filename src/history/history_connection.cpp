#include "history/history_connection.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStorageInfo>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace vellora {

namespace {

// The schema this build reads and writes; a file with a higher one came from
// a newer Vellora.
constexpr int SCHEMA_VERSION = 1;

// Longer than this waiting for another window's write counts as locked.
constexpr int BUSY_TIMEOUT_MS = 2000;

// SQLite's primary result codes that decide what a failure means.
constexpr int SQLITE_BUSY = 5;
constexpr int SQLITE_LOCKED = 6;
constexpr int SQLITE_READONLY = 8;
constexpr int SQLITE_IOERR = 10;
constexpr int SQLITE_CORRUPT = 11;
constexpr int SQLITE_FULL = 13;
constexpr int SQLITE_CANTOPEN = 14;
constexpr int SQLITE_NOTADB = 26;

const QString SCHEMA = QStringLiteral("CREATE TABLE IF NOT EXISTS records ("
                                      "id INTEGER PRIMARY KEY, model TEXT NOT NULL, serial TEXT NOT NULL, "
                                      "taken_at INTEGER NOT NULL, hours INTEGER, temperature INTEGER, "
                                      "reallocated INTEGER, verdict TEXT, critical_warning INTEGER, wear INTEGER, "
                                      "spare INTEGER, media_errors INTEGER)");
const QString SCHEMA_INDEX =
    QStringLiteral("CREATE INDEX IF NOT EXISTS records_by_drive ON records (serial, model, taken_at)");

const QString LOCKED = QStringLiteral("the history file stayed locked for more than 2 s");

// A file system with less room than this counts as full.
constexpr qint64 FULL_BELOW_BYTES = 1024 * 1024;

std::atomic<quint64> next_connection{0};

QSqlDatabase database(const QString &name)
{
    return QSqlDatabase::database(name, false);
}

HistoryFault fault_of(const QSqlError &error, const QString &folder)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    if (ok && (code == SQLITE_CORRUPT || code == SQLITE_NOTADB))
        return {true, error.databaseText()};
    if (ok && (code == SQLITE_BUSY || code == SQLITE_LOCKED))
        return {false, LOCKED};
    // A full disk often reaches SQLite as an I/O error (growing the WAL's
    // shared-memory file, syncing), not as SQLITE_FULL.
    const qint64 room = QStorageInfo(folder).bytesAvailable();
    if (ok && (code == SQLITE_FULL || (code == SQLITE_IOERR && room >= 0 && room < FULL_BELOW_BYTES)))
        return {false, QStringLiteral("the disk is full")};
    if (ok && (code == SQLITE_READONLY || code == SQLITE_CANTOPEN))
        return {false, QStringLiteral("cannot write to ") + folder};
    const QString text = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    return {false, text.isEmpty() ? QStringLiteral("the history file cannot be used") : text};
}

} // namespace

HistoryConnection::HistoryConnection(const QString &path)
    : name(QStringLiteral("vellora_history_") + QString::number(next_connection++))
    , folder(QFileInfo(path).absolutePath())
{
    std::optional<HistoryFault> failed;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BUSY_TIMEOUT_MS));
        if (!db.isValid())
            failed = HistoryFault{false, QStringLiteral("the SQLite driver of Qt is missing")};
        else if (!db.open())
            failed = fault_of(db.lastError(), folder);
    }
    // Removed only once no handle of it is left in scope.
    if (failed) {
        QSqlDatabase::removeDatabase(name);
        throw *failed;
    }
    try {
        set_up();
    } catch (...) {
        database(name).close();
        QSqlDatabase::removeDatabase(name);
        throw;
    }
}

HistoryConnection::~HistoryConnection()
{
    database(name).close();
    QSqlDatabase::removeDatabase(name);
}

QSqlQuery HistoryConnection::run(const QString &sql, const QVariantList &binds)
{
    QSqlQuery query(database(name));
    const bool ok = binds.isEmpty() ? query.exec(sql) : [&] {
        if (!query.prepare(sql))
            return false;
        for (const QVariant &value : binds)
            query.addBindValue(value);
        return query.exec();
    }();
    if (!ok)
        throw fault_of(query.lastError(), folder);
    return query;
}

void HistoryConnection::begin()
{
    run(QStringLiteral("BEGIN IMMEDIATE"));
}

void HistoryConnection::commit()
{
    run(QStringLiteral("COMMIT"));
}

void HistoryConnection::roll_back() noexcept
{
    QSqlQuery query(database(name));
    query.exec(QStringLiteral("ROLLBACK"));
}

// Two windows setting up a new file at once: SQLite answers some of these
// steps (the switch to WAL, the first read of the schema version) with
// "busy" at once instead of waiting, so they are tried again until the busy
// timeout has passed.
void HistoryConnection::set_up()
{
    const QDeadlineTimer deadline(BUSY_TIMEOUT_MS);
    for (;;) {
        try {
            run(QStringLiteral("PRAGMA journal_mode = WAL"));
            // In WAL mode a crash loses at most the last commits, never the file.
            run(QStringLiteral("PRAGMA synchronous = NORMAL"));
            make_schema();
            return;
        } catch (const HistoryFault &fault) {
            if (fault.reason != LOCKED || deadline.hasExpired())
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void HistoryConnection::make_schema()
{
    const auto version = [this] {
        QSqlQuery query = run(QStringLiteral("PRAGMA user_version"));
        return query.next() ? query.value(0).toInt() : 0;
    };
    if (version() == SCHEMA_VERSION)
        return;
    begin();
    try {
        const int found = version();
        if (found > SCHEMA_VERSION)
            throw HistoryFault{true, QStringLiteral("schema version %1 is newer than this Vellora's").arg(found)};
        if (found < SCHEMA_VERSION) {
            run(SCHEMA);
            run(SCHEMA_INDEX);
            run(QStringLiteral("PRAGMA user_version = %1").arg(SCHEMA_VERSION));
        }
        commit();
    } catch (...) {
        roll_back();
        throw;
    }
}

} // namespace vellora
