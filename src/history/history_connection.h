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

// One connection to the history file, for the thread that made it: a name of
// its own, opened in write-ahead-log mode with a busy timeout, its schema
// made or checked. Throws HistoryFault. Removed again when destroyed, so it
// must outlive every query it ran.
class HistoryConnection {
public:
    explicit HistoryConnection(const QString &path);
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

private:
    void set_up();
    void make_schema();

    QString name;
    QString folder;
};

} // namespace vellora
