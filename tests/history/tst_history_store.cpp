/*
 * Feeds made-up drive reports to record_in_history on temporary SQLite files and compares the
 * returned lines, styles, drive and moved_aside path, then counts what the file holds. Check times
 * are offsets from one fixed start, so the expected dates are built by helpers that follow the
 * same local-time rules. Other tests first put the file or its folder into a difficult state, such
 * as garbage bytes, a foreign or older schema, a held lock or a full disk. The last ones start
 * several writer processes on one file. Each test works in its own temporary folder, while named
 * SQL connections are global to the process and are removed before a name is used again.
 */
#include "history/history_file.h"
#include "engine/history_report.h"
#include "history/history_store.h"
#include "support/read_only_folder.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <optional>

#include <unistd.h>

using vellora::ReportHistory;

namespace {

// Fixed and in UTC, so that no result depends on when the test runs. The helpers below convert to
// local time before they format a date, so expected texts follow the machine's time zone.
const QDateTime START = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
// A day in minutes, 1440, the unit of Check::minutes.
constexpr int DAY = 24 * 60;

// A report of an ATA drive.
QString ata(qint64 reallocated, const QString &verdict = "PASSED", const QString &serial = "ZX12345678",
            qint64 hours = 40033, qint64 pending = 0)
{
    // The first arg call fills %1 and %2 together. Each later call fills the lowest marker still
    // left, so the order of the calls must stay reallocated, hours, pending for %3, %4 and %5.
    return QStringLiteral("Device Model:     TEST HDD 1000\n"
                          "Serial Number:    %1\n"
                          "SMART overall-health self-assessment test result: %2\n"
                          "  5 Reallocated_Sector_Ct   PO--CK   100   100   010    -    %3\n"
                          "  9 Power_On_Hours          -O--CK   055   055   000    -    %4\n"
                          "194 Temperature_Celsius     -O---K   064   048   000    -    36\n"
                          "197 Current_Pending_Sector  -O--CK   100   100   000    -    %5\n")
        .arg(serial, verdict)
        .arg(reallocated)
        .arg(hours)
        .arg(pending);
}

// Reallocated and pending sectors stay 0, so two such reports differ in their hours alone.
QString ata_hours(qint64 hours)
{
    return ata(0, "PASSED", "ZX12345678", hours);
}

// Hours keep the default of ata(), so only the pending count differs between two such reports.
QString ata_pending(qint64 pending)
{
    return ata(0, "PASSED", "ZX12345678", 40033, pending);
}

// A check of the same ATA drive that could not read its SMART data.
const QString UNREADABLE = "Device Model:     TEST HDD 1000\n"
                           "Serial Number:    ZX12345678\n"
                           "SMART support is: Unavailable - device lacks SMART capability.\n";

// A report of an NVMe drive.
QString nvme(qint64 media_errors, qint64 wear = 3, qint64 spare = 100, const QString &warning = "0x00")
{
    // Each arg call fills the lowest marker left, so the chain runs warning, spare, wear, media
    // errors, which is not the order of the parameters. The percent sign after %2 and %3 is no
    // marker, as no digit follows it, and stays in the report.
    return QStringLiteral("Model Number:                       TEST NVME 512\n"
                          "Serial Number:                      NV12345678\n"
                          "SMART overall-health self-assessment test result: PASSED\n"
                          "Critical Warning:                   %1\n"
                          "Temperature:                        40 Celsius\n"
                          "Available Spare:                    %2%\n"
                          "Available Spare Threshold:          10%\n"
                          "Percentage Used:                    %3%\n"
                          "Power On Hours:                     1,234\n"
                          "Media and Data Integrity Errors:    %4\n")
        .arg(warning)
        .arg(spare)
        .arg(wear)
        .arg(media_errors);
}

// One report and the minutes after START it was taken.
struct Check {
    QString report;
    // Offset from START, not from the check before. The rows list their checks from oldest to
    // newest.
    int minutes;
};

// The local date of the check minutes after START.
QString day_of(int minutes)
{
    // Widened to 64 bits before the multiplication, so a large offset cannot overflow int.
    return START.addSecs(qint64(minutes) * 60).toLocalTime().date().toString(Qt::ISODate);
}

// How a line names the record of the check minutes after START, seen from
// the check at minutes now: with the time on the same day.
QString since(int minutes, int now)
{
    // Both moments are compared as local dates, because a few minutes can cross midnight in one
    // time zone and not in another. since(0, 12) normally gives date and time, while since(0, DAY)
    // gives the date alone.
    const QDateTime then = START.addSecs(qint64(minutes) * 60).toLocalTime();
    if (then.date() == START.addSecs(qint64(now) * 60).toLocalTime().date())
        return then.toString("yyyy-MM-dd HH:mm");
    return then.date().toString(Qt::ISODate);
}

QString no_change(int minutes, int now)
{
    return "No change in the health counters since " + since(minutes, now) + ".";
}

QString fell(int minutes, int now, const QString &change)
{
    // The change comes in ready-made, such as "reallocated sectors 8 → 0"; only the frame around
    // it is shared by the rows.
    return "Since " + since(minutes, now) + ": " + change
        + " – a counter fell, so this may be another drive with the same serial.";
}

const QString FIRST = "First check of this drive on this computer; later checks will show what changed.";
const QString NO_EARLIER_COUNTERS =
    "No earlier check of this drive could read its health counters; later checks will show what changed.";

QString history_path(const QTemporaryDir &dir)
{
    // The vellora folder does not exist in a new temporary folder. Tests that write the file
    // themselves must create it first; the others leave that to record_in_history.
    return dir.filePath("vellora/history.sqlite");
}

QStringList texts(const ReportHistory &history)
{
    // Keeps the order and number of the lines, so comparing the lists also catches a line that is
    // missing, extra or out of place.
    QStringList lines;
    for (const auto &line : history.lines)
        lines << line.text;
    return lines;
}

QStringList styles(const ReportHistory &history)
{
    QStringList lines;
    for (const auto &line : history.lines)
        lines << line.style;
    return lines;
}

// Runs sql on the file at path from a connection of the test's own.
void run_sql(const QString &path, const QString &sql)
{
    {
        // The inner block ends the life of the query and the connection object before
        // removeDatabase, which Qt requires to be called with no user of the connection left. The
        // QVERIFY macros return from this helper only: a failure is recorded, but the calling test
        // goes on.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "test");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
    }
    // Frees the name "test", so that the next statement can open a connection under it again.
    QSqlDatabase::removeDatabase("test");
}

} // namespace

