/*
 * Feeds sample smartctl output to the self-test readers and compares what they return with
 * expected values. Four data tables hold the samples, partly built here from a shared banner and
 * partly loaded from fixtures, and the test function of the same name runs once per row. Results
 * go through plain ints, bools and strings, with -1 standing for a missing number, so that
 * "nothing found" can sit in a table beside real values. Many rows exist for what must not be
 * recognised: messages from the runner, finished logs, and wording close to a real match.
 */
#include "readers/selftest_progress.h"

#include "support/fake_tools.h"

#include <QTest>

using namespace vellora;

namespace {

// Ends in a blank line, so text appended to it starts on a line of its own. Readers have to get
// past it: the refusal rows expect the first useful line after the banner, not the banner itself.
const QString BANNER =
    QStringLiteral("smartctl 7.3 2022-02-28 r5338 [x86_64-linux-6.1.0-18-amd64] (local build)\n"
                   "Copyright (C) 2002-22, Bruce Allen, Christian Franke, www.smartmontools.org\n\n");

// The status lines of smartctl -c while a test runs, as smartctl 7.3 prints them.
QString running(int status, int percent)
{
    // The arg() calls bind to the literal alone, before the banner is joined on. running(249, 90)
    // therefore gives "( 249)" and "90% of test remaining."; the percent sign after %2 is plain
    // text.
    return BANNER
        + QStringLiteral("Self-test execution status:      ( %1)\tSelf-test routine in progress...\n"
                         "\t\t\t\t\t%2% of test remaining.\n"
                         "Total time to complete Offline \n")
              .arg(status)
              .arg(percent);
}

// Takes a file name below the smartctl/ fixture folder and decodes the content as UTF-8.
QString fixture_text(const char *name)
{
    return QString::fromUtf8(test::fixture(QStringLiteral("smartctl/") + QLatin1String(name)));
}

} // namespace

// QtTest finds the private slots by name: a slot ending in _data is no test itself but fills the
// table for the slot without that suffix, and runs before it. Renaming one of a pair without the
// other leaves the test with no rows to fetch from.
class TestSelfTestProgress : public QObject {
    Q_OBJECT

private slots:
    void reads_execution_status_data();
    void reads_execution_status();
    void reads_start_answer_data();
    void reads_start_answer();
    void reads_drive_texts_data();
    void reads_drive_texts();
    void reads_smartctl_version_data();
    void reads_smartctl_version();
};

void TestSelfTestProgress::reads_execution_status_data()
{
    // Values in a row are streamed in the order of these columns and must have exactly their
    // types; the test then fetches them by column name.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status"); // -1: no status line
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("remaining"); // -1: none

    // In these running rows the low four bits of the status count tenths remaining: 249 is 15 * 16
    // + 9, which goes with 90%, and 241 is 15 * 16 + 1, which goes with 10%.
    QTest::newRow("90% remaining") << running(249, 90) << 249 << true << 90;
    QTest::newRow("10% remaining") << running(241, 10) << 241 << true << 10;
    // Replaces each line feed, the banner's included, so the status and the percentage on the
    // following line must both be found despite the carriage returns.
    QTest::newRow("CR LF") << running(245, 50).replace(QLatin1Char('\n'), QLatin1String("\r\n")) << 245 << true << 50;
    // Status 249 would imply 90%, yet none is expected: the percentage has to come from the text,
    // not be worked out from the status.
    QTest::newRow("running without percent")
        << BANNER + QStringLiteral("Self-test execution status:      ( 249)\tSelf-test routine in progress...\n") << 249
        << true << -1;
    // Status 0 is a valid result and differs from the -1 rows, where no execution is returned at
    // all.
    QTest::newRow("real idle drive") << fixture_text("capabilities-idle.txt") << 0 << false << -1;
    QTest::newRow("real drive, aborted by host")
        << fixture_text("capabilities-aborted-by-host.txt") << 16 << false << -1;
    QTest::newRow("no status line") << fixture_text("report-nvme.txt") << -1 << false << -1;
    QTest::newRow("runner text") << QStringLiteral("\u26A0 No sudo password set.") << -1 << false << -1;
    // Two million opening brackets with no line end and no match. A reader that scanned the rest
    // again from each bracket would need about two trillion steps, so this row guards the running
    // time as well as the result.
    QTest::newRow("huge line") << QString(2'000'000, QLatin1Char('(')) << -1 << false << -1;
}

