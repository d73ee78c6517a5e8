#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace vellora {

// Why the history could not be used. A broken file is damaged or from a
// newer schema and is to be moved aside; any other fault turns the history
// off for this use, with reason.
struct HistoryFault {
    bool broken = false;
    QString reason;
};

// How a connection uses the file.
enum class HistoryAccess {
    write, // write-ahead-log mode, the schema made or brought up to date
    read,  // opened read-only, changes nothing
    // Read as a file nobody changes, for when a read-only opening fails: on a
    // read-only or full disk SQLite cannot make the shared-memory file that
    // reading a write-ahead-log file otherwise needs.
    snapshot,
};

// One connection to the history file, for the thread that made it: a name of
// its own, a busy timeout, its schema checked: a file with tables of another
// program, or a schema version this build does not know, counts as broken.
// Throws HistoryFault. Removed again when destroyed, so it must outlive every
// query it ran.
class HistoryConnection {
public:
    explicit HistoryConnection(const QString &path, HistoryAccess access = HistoryAccess::write);
    ~HistoryConnection();
    HistoryConnection(const HistoryConnection &) = delete;
    HistoryConnection &operator=(const HistoryConnection &) = delete;

    // Runs sql with binds in order; throws HistoryFault when it fails.
    QSqlQuery run(const QString &sql, const QVariantList &binds = {});

    // Runs BEGIN IMMEDIATE, so that the write lock is taken (or waited for)
    // before anything is read.
    void begin();
    void commit();
    // Ends an open transaction without its changes; never throws.
    void roll_back() noexcept;

    // The file's schema version: 0 for a new, empty file; read-only
    // connections may meet an older one than this build writes.
    int schema_version() const { return version; }

private:
    void set_up(HistoryAccess access);
    int read_version();
    void check_tables(int found);
    void make_schema();

    QString name;
    QString folder;
    int version = 0;
};

} // namespace vellora
