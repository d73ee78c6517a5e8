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

#include <optional>

#include <unistd.h>

using vellora::ReportHistory;

namespace {

const QDateTime START = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
constexpr int DAY = 24 * 60;

// A report of an ATA drive.
QString ata(qint64 reallocated, const QString &verdict = "PASSED", const QString &serial = "ZX12345678")
{
    return QStringLiteral("Device Model:     TEST HDD 1000\n"
                          "Serial Number:    %1\n"
                          "SMART overall-health self-assessment test result: %2\n"
                          "  5 Reallocated_Sector_Ct   PO--CK   100   100   010    -    %3\n"
                          "  9 Power_On_Hours          -O--CK   055   055   000    -    40033\n"
                          "194 Temperature_Celsius     -O---K   064   048   000    -    36\n")
        .arg(serial, verdict)
        .arg(reallocated);
}

// A report of an NVMe drive.
QString nvme(qint64 media_errors, qint64 wear = 3, qint64 spare = 100, const QString &warning = "0x00")
{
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
    int minutes;
};

// The local date of the check minutes after START.
QString day_of(int minutes)
{
    return START.addSecs(qint64(minutes) * 60).toLocalTime().date().toString(Qt::ISODate);
}

const QString FIRST = "First check of this drive on this computer; later checks will show what changed.";

QString history_path(const QTemporaryDir &dir)
{
    return dir.filePath("vellora/history.sqlite");
}

QStringList texts(const ReportHistory &history)
{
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
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "test");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
    }
    QSqlDatabase::removeDatabase("test");
}

} // namespace

Q_DECLARE_METATYPE(QList<Check>)

class TestHistoryStore : public QObject {
    Q_OBJECT

private slots:
    void checks_over_time_data();
    void checks_over_time();
    void file_and_folder_are_private();
    void broken_file_is_moved_aside_data();
    void broken_file_is_moved_aside();
    void unwritable_folder_turns_history_off_data();
    void unwritable_folder_turns_history_off();
    void locked_file_turns_history_off();
    void full_disk_loses_no_record();
    void two_writers_lose_nothing_data();
    void two_writers_lose_nothing();
};