void TestSelfTestProgress::reads_execution_status()
{
    QFETCH(QString, text);
    QFETCH(int, status);
    QFETCH(bool, running);
    QFETCH(int, remaining);

    const std::optional<SelfTestExecution> execution = read_selftest_execution(text);
    // A negative expected status means that the reader must return an empty optional.
    QCOMPARE(execution.has_value(), status >= 0);
    // Nothing is left to dereference here, so the running and remaining columns of such rows go
    // unchecked.
    if (!execution)
        return;
    QCOMPARE(execution->status, status);
    QCOMPARE(execution->running(), running);
    // The fallback of -1 keeps a missing percentage apart from a real 0%.
    QCOMPARE(execution->remaining_percent.value_or(-1), remaining);
}

void TestSelfTestProgress::reads_start_answer_data()
{
    // The start column carries the enum as an int, which QtTest can store and print in a failure
    // message without further support.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("minutes"); // -1: none
    QTest::addColumn<QString>("reason");

    const int started = int(SelfTestStart::started);
    const int attach = int(SelfTestStart::already_running);
    const int refused = int(SelfTestStart::not_started);
    // Holds several numbers besides the wait, such as a date and a time; 478 must be taken from
    // the "Please wait" line.
    const QString begun =
        BANNER
        + QStringLiteral(
            "=== START OF OFFLINE IMMEDIATE AND SELF-TEST SECTION ===\n"
            "Sending command: \"Execute SMART Extended self-test routine immediately in off-line mode\".\n"
            "Drive command \"Execute SMART Extended self-test routine immediately in off-line mode\" successful.\n"
            "Testing has begun.\n"
            "Please wait 478 minutes for test to complete.\n"
            "Test will complete after Thu Aug 29 12:58:10 2024\n\n"
            "Use smartctl -X to abort test.\n");
    QTest::newRow("ATA started") << begun << started << 478 << QString();
    // A start can succeed without naming a duration, so started together with no minutes is a
    // valid pair.
    QTest::newRow("NVMe started, 7.4") << QStringLiteral(
        "smartctl 7.4 2023-08-01 r5530 [x86_64-linux-6.5.0] (local build)\n"
        "Copyright (C) 2002-23, Bruce Allen, Christian Franke, www.smartmontools.org\n\n"
        "=== START OF SELF-TEST SECTION ===\nSelf-test has begun\n"
        "Use smartctl -X to abort test\n")
                                       << started << -1 << QString();
    // This counts as neither a fresh start nor a refusal. The 90 in the text is a percentage and
    // must not come back as minutes. The empty reason is a filler that the test does not compare.
    QTest::newRow("already running") << BANNER
            + QStringLiteral("=== START OF OFFLINE IMMEDIATE AND SELF-TEST SECTION ===\n"
                             "Can't start self-test without aborting current test (90% remaining),\n"
                             "add '-t force' option to override, or run 'smartctl -X' to abort test.\n")
                                     << attach << -1 << QString();
    QTest::newRow("no password") << QStringLiteral("\u26A0 No sudo password set.") << refused << -1
                                 << QStringLiteral("\u26A0 No sudo password set.");
    // Of several lines, the first one alone becomes the reason.
    QTest::newRow("sudo refuses") << QStringLiteral("Sorry, try again.\nsudo: 1 incorrect password attempt") << refused
                                  << -1 << QStringLiteral("Sorry, try again.");
    QTest::newRow("no such device") << BANNER
            + QStringLiteral("Smartctl open device: /dev/sdz failed: No such device\n")
                                    << refused << -1
                                    << QStringLiteral("Smartctl open device: /dev/sdz failed: No such device");
    // The blank line and the two leading spaces must be dropped from the reason.
    QTest::newRow("no SMART") << BANNER
            + QStringLiteral("\n  SMART support is: Unavailable - device lacks SMART capability.\n")
                              << refused << -1
                              << QStringLiteral("SMART support is: Unavailable - device lacks SMART capability.");
    // Empty output counts as not started, with an empty reason.
    QTest::newRow("nothing") << QString() << refused << -1 << QString();
}

void TestSelfTestProgress::reads_start_answer()
{
    QFETCH(QString, answer);

    QTEST(int(read_selftest_start(answer)), "start");
    QTEST(selftest_wait_minutes(answer).value_or(-1), "minutes");
    // The reason is compared for refused starts only, since the other rows have no meaningful
    // value in that column.
    if (read_selftest_start(answer) == SelfTestStart::not_started)
        QTEST(selftest_refusal_reason(answer), "reason");
}