// Lets a whole list of checks be one column of the data table. It stands outside the unnamed
// namespace, as the macro demands, yet before the first addColumn that uses the type.
Q_DECLARE_METATYPE(QList<Check>)

class TestHistoryStore : public QObject {
    Q_OBJECT

private slots:
    void checks_over_time_data();
    void checks_over_time();
    void file_and_folder_are_private();
    void broken_file_is_moved_aside_data();
    void broken_file_is_moved_aside();
    void older_schema_keeps_its_records();
    void reading_needs_no_room_data();
    void reading_needs_no_room();
    void unwritable_folder_turns_history_off_data();
    void unwritable_folder_turns_history_off();
    void locked_file_turns_history_off();
    void full_disk_loses_no_record();
    void two_writers_lose_nothing_data();
    void two_writers_lose_nothing();
    void writers_meeting_a_damaged_file_lose_nothing();
};

void TestHistoryStore::checks_over_time_data()
{
    QTest::addColumn<QList<Check>>("checks");
    QTest::addColumn<QStringList>("lines"); // the history lines of the last check
    QTest::addColumn<QStringList>("line_styles");
    // Counts the whole file, for all drives together. A 0 also means that no file may have been
    // made.
    QTest::addColumn<int>("records"); // in the file afterwards

    QTest::newRow("first check") << QList<Check>{{ata(0), 0}} << QStringList{FIRST} << QStringList{""} << 1;
    // A count of 8 is not good, but it is the same in both checks, and the history speaks of
    // changes only; hence the empty style.
    QTest::newRow("no change") << QList<Check>{{ata(8), 0}, {ata(8), 60 * DAY}} << QStringList{no_change(0, 60 * DAY)}
                               << QStringList{""} << 2;
    QTest::newRow("reallocated 0 → 8") << QList<Check>{{ata(0), 0}, {ata(8), 30 * DAY}}
                                       << QStringList{"Since " + day_of(0) + ": reallocated sectors 0 → 8."}
                                       << QStringList{"fail"} << 2;
    // A falling count gets caution rather than fail: it points to a mix-up of drives, not to
    // damage.
    QTest::newRow("reallocated falling") << QList<Check>{{ata(8), 0}, {ata(0), DAY}}
                                         << QStringList{fell(0, DAY, "reallocated sectors 8 → 0")}
                                         << QStringList{"caution"} << 2;
    QTest::newRow("pending rising") << QList<Check>{{ata_pending(0), 0}, {ata_pending(16), DAY}}
                                    << QStringList{"Since " + day_of(0) + ": pending sectors 0 → 16."}
                                    << QStringList{"fail"} << 2;
    // Rewritten or remapped, pending sectors leave the count.
    QTest::newRow("pending falling is no change") << QList<Check>{{ata_pending(16), 0}, {ata_pending(0), DAY}}
                                                  << QStringList{no_change(0, DAY)} << QStringList{""} << 2;
    QTest::newRow("NVMe media errors rising")
        << QList<Check>{{nvme(0), 0}, {nvme(3), DAY}} << QStringList{"Since " + day_of(0) + ": media errors 0 → 3."}
        << QStringList{"fail"} << 2;
    QTest::newRow("NVMe media errors falling")
        << QList<Check>{{nvme(3), 0}, {nvme(0), DAY}} << QStringList{fell(0, DAY, "media errors 3 → 0")}
        << QStringList{"caution"} << 2;
    // Wear has to rise by 5 points to be reported: 3 to 8 is, while 3 to 7 in the next row counts
    // as no change.
    QTest::newRow("wear +5") << QList<Check>{{nvme(0, 3), 0}, {nvme(0, 8), DAY}}
                             << QStringList{"Since " + day_of(0) + ": wear 3 % → 8 %."} << QStringList{"caution"} << 2;
    QTest::newRow("wear +4") << QList<Check>{{nvme(0, 3), 0}, {nvme(0, 7), DAY}} << QStringList{no_change(0, DAY)}
                             << QStringList{""} << 2;
    // The 5-point margin holds only for rising wear. A single point down, 8 to 7, is already
    // reported as a counter that fell.
    QTest::newRow("wear falling") << QList<Check>{{nvme(0, 8), 0}, {nvme(0, 7), DAY}}
                                  << QStringList{fell(0, DAY, "wear 8 % → 7 %")} << QStringList{"caution"} << 2;
    // Spare blocks run the other way from the other counters: falling is the normal sign of
    // ageing, so the line carries no remark about another drive.
    QTest::newRow("spare falling") << QList<Check>{{nvme(0, 3, 100), 0}, {nvme(0, 3, 90), DAY}}
                                   << QStringList{"Since " + day_of(0) + ": spare blocks 100 % → 90 %."}
                                   << QStringList{"caution"} << 2;
    // The bit 0x04 is set in the second check and was not in the first. That 0x01 was set in both
    // does not hide the new one.
    QTest::newRow("new critical warning")
        << QList<Check>{{nvme(0, 3, 100, "0x01"), 0}, {nvme(0, 3, 100, "0x05"), DAY}}
        << QStringList{"Since " + day_of(0) + ": new critical warning from the drive."} << QStringList{"fail"} << 2;
    // The reverse of the row above: 0x05 to 0x01 only drops a bit, and that is not reported.
    QTest::newRow("critical warning clearing is no change")
        << QList<Check>{{nvme(0, 3, 100, "0x05"), 0}, {nvme(0, 3, 100, "0x01"), DAY}} << QStringList{no_change(0, DAY)}
        << QStringList{""} << 2;
    // The report says "FAILED!" with an exclamation mark, the history line says FAILED without it.
    QTest::newRow("verdict turning FAILED")
        << QList<Check>{{ata(0), 0}, {ata(0, "FAILED!"), DAY}}
        << QStringList{"Since " + day_of(0) + ": firmware check went from PASSED to FAILED."} << QStringList{"fail"}
        << 2;
    // Every change gets its own line, and the order is fixed: media errors, critical warning,
    // wear, spare. That is not the order in the report, and it puts both fail lines ahead of the
    // caution lines.
    QTest::newRow("several counters, in order")
        << QList<Check>{{nvme(0, 3, 100), 0}, {nvme(2, 9, 95, "0x04"), DAY}}
        << QStringList{"Since " + day_of(0) + ": media errors 0 → 2.",
                       "Since " + day_of(0) + ": new critical warning from the drive.",
                       "Since " + day_of(0) + ": wear 3 % → 9 %.",
                       "Since " + day_of(0) + ": spare blocks 100 % → 95 %."}
        << QStringList{"fail", "fail", "caution", "caution"} << 2;
    // 5000000000 is above 4294967295, so a 32-bit step anywhere between the report, the database
    // column and the text would change the number.
    QTest::newRow("counts beyond 32 bits")
        << QList<Check>{{ata(0), 0}, {ata(5000000000), DAY}}
        << QStringList{"Since " + day_of(0) + ": reallocated sectors 0 → 5000000000."} << QStringList{"fail"} << 2;
    // 5 minus the smallest qint64 does not fit into a qint64. Code that subtracts the two counts
    // to find the direction would overflow here; comparing them directly gives the rise expected.
    QTest::newRow("a difference beyond 64 bits")
        << QList<Check>{{ata(std::numeric_limits<qint64>::min()), 0}, {ata(5), DAY}}
        << QStringList{"Since " + day_of(0) + ": reallocated sectors -9223372036854775808 → 5."} << QStringList{"fail"}
        << 2;

    // Power-on hours falling by more than two days: another drive, and nothing else is compared.
    QTest::newRow("hours falling by 49") << QList<Check>{{ata_hours(1000), 0},
                                                         {ata(8, "FAILED!", "ZX12345678", 951), DAY}}
                                         << QStringList{fell(0, DAY, "power-on hours 1000 → 951")}
                                         << QStringList{"caution"} << 2;
    // 1000 to 952 is exactly 48 hours and still passes. The row above loses 49, which brings the
    // caution line and keeps its FAILED verdict and its 8 reallocated sectors out of the result.
    QTest::newRow("hours falling by 48") << QList<Check>{{ata_hours(1000), 0}, {ata_hours(952), DAY}}
                                         << QStringList{no_change(0, DAY)} << QStringList{""} << 2;

    // Re-selecting a drive every few minutes: the baseline stays put, so the
    // change shows until a record 10 minutes older holds it.
    QTest::newRow("slide: media errors 0 → 2 shown from the older record")
        << QList<Check>{{nvme(0), 0}, {nvme(2), 5}, {nvme(2), 8}, {nvme(2), 12}}
        << QStringList{"Since " + since(0, 12) + ": media errors 0 → 2."} << QStringList{"fail"} << 2;
    // The checks at 8 and 12 repeat the counters of the record from minute 5 and write nothing. At
    // minute 15 that record is exactly 10 minutes old, so it becomes the baseline and the check is
    // written too: records at 0, 5 and 15. In the row above, minute 12 still looks back to minute
    // 0.
    QTest::newRow("slide: no change once the change is 10 minutes old")
        << QList<Check>{{nvme(0), 0}, {nvme(2), 5}, {nvme(2), 8}, {nvme(2), 12}, {nvme(2), 15}}
        << QStringList{no_change(5, 15)} << QStringList{""} << 3;
    // The record of minute 0 is less than 10 minutes old, but it is the only earlier one and so
    // serves as the baseline. Changed counters are stored at once, without waiting for the 10
    // minutes.
    QTest::newRow("a change within 10 minutes is its own record")
        << QList<Check>{{ata(0), 0}, {ata(8), 5}}
        << QStringList{"Since " + since(0, 5) + ": reallocated sectors 0 → 8."} << QStringList{"fail"} << 2;
    QTest::newRow("same counters within 10 minutes write nothing")
        << QList<Check>{{ata(0), 0}, {ata(0), 5}, {ata(0), 9}} << QStringList{no_change(0, 9)} << QStringList{""} << 1;
    // The limit is inclusive: exactly 10 minutes is enough for a second record, where 9 minutes in
    // the row above is not.
    QTest::newRow("same counters 10 minutes later are a record")
        << QList<Check>{{ata(0), 0}, {ata(0), 10}} << QStringList{no_change(0, 10)} << QStringList{""} << 2;
    // The record at DAY is only 9 minutes older than the last check and is passed over. The
    // baseline is minute 0, so the line reads 0 → 5 and not 2 → 5.
    QTest::newRow("compared with the newest record at least 10 minutes older")
        << QList<Check>{{ata(0), 0}, {ata(2), DAY}, {ata(5), DAY + 9}}
        << QStringList{"Since " + day_of(0) + ": reallocated sectors 0 → 5."} << QStringList{"fail"} << 3;

    // A check that could not read SMART data is kept but compared with nothing.
    QTest::newRow("unreadable middle") << QList<Check>{{ata(5), 0}, {UNREADABLE, DAY}, {ata(50), 2 * DAY}}
                                       << QStringList{"Since " + day_of(0) + ": reallocated sectors 5 → 50."}
                                       << QStringList{"fail"} << 3;
    // The check is stored and the drive is returned, though there are no lines. Empty lines
    // therefore do not mean that recording failed.
    QTest::newRow("an unreadable check says nothing")
        << QList<Check>{{ata(5), 0}, {UNREADABLE, DAY}} << QStringList{} << QStringList{} << 2;
    // Being the first check outweighs being unreadable: the drive gets the usual first line, not
    // silence as in the row above.
    QTest::newRow("unreadable first check")
        << QList<Check>{{UNREADABLE, 0}} << QStringList{FIRST} << QStringList{""} << 1;
    // Records exist, so this is not a first check, but none of them holds counters to compare
    // with. That case has its own text.
    QTest::newRow("no earlier check read the counters")
        << QList<Check>{{UNREADABLE, 0}, {UNREADABLE, DAY}, {ata(0), 2 * DAY}} << QStringList{NO_EARLIER_COUNTERS}
        << QStringList{""} << 3;
    // Same model, other serial: the histories stay apart, so the second drive gets the first-check
    // line. Both records are in the same file, hence 2.
    QTest::newRow("another drive") << QList<Check>{{ata(0), 0}, {ata(8, "PASSED", "OTHER0001"), DAY}}
                                   << QStringList{FIRST} << QStringList{""} << 2;
    QTest::newRow("no serial") << QList<Check>{{ata(0, "PASSED", "--"), 0}} << QStringList{} << QStringList{} << 0;
    // Both reports name the same model, and such serials are not unique. Storing them could join
    // two drives into one history, so neither is recorded.
    QTest::newRow("two drives with a placeholder serial")
        << QList<Check>{{ata(0, "PASSED", "To Be Filled By O.E.M."), 0}, {ata(120, "PASSED", "123456789"), DAY}}
        << QStringList{} << QStringList{} << 0;
    QTest::newRow("placeholder serial") << QList<Check>{{ata(0, "PASSED", "XXXXXXXX"), 0}} << QStringList{}
                                        << QStringList{} << 0;
    // A message in place of a report names no drive, so there is nothing to file a record under.
    QTest::newRow("no report") << QList<Check>{{"⚠ No sudo password set.", 0}} << QStringList{} << QStringList{} << 0;
}