void TestHistoryStore::checks_over_time_data()
{
    QTest::addColumn<QList<Check>>("checks");
    QTest::addColumn<QStringList>("lines"); // the history lines of the last check
    QTest::addColumn<QStringList>("line_styles");
    QTest::addColumn<int>("records"); // in the file afterwards

    QTest::newRow("first check") << QList<Check>{{ata(0), 0}} << QStringList{FIRST} << QStringList{""} << 1;
    QTest::newRow("no change") << QList<Check>{{ata(8), 0}, {ata(8), 60 * DAY}}
                               << QStringList{"No change in the health counters since " + day_of(0) + "."}
                               << QStringList{""} << 2;
    QTest::newRow("reallocated 0 → 8") << QList<Check>{{ata(0), 0}, {ata(8), 30 * DAY}}
                                       << QStringList{"Since " + day_of(0) + ": reallocated sectors 0 → 8."}
                                       << QStringList{"fail"} << 2;
    QTest::newRow("reallocated falling is no change")
        << QList<Check>{{ata(8), 0}, {ata(0), DAY}}
        << QStringList{"No change in the health counters since " + day_of(0) + "."} << QStringList{""} << 2;
    QTest::newRow("NVMe media errors rising")
        << QList<Check>{{nvme(0), 0}, {nvme(3), DAY}} << QStringList{"Since " + day_of(0) + ": media errors 0 → 3."}
        << QStringList{"fail"} << 2;
    QTest::newRow("wear +5") << QList<Check>{{nvme(0, 3), 0}, {nvme(0, 8), DAY}}
                             << QStringList{"Since " + day_of(0) + ": wear 3 % → 8 %."} << QStringList{"caution"} << 2;
    QTest::newRow("wear +4") << QList<Check>{{nvme(0, 3), 0}, {nvme(0, 7), DAY}}
                             << QStringList{"No change in the health counters since " + day_of(0) + "."}
                             << QStringList{""} << 2;
    QTest::newRow("spare falling") << QList<Check>{{nvme(0, 3, 100), 0}, {nvme(0, 3, 90), DAY}}
                                   << QStringList{"Since " + day_of(0) + ": spare blocks 100 % → 90 %."}
                                   << QStringList{"caution"} << 2;
    QTest::newRow("new critical warning")
        << QList<Check>{{nvme(0, 3, 100, "0x01"), 0}, {nvme(0, 3, 100, "0x05"), DAY}}
        << QStringList{"Since " + day_of(0) + ": new critical warning from the drive."} << QStringList{"fail"} << 2;
    QTest::newRow("critical warning clearing is no change")
        << QList<Check>{{nvme(0, 3, 100, "0x05"), 0}, {nvme(0, 3, 100, "0x01"), DAY}}
        << QStringList{"No change in the health counters since " + day_of(0) + "."} << QStringList{""} << 2;
    QTest::newRow("verdict turning FAILED")
        << QList<Check>{{ata(0), 0}, {ata(0, "FAILED!"), DAY}}
        << QStringList{"Since " + day_of(0) + ": firmware check went from PASSED to FAILED."} << QStringList{"fail"}
        << 2;
    QTest::newRow("several counters, in order")
        << QList<Check>{{nvme(0, 3, 100), 0}, {nvme(2, 9, 95, "0x04"), DAY}}
        << QStringList{"Since " + day_of(0) + ": media errors 0 → 2.",
                       "Since " + day_of(0) + ": new critical warning from the drive.",
                       "Since " + day_of(0) + ": wear 3 % → 9 %.",
                       "Since " + day_of(0) + ": spare blocks 100 % → 95 %."}
        << QStringList{"fail", "fail", "caution", "caution"} << 2;
    QTest::newRow("second report within 10 minutes replaces")
        << QList<Check>{{ata(0), 0}, {ata(8), 5}} << QStringList{FIRST} << QStringList{""} << 1;
    QTest::newRow("the replacing values are kept")
        << QList<Check>{{ata(0), 0}, {ata(8), 5}, {ata(8), 20}}
        << QStringList{"No change in the health counters since " + day_of(5) + "."} << QStringList{""} << 2;
    QTest::newRow("compared with the newest record at least 10 minutes older")
        << QList<Check>{{ata(0), 0}, {ata(2), DAY}, {ata(5), DAY + 9}}
        << QStringList{"Since " + day_of(0) + ": reallocated sectors 0 → 5."} << QStringList{"fail"} << 2;
    QTest::newRow("another drive") << QList<Check>{{ata(0), 0}, {ata(8, "PASSED", "OTHER0001"), DAY}}
                                   << QStringList{FIRST} << QStringList{""} << 2;
    QTest::newRow("no serial") << QList<Check>{{ata(0, "PASSED", "--"), 0}} << QStringList{} << QStringList{} << 0;
    QTest::newRow("placeholder serial") << QList<Check>{{ata(0, "PASSED", "XXXXXXXX"), 0}} << QStringList{}
                                        << QStringList{} << 0;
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
    for (const Check &check : checks)
        last = vellora::record_in_history(path, check.report, START.addSecs(qint64(check.minutes) * 60));

    QCOMPARE(texts(last), lines);
    QCOMPARE(styles(last), line_styles);
    QCOMPARE(last.drive.has_value(), records > 0);
    QVERIFY(last.moved_aside.isEmpty());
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
    QCOMPARE(QFile::permissions(dir.filePath("vellora")) & modes,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(QFile::permissions(path) & modes, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QSqlDatabase::addDatabase("QSQLITE", "check").setDatabaseName(path);
    {
        QSqlDatabase db = QSqlDatabase::database("check");
        QSqlQuery query(db);
        QVERIFY(query.exec("PRAGMA journal_mode") && query.next());
        QCOMPARE(query.value(0).toString(), "wal");
        QVERIFY(query.exec("PRAGMA user_version") && query.next());
        QCOMPARE(query.value(0).toInt(), 1);
    }
    QSqlDatabase::removeDatabase("check");
}

void TestHistoryStore::broken_file_is_moved_aside_data()
{
    QTest::addColumn<bool>("newer_schema"); // else garbage

    QTest::newRow("corrupt file") << false;
    QTest::newRow("newer schema version") << true;
}

void TestHistoryStore::broken_file_is_moved_aside()
{
    QFETCH(bool, newer_schema);

    QTemporaryDir dir;
    const QString path = history_path(dir);
    QByteArray broken_bytes;
    if (newer_schema) {
        QVERIFY(vellora::record_in_history(path, ata(0), START).drive);
        run_sql(path, "PRAGMA user_version = 2");
    } else {
        QVERIFY(QDir().mkpath(dir.filePath("vellora")));
        broken_bytes = QByteArray("these bytes are no database\n").repeated(200);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(broken_bytes);
    }

    const QDateTime taken = START.addDays(1);
    const ReportHistory history = vellora::record_in_history(path, ata(8), taken);

    const QString moved = path + ".broken-" + taken.toLocalTime().toString("yyyyMMdd-HHmmss");
    QCOMPARE(history.moved_aside, moved);
    QVERIFY(QFile::exists(moved));
    if (!newer_schema) {
        QFile file(moved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), broken_bytes);
    }
    QCOMPARE(texts(history), QStringList{FIRST});
    QVERIFY(history.drive);
    QCOMPARE(vellora::count_records(path), 1);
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
    std::optional<vellora::test::ReadOnlyFolder> read_only_folder;
    if (read_only) {
        QVERIFY(QDir().mkpath(folder));
        read_only_folder.emplace(folder);
        if (!read_only_folder->ready())
            QSKIP("no tmpfs can be mounted here");
    } else {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    const ReportHistory history = vellora::record_in_history(folder + "/history.sqlite", ata(0), START);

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
    ReportHistory history;
    {
        // Another program holds the write lock throughout.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "holder");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery hold(db);
        QVERIFY(hold.exec("BEGIN IMMEDIATE"));
        history = vellora::record_in_history(path, ata(8), START.addDays(1));
        QVERIFY(hold.exec("ROLLBACK"));
    }
    QSqlDatabase::removeDatabase("holder");

    QCOMPARE(texts(history), QStringList{"History is off: the history file stayed locked for more than 2 s."});
    QVERIFY(!history.drive);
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
    for (int i = 0; i < 500 && refusal.isEmpty(); ++i) {
        const QString serial = QString("FULL%1").arg(i, 4, 10, QLatin1Char('0'));
        const ReportHistory history = vellora::record_in_history(path, ata(0, "PASSED", serial), START.addDays(10 + i));
        if (history.drive)
            ++kept;
        else
            refusal = texts(history).value(0);
    }
    QCOMPARE(refusal, QString("History is off: the disk is full."));
    QVERIFY(QFile::remove(folder + "/filler"));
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
        first.start(HISTORY_WRITER, {path, "FIRST0001", QString::number(records)});
        second.start(HISTORY_WRITER, {path, "SECOND0002", QString::number(records)});
        for (QProcess *writer : {&first, &second}) {
            QVERIFY(writer->waitForFinished(600000));
            QVERIFY2(writer->exitStatus() == QProcess::NormalExit && writer->exitCode() == 0,
                     writer->readAllStandardError().constData());
        }
        QCOMPARE(vellora::count_records(path), 2 * records);
    }
}

QTEST_GUILESS_MAIN(TestHistoryStore)
#include "tst_history_store.moc"