// What ATA, SCSI and NVMe drives answer to a start (-t), a stop (-X) and a
// log request (-l selftest), as smartctl 7.3 to 7.5 print it.
void TestSelfTestProgress::reads_drive_texts_data()
{
    // A row's text is joined before it is stored, because + binds tighter than <<. Each text goes
    // to all six readers, so the false, -1 and empty columns are checks too, not padding.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("done");     // -1: no percentage
    QTest::addColumn<QString>("kind"); // empty: no running test named

    const int started = int(SelfTestStart::started);
    // Used for any text that does not announce a start, so stop answers and logs expect it as
    // well.
    const int refused = int(SelfTestStart::not_started);
    const QString banner74 =
        QStringLiteral("smartctl 7.4 2023-08-01 r5530 [x86_64-linux-6.5.0] (local build)\n"
                       "Copyright (C) 2002-23, Bruce Allen, Christian Franke, www.smartmontools.org\n\n");
    const QString banner75 =
        QStringLiteral("smartctl 7.5 2025-04-30 r5714 [x86_64-linux-6.12.0] (local build)\n"
                       "Copyright (C) 2002-25, Bruce Allen, Christian Franke, www.smartmontools.org\n\n");
    const QString ata_section = QStringLiteral("=== START OF OFFLINE IMMEDIATE AND SELF-TEST SECTION ===\n");
    const QString scsi_log_head =
        QStringLiteral("=== START OF READ SMART DATA SECTION ===\nSMART Self-test log\n"
                       "Num  Test              Status                 segment  LifeTime  LBA_first_err [SK ASC ASQ]\n"
                       "     Description                              number   (hours)\n");
    const QString nvme_log_head =
        QStringLiteral("=== START OF SMART DATA SECTION ===\nSelf-test Log (NVMe Log 0x06)\n");

    QTest::newRow("ATA start") << BANNER + ata_section
            + "Testing has begun.\nPlease wait 2 minutes for test to complete.\n"
                               << started << false << false << false << -1 << "";
    // Shares its section heading with the ATA start above, so the heading cannot tell a start from
    // a stop; the lines after it must.
    QTest::newRow("ATA stop") << BANNER + ata_section
            + "Sending command: \"Abort SMART off-line mode self-test routine\".\nSelf-testing aborted!\n"
                              << refused << true << false << false << -1 << "";
    QTest::newRow("ATA empty log") << BANNER
            + "=== START OF READ SMART DATA SECTION ===\n"
              "No self-tests have been logged.  [To run self-tests, use: smartctl -t]\n"
                                   << refused << false << true << false << -1 << "";
    // Reported as still running once read, not waited on.
    QTest::newRow("ATA routine in progress") << BANNER
            + "Num  Test_Description    Status                  Remaining  LifeTime(hours)  LBA_of_first_error\n"
              "# 1  Extended offline    Self-test routine in progress 90%      1234         -\n"
                                             << refused << false << false << false << -1 << "long";

    QTest::newRow("SAS short start") << BANNER + "Short Background Self Test has begun\nUse smartctl -X to abort test\n"
                                     << started << false << false << false << -1 << "";
    QTest::newRow("SAS extended start") << BANNER
            + "Extended Background Self Test has begun\nPlease wait 254 minutes for test to complete.\n"
                                        << started << false << false << false << -1 << "";
    // This wording names no abort, yet it has to count as an accepted stop.
    QTest::newRow("SAS stop") << BANNER + "Self Test returned without error\n"
                              << refused << true << false << false << -1 << "";
    // The kind must come from the entry in progress, and the completed entry below it must not
    // hide that a test is running.
    QTest::newRow("SAS test in progress") << BANNER + scsi_log_head
            + "# 1  Background short  Self test in progress ...   -     NOW                 - [-   -    -]\n"
              "# 2  Background short  Completed                   -     130                 - [-   -    -]\n"
                                          << refused << false << false << true << -1 << "short";
    // "Background long" appears here, but the entry is completed, so no running kind may be
    // reported.
    QTest::newRow("SAS log, done") << BANNER + scsi_log_head
            + "# 1  Background long   Completed                   -     134                 - [-   -    -]\n"
                                   << refused << false << false << false << -1 << "";

    QTest::newRow("NVMe 7.4 start") << banner74
            + "=== START OF SELF-TEST SECTION ===\nSelf-test has begun\n"
              "Use smartctl -X to abort test\n"
                                    << started << false << false << false << -1 << "";
    // The namespace suffix after "begun" must not keep the start from being recognised.
    QTest::newRow("NVMe 7.5 start") << banner75
            + "=== START OF SELF-TEST SECTION ===\nSelf-test has begun (NSID 0x1)\n"
              "Use smartctl -X to abort test\n"
                                    << started << false << false << false << -1 << "";
    QTest::newRow("NVMe stop") << banner74 + "=== START OF SELF-TEST SECTION ===\nSelf-test aborted!\n"
                               << refused << true << false << false << -1 << "";
    // "No self-test in progress" contains the words of a running test and must still read as not
    // running.
    QTest::newRow("NVMe empty log") << banner74 + nvme_log_head
            + "Self-test status: No self-test in progress\nNo Self-tests Logged\n"
                                    << refused << false << true << false << -1 << "";
    // Empty and running are both true here: the log lists finished tests, so an empty one does not
    // prove that the drive is idle.
    QTest::newRow("NVMe first test running") << banner75 + nvme_log_head
            + "Self-test status: Short self-test in progress (16% completed)\nNo Self-tests Logged\n"
                                             << refused << false << true << true << 16 << "short";
    // "Extended" maps to "long". The older table entry says "Short", so the kind must be taken
    // from the status line.
    QTest::newRow("NVMe test running over older ones") << banner74 + nvme_log_head
            + "Self-test status: Extended self-test in progress (70% completed)\n"
              "Num  Test_Description  Status                       Power_on_Hours  Failing_LBA  NSID Seg SCT Code\n"
              " 0   Short             Completed without error               16682            -     1   -   -    -\n"
                                                       << refused << false << false << true << 70 << "long";
    // The "Aborted" entry belongs to an older test and must not be taken for the answer to a stop
    // request.
    QTest::newRow("NVMe idle") << banner74 + nvme_log_head
            + "Self-test status: No self-test in progress\n"
              "Num  Test_Description  Status                       Power_on_Hours  Failing_LBA  NSID Seg SCT Code\n"
              " 0   Short             Aborted: Self-test command            16682            -     1   -   -    -\n"
                               << refused << false << false << false << -1 << "";
}