void TestHistoryStore::checks_over_time()
{
    QFETCH(QList<Check>, checks);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, line_styles);
    QFETCH(int, records);

    QTemporaryDir dir;
    const QString path = history_path(dir);
    ReportHistory last;
    // All checks go into one file in turn, and only the result of the last is kept; the earlier
    // ones are there to build up the history it is compared with.
    for (const Check &check : checks)
        last = vellora::record_in_history(path, check.report, START.addSecs(qint64(check.minutes) * 60));

    QCOMPARE(texts(last), lines);
    QCOMPARE(styles(last), line_styles);
    // In these rows a returned drive goes hand in hand with something stored, even where the lines
    // are empty.
    QCOMPARE(last.drive.has_value(), records > 0);
    QVERIFY(last.moved_aside.isEmpty());
    // Reports without a usable drive must not leave even an empty database behind.
    if (records == 0)
        QVERIFY(!QFile::exists(path));
    else
        QCOMPARE(vellora::count_records(path), records);
}

void TestHistoryStore::file_and_folder_are_private()
{
    QTemporaryDir dir;
    const QString path = history_path(dir);
    QVERIFY(vellora::record_in_history(path, ata(0), START).drive);

    // The owner's, group's and others' bits: 0700 and 0600.
    const QFileDevice::Permissions modes = {0x7077};
    // QFile::permissions also reports what the current user may do, in the 0x0700 bits. The mask
    // leaves these out, so that only the owner, group and other bits of the folder are compared.
    QCOMPARE(QFile::permissions(dir.filePath("vellora")) & modes,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(QFile::permissions(path) & modes, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Only registers the connection and its file. It is opened by QSqlDatabase::database("check")
    // in the block below, whose end releases the query before the name is removed.
    QSqlDatabase::addDatabase("QSQLITE", "check").setDatabaseName(path);
    {
        QSqlDatabase db = QSqlDatabase::database("check");
        QSqlQuery query(db);
        QVERIFY(query.exec("PRAGMA journal_mode") && query.next());
        // WAL mode is stored in the database file itself, so a connection that never asked for it
        // still reports it.
        QCOMPARE(query.value(0).toString(), "wal");
        QVERIFY(query.exec("PRAGMA user_version") && query.next());
        // The current schema version. The rows and tests that use version 3 as newer and version 1
        // as older are chosen around this 2 and have to move with it.
        QCOMPARE(query.value(0).toInt(), 2);
    }
    QSqlDatabase::removeDatabase("check");
}

void TestHistoryStore::broken_file_is_moved_aside_data()
{
    QTest::addColumn<QStringList>("sql"); // run on a new, valid file; none: garbage bytes instead

    QTest::newRow("corrupt file") << QStringList{};
    // One above the current version, set on a file that is otherwise valid.
    QTest::newRow("newer schema version") << QStringList{"PRAGMA user_version = 3"};
    QTest::newRow("another program's tables")
        << QStringList{"CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT)"};
    // Version 1 is also a number this history has used, and the table has the right name, but its
    // columns differ. The number and the name alone must not be taken as proof of ownership.
    QTest::newRow("another program's user_version")
        << QStringList{"CREATE TABLE records (id INTEGER PRIMARY KEY, name TEXT)", "PRAGMA user_version = 1"};
    QTest::newRow("a negative user_version") << QStringList{"PRAGMA user_version = -7"};
    // The file keeps its own table, a record and the right version. One additional table is enough
    // to have it moved aside.
    QTest::newRow("another table beside ours") << QStringList{"CREATE TABLE IF NOT EXISTS notes (text TEXT)"};
}

void TestHistoryStore::broken_file_is_moved_aside()
{
    QFETCH(QStringList, sql);

    QTemporaryDir dir;
    const QString path = history_path(dir);
    QVERIFY(QDir().mkpath(dir.filePath("vellora")));
    QByteArray broken_bytes;
    if (sql.isEmpty()) {
        // 28 bytes repeated 200 times give 5600, more than the 100 bytes of an SQLite header. The
        // copy is kept to compare with the moved file.
        broken_bytes = QByteArray("these bytes are no database\n").repeated(200);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(broken_bytes);
    } else {
        // Ours only where a table of ours is named "records" and nothing else is made.
        if (!sql.first().startsWith("CREATE TABLE records") && !sql.first().startsWith("CREATE TABLE moz"))
            QVERIFY(vellora::record_in_history(path, ata(0), START).drive);
        // Each statement runs on a connection of its own, and the change is on disk before the
        // next one starts.
        for (const QString &statement : sql)
            run_sql(path, statement);
    }

    const QDateTime taken = START.addDays(1);
    const ReportHistory history = vellora::record_in_history(path, ata(8), taken);

    // The suffix comes from the local time of the check passed in, not from the clock, so the name
    // can be predicted. With a UTC time zone it ends in broken-20260302-120000.
    const QString moved = path + ".broken-" + taken.toLocalTime().toString("yyyyMMdd-HHmmss");
    QCOMPARE(history.moved_aside, moved);
    QVERIFY(QFile::exists(moved));
    if (!broken_bytes.isEmpty()) {
        QFile file(moved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Moving aside must not alter the old file: its owner can still get back every byte.
        QCOMPARE(file.readAll(), broken_bytes);
    }
    // The new file starts empty. Even in the rows where this drive had been recorded before, the
    // check counts as the first and is the only record.
    QCOMPARE(texts(history), QStringList{FIRST});
    QVERIFY(history.drive);
    QCOMPARE(vellora::count_records(path), 1);
}

void TestHistoryStore::older_schema_keeps_its_records()
{
    QTemporaryDir dir;
    const QString path = history_path(dir);
    QVERIFY(QDir().mkpath(dir.filePath("vellora")));
    // The file as the first schema version left it.
    run_sql(path,
            "CREATE TABLE records (id INTEGER PRIMARY KEY, model TEXT NOT NULL, serial TEXT NOT NULL, "
            "taken_at INTEGER NOT NULL, hours INTEGER, temperature INTEGER, reallocated INTEGER, verdict TEXT, "
            "critical_warning INTEGER, wear INTEGER, spare INTEGER, media_errors INTEGER)");
    run_sql(path, "CREATE INDEX records_by_drive ON records (serial, model, taken_at)");
    run_sql(path,
            QString("INSERT INTO records (model, serial, taken_at, hours, reallocated, verdict) "
                    "VALUES ('TEST HDD 1000', 'ZX12345678', %1, 40000, 3, 'PASSED')")
                .arg(START.toMSecsSinceEpoch()));
    // The tables above have no pending column, which the current version adds. Both the layout and
    // this number must fit version 1, or the file would be taken for a foreign one and moved
    // aside.
    run_sql(path, "PRAGMA user_version = 1");

    // Read as it is, without changing it.
    const vellora::DriveHistory before = vellora::read_drive_history(path, "TEST HDD 1000", "ZX12345678");
    QVERIFY2(before.off_reason.isEmpty(), qPrintable(before.off_reason));
    QCOMPARE(before.records.size(), 1);
    QCOMPARE(before.records.first().reallocated, 3);
    // Version 1 never stored pending sectors, so the value is unknown and not 0.
    QCOMPARE(before.records.first().pending, std::nullopt);

    const ReportHistory history = vellora::record_in_history(path, ata(8), START.addDays(1));
    // The old record serves as baseline: 3 → 8 is reported. Its unknown pending count against the
    // 0 of the new check yields no line.
    QCOMPARE(texts(history), QStringList{"Since " + day_of(0) + ": reallocated sectors 3 → 8."});
    QVERIFY(history.moved_aside.isEmpty());
    const vellora::DriveHistory after = vellora::read_drive_history(path, "TEST HDD 1000", "ZX12345678");
    QCOMPARE(after.records.size(), 2);
    // Records come newest first: first() is the check just made, with 0 pending sectors, and
    // last() is the one from the old file, with 3 reallocated.
    QCOMPARE(after.records.first().pending, 0);
    QCOMPARE(after.records.last().reallocated, 3);
}

void TestHistoryStore::reading_needs_no_room_data()
{
    QTest::addColumn<bool>("read_only"); // else full

    QTest::newRow("read-only disk") << true;
    QTest::newRow("full disk") << false;
}

void TestHistoryStore::reading_needs_no_room()
{
    QFETCH(bool, read_only);

    if (geteuid() != 0)
        QSKIP("a small file system needs root to mount");
    QTemporaryDir dir;
    const QString folder = dir.filePath("vellora");
    QVERIFY(QDir().mkpath(folder));
    // A file system of its own, 1 MB in size, can be filled or made read-only without touching the
    // disk the tests run on.
    const vellora::test::SmallFileSystem disk(folder, "size=1m,mode=0700");
    if (!disk.mounted)
        QSKIP("no tmpfs can be mounted here");
    const QString path = folder + "/history.sqlite";
    QVERIFY(vellora::record_in_history(path, ata(0), START).drive);
    QVERIFY(vellora::record_in_history(path, ata(8), START.addDays(1)).drive);
    if (read_only) {
        // Done only after both records are in, since the test is about reading a history that
        // already exists.
        QCOMPARE(QProcess::execute("mount", {"-o", "remount,ro", folder}), 0);
    } else {
        QFile filler(folder + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, '\0');
        // Writes 4096-byte blocks until one fails. The flush matters: QFile buffers, so a lack of
        // room may show only when the buffer is written out. The filler stays in place during the
        // read below.
        while (filler.write(block) == block.size() && filler.flush()) {}
    }

    const vellora::DriveHistory history = vellora::read_drive_history(path, "TEST HDD 1000", "ZX12345678");

    QVERIFY2(history.off_reason.isEmpty(), qPrintable(history.off_reason));
    QCOMPARE(history.records.size(), 2);
    QCOMPARE(history.records.first().reallocated, 8);
}

void TestHistoryStore::unwritable_folder_turns_history_off_data()
{
    QTest::addColumn<bool>("read_only"); // else a file stands where the folder should be

    QTest::newRow("read-only folder") << true;
    QTest::newRow("folder cannot be made") << false;
}

void TestHistoryStore::unwritable_folder_turns_history_off()
{
    QFETCH(bool, read_only);

    QTemporaryDir dir;
    const QString folder = dir.filePath("vellora");
    // Declared outside the branch so that the guard lives until the test ends, and optional
    // because only one row needs it.
    std::optional<vellora::test::ReadOnlyFolder> read_only_folder;
    if (read_only) {
        QVERIFY(QDir().mkpath(folder));
        read_only_folder.emplace(folder);
        if (!read_only_folder->ready())
            QSKIP("no tmpfs can be mounted here");
    } else {
        // Opening for writing creates a plain file under the folder's name, so no folder can be
        // made there.
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    const ReportHistory history = vellora::record_in_history(folder + "/history.sqlite", ata(0), START);

    // Both causes lead to the same line, and it names the folder, not the database file.
    QCOMPARE(texts(history), QStringList{"History is off: cannot write to " + folder + "."});
    QCOMPARE(styles(history), QStringList{""});
    QVERIFY(!history.drive);
    QVERIFY(history.moved_aside.isEmpty());
}

void TestHistoryStore::locked_file_turns_history_off()
{
    QTemporaryDir dir;
    const QString path = history_path(dir);
    QVERIFY(vellora::record_in_history(path, ata(0), START).drive);
    // Declared ahead of the block, so the result outlives the connection that holds the lock.
    ReportHistory history;
    {
        // Another program holds the write lock throughout.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "holder");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery hold(db);
        // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write. The
        // rollback comes only after record_in_history has returned, so that call has to give up by
        // itself; waiting for the lock without limit would hang the test.
        QVERIFY(hold.exec("BEGIN IMMEDIATE"));
        history = vellora::record_in_history(path, ata(8), START.addDays(1));
        QVERIFY(hold.exec("ROLLBACK"));
    }
    QSqlDatabase::removeDatabase("holder");

    QCOMPARE(texts(history), QStringList{"History is off: the history file stayed locked for more than 2 s."});
    QVERIFY(!history.drive);
    // The refused check left nothing behind; the one record is from before the lock.
    QCOMPARE(vellora::count_records(path), 1);
}

void TestHistoryStore::full_disk_loses_no_record()
{
    if (geteuid() != 0)
        QSKIP("a small file system needs root to mount");
    QTemporaryDir dir;
    const QString folder = dir.filePath("vellora");
    QVERIFY(QDir().mkpath(folder));
    const vellora::test::SmallFileSystem disk(folder, "size=1m,mode=0700");
    if (!disk.mounted)
        QSKIP("no tmpfs can be mounted here");
    const QString path = folder + "/history.sqlite";

    int kept = 0;
    for (; kept < 5; ++kept) {
        // A new serial each time, ROOM0000, ROOM0001 and so on, makes each check the first of its
        // drive, so the rule on repeated counters never skips one.
        const QString serial = QString("ROOM%1").arg(kept, 4, 10, QLatin1Char('0'));
        QVERIFY(vellora::record_in_history(path, ata(0, "PASSED", serial), START.addDays(kept)).drive);
    }
    {
        QFile filler(folder + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, '\0');
        while (filler.write(block) == block.size() && filler.flush()) {}
    }
    // Records go on while the history's own pages still have room.
    QString refusal;
    // The limit of 500 keeps the loop finite. If no check is refused by then, refusal stays empty
    // and the comparison after the loop fails.
    for (int i = 0; i < 500 && refusal.isEmpty(); ++i) {
        const QString serial = QString("FULL%1").arg(i, 4, 10, QLatin1Char('0'));
        const ReportHistory history = vellora::record_in_history(path, ata(0, "PASSED", serial), START.addDays(10 + i));
        // Only records reported as stored are counted; the first refusal ends the loop with its
        // text.
        if (history.drive)
            ++kept;
        else
            refusal = texts(history).value(0);
    }
    QCOMPARE(refusal, QString("History is off: the disk is full."));
    QVERIFY(QFile::remove(folder + "/filler"));
    // Works in both directions: no record reported as stored is missing, and the refused one has
    // not slipped in.
    QCOMPARE(vellora::count_records(path), kept);
}

void TestHistoryStore::two_writers_lose_nothing_data()
{
    QTest::addColumn<int>("rounds");  // each with a new file
    QTest::addColumn<int>("records"); // per writer and round

    QTest::newRow("200 records each into one file") << 1 << 200;
    // Setting up a new file is where two writers meet first.
    QTest::newRow("a new file set up by both at once, 20 times") << 20 << 2;
}

void TestHistoryStore::two_writers_lose_nothing()
{
    QFETCH(int, rounds);
    QFETCH(int, records);

    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir dir;
        const QString path = history_path(dir);
        QProcess first;
        QProcess second;
        // Both processes are started before either is waited for, so that their writes can
        // overlap. The writer spaces its records 11 minutes apart, past the 10-minute rule, so
        // identical reports still make one record each.
        first.start(HISTORY_WRITER, {path, "FIRST0001", QString::number(records)});
        second.start(HISTORY_WRITER, {path, "SECOND0002", QString::number(records)});
        for (QProcess *writer : {&first, &second}) {
            QVERIFY(writer->waitForFinished(600000));
            QVERIFY2(writer->exitStatus() == QProcess::NormalExit && writer->exitCode() == 0,
                     writer->readAllStandardError().constData());
        }
        // With 200 records per writer, 400 are expected in the file; in the 20 short rounds, 4 in
        // each new file.
        QCOMPARE(vellora::count_records(path), 2 * records);
    }
}

void TestHistoryStore::writers_meeting_a_damaged_file_lose_nothing()
{
    constexpr int WRITERS = 4;
    constexpr int RECORDS = 3;
    QTemporaryDir dir;
    const QString path = history_path(dir);
    QVERIFY(QDir().mkpath(dir.filePath("vellora")));
    {
        // The block closes the file, and so writes out its bytes, before the first writer starts.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("these bytes are no database\n").repeated(200));
    }
    QList<QProcess *> writers;
    for (int i = 0; i < WRITERS; ++i) {
        // The test object is the parent and deletes the processes, also when a QVERIFY leaves the
        // method early.
        writers << new QProcess(this);
        writers.last()->start(HISTORY_WRITER,
                              {path, QString("WRITER%1").arg(i, 4, 10, QLatin1Char('0')), QString::number(RECORDS)});
    }
    for (QProcess *writer : writers) {
        QVERIFY(writer->waitForFinished(600000));
        QVERIFY2(writer->exitStatus() == QProcess::NormalExit && writer->exitCode() == 0,
                 writer->readAllStandardError().constData());
    }
    // Four writers with three records each make 12. A record written to a file that another writer
    // then moved aside would be missing here.
    QCOMPARE(vellora::count_records(path), WRITERS * RECORDS);
    // The damaged file went aside once; no new file followed it.
    QCOMPARE(QDir(dir.filePath("vellora")).entryList({"history.sqlite.broken-*"}, QDir::Files).size(), 1);
}

QTEST_GUILESS_MAIN(TestHistoryStore)
#include "tst_history_store.moc"
