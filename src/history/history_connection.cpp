#include "history/history_connection.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStorageInfo>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace vellora {

namespace {

// The schema this build writes; a file with a higher one came from a newer
// Vellora. Version 2 added the pending and offline-uncorrectable sectors.
constexpr int SCHEMA_VERSION = 2;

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
                                      "spare INTEGER, media_errors INTEGER, pending INTEGER, "
                                      "offline_uncorrectable INTEGER)");
const QString SCHEMA_INDEX =
    QStringLiteral("CREATE INDEX IF NOT EXISTS records_by_drive ON records (serial, model, taken_at)");
// From version 1 to 2.
const QStringList ADDED_IN_2 = {QStringLiteral("ALTER TABLE records ADD COLUMN pending INTEGER"),
                                QStringLiteral("ALTER TABLE records ADD COLUMN offline_uncorrectable INTEGER")};

// The columns of the records table in each schema version.
const QStringList COLUMNS_1 = {"id",          "model",   "serial",           "taken_at", "hours", "temperature",
                               "reallocated", "verdict", "critical_warning", "wear",     "spare", "media_errors"};
const QStringList COLUMNS_2 = COLUMNS_1 + QStringList{"pending", "offline_uncorrectable"};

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

HistoryConnection::HistoryConnection(const QString &path, HistoryAccess access)
    : name(QStringLiteral("vellora_history_") + QString::number(next_connection++))
    , folder(QFileInfo(path).absolutePath())
{
    std::optional<HistoryFault> failed;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BUSY_TIMEOUT_MS);
        if (access == HistoryAccess::snapshot) {
            db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1"));
            options += QStringLiteral(";QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI");
        } else {
            db.setDatabaseName(path);
            if (access == HistoryAccess::read)
                options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        }
        db.setConnectOptions(options);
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
        set_up(access);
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
void HistoryConnection::set_up(HistoryAccess access)
{
    const QDeadlineTimer deadline(BUSY_TIMEOUT_MS);
    for (;;) {
        try {
            if (access != HistoryAccess::write) {
                version = read_version();
                check_tables(version);
                return;
            }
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

// A version of another program's, or of a newer Vellora, marks a file that
// is not to be written into.
int HistoryConnection::read_version()
{
    QSqlQuery query = run(QStringLiteral("PRAGMA user_version"));
    const int found = query.next() ? query.value(0).toInt() : 0;
    if (found > SCHEMA_VERSION)
        throw HistoryFault{true, QStringLiteral("schema version %1 is newer than this Vellora's").arg(found)};
    if (found < 0)
        throw HistoryFault{true, QStringLiteral("schema version %1 is not Vellora's").arg(found)};
    return found;
}

// A file of version 0 holds no table; any other holds the records table of
// its version and nothing else.
void HistoryConnection::check_tables(int found)
{
    QStringList tables;
    {
        QSqlQuery query = run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                             "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
        while (query.next())
            tables << query.value(0).toString();
    }
    QStringList columns;
    if (tables == QStringList{QStringLiteral("records")}) {
        QSqlQuery query = run(QStringLiteral("PRAGMA table_info(records)"));
        while (query.next())
            columns << query.value(1).toString();
    }
    const bool ours = found == 0 ? tables.isEmpty() : columns == (found == 1 ? COLUMNS_1 : COLUMNS_2);
    if (!ours)
        throw HistoryFault{true, QStringLiteral("the file holds tables of another program")};
}

void HistoryConnection::make_schema()
{
    version = read_version();
    check_tables(version);
    if (version == SCHEMA_VERSION)
        return;
    begin();
    try {
        // Read again under the write lock: another window may have been first.
        const int found = read_version();
        check_tables(found);
        if (found == 0) {
            run(SCHEMA);
            run(SCHEMA_INDEX);
        } else if (found == 1) {
            for (const QString &sql : ADDED_IN_2)
                run(sql);
        }
        if (found < SCHEMA_VERSION)
            run(QStringLiteral("PRAGMA user_version = %1").arg(SCHEMA_VERSION));
        commit();
        version = SCHEMA_VERSION;
    } catch (...) {
        roll_back();
        throw;
    }
}

} // namespace vellora