void TestSelfTestProgress::reads_drive_texts()
{
    QFETCH(QString, text);

    QTEST(int(read_selftest_start(text)), "start");
    QTEST(selftest_stop_accepted(text), "stopped");
    QTEST(selftest_log_empty(text), "empty");
    QTEST(selftest_log_running(text), "running");
    QTEST(selftest_log_done_percent(text).value_or(-1), "done");
    // Kind and running are separate answers: the ATA routine row expects "long" here although
    // selftest_log_running() must be false for it.
    QTEST(running_selftest_kind(text).value_or(QString()), "kind");
}

void TestSelfTestProgress::reads_smartctl_version_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("major"); // -1: none
    QTest::addColumn<int>("minor");

    QTest::newRow("Debian 12") << BANNER << 7 << 3;
    QTest::newRow("version answer") << QStringLiteral(
        "smartctl 7.4 2023-08-01 r5530 [x86_64-linux-6.5.0] (local build)\n"
        "Copyright (C) 2002-23, Bruce Allen, Christian Franke, www.smartmontools.org\n\n"
        "smartctl comes with ABSOLUTELY NO WARRANTY. This is free\n")
                                    << 7 << 4;
    // Text without a version line must give no version, which the table writes as -1 for both
    // parts.
    QTest::newRow("runner text") << QStringLiteral("\u26A0 No sudo password set.") << -1 << -1;
}

void TestSelfTestProgress::reads_smartctl_version()
{
    QFETCH(QString, text);
    QFETCH(int, major);
    QFETCH(int, minor);

    const auto version = smartctl_version(text);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(version.value_or(std::pair{-1, -1}), (std::pair{major, minor}));
}

// Creates no application object, so the readers tested here must work without one. The moc output
// is included below because the Q_OBJECT class is defined in this source file, and it has to come
// after that class.
QTEST_APPLESS_MAIN(TestSelfTestProgress)
#include "tst_selftest_progress.moc"
