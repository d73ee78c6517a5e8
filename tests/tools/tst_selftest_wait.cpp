#include "tools/selftest_wait.h"

#include <QTest>

using namespace std::chrono_literals;

namespace vellora {

namespace {

const QString NONE_LOGGED = QStringLiteral("No self-tests have been logged.  [To run self-tests, use: smartctl -t]");
const QString HEADING =
    QStringLiteral("Num  Test_Description    Status                  Remaining  LifeTime(hours)  LBA_of_first_error\n");
const QString OLD_ENTRIES =
    HEADING + QStringLiteral("# 1  Short offline       Completed without error       00%        80         -\n");
const QString NEW_LINE =
    QStringLiteral("# 1  Short offline       Completed: read failure       90%        81         12345");
const QString NEW_ENTRY = HEADING + NEW_LINE
    + QStringLiteral("\n# 2  Short offline       Completed without error       00%        80         -\n");
const QString READ_FAILURE = QStringLiteral("❌ Test failed – read failure detected.");
// An NVMe drive's log through smartctl 7.4 and newer: its status line, then
// its entries or "No Self-tests Logged".
const QString NVME_HEADING = QStringLiteral(
    "Num  Test_Description  Status                       Power_on_Hours  Failing_LBA  NSID Seg SCT Code\n");
const QString NVME_OLD_LINE = QStringLiteral(
    " 0   Short             Completed without error               16682            -     1   -   -    -");
const QString NVME_NEW_LINE = QStringLiteral(
    " 0   Short             Completed without error               16683            -     1   -   -    -");
QString nvme_log(const QString &status, const QStringList &lines)
{
    return QStringLiteral("Self-test Log (NVMe Log 0x06)\nSelf-test status: ") + status + QLatin1Char('\n')
        + (lines.isEmpty() ? QStringLiteral("No Self-tests Logged\n") : NVME_HEADING + lines.join('\n') + '\n');
}
QString nvme_running(int done, const QStringList &lines)
{
    return nvme_log(QStringLiteral("Short self-test in progress (%1% completed)").arg(done), lines);
}
const QString NVME_IDLE = QStringLiteral("No self-test in progress");
const QString PASSED = QStringLiteral("\u2705 Test completed without error.");
const QString NO_NEW_RESULT =
    QStringLiteral("No completed tests found. The test may still be running or logging is unsupported.");

// A drive log answering from a script on a clock that moves only when the
// wait sleeps or a fetch takes time.
struct ScriptedDrive {
    QStringList answers; // the last one repeats
    std::chrono::seconds fetch_cost{0};
    std::chrono::system_clock::time_point clock{std::chrono::hours(24 * 365 * 50)};
    int fetches = 0;
    int sleeps = 0;
    int stopped_after_sleeps = -1; // -1: never stopped
    QStringList polled;

    SelfTestWaitSteps steps()
    {
        return {
            [this] {
                const QString log = answers.at(std::min<qsizetype>(fetches, answers.size() - 1));
                ++fetches;
                clock += fetch_cost;
                return log;
            },
            [this](std::chrono::milliseconds pause) {
                ++sleeps;
                clock += pause;
            },
            [this] { return clock; },
            [this] { return stopped_after_sleeps >= 0 && sleeps >= stopped_after_sleeps; },
            [this](const QString &log) { polled << log; },
        };
    }
};

} // namespace

class TestSelfTestWait : public QObject {
    Q_OBJECT

private slots:
    void waits_and_fetches_data();
    void waits_and_fetches();
    void stop_ends_the_wait_with_one_fetch();
};

void TestSelfTestWait::waits_and_fetches_data()
{
    QTest::addColumn<int>("limit_s");
    QTest::addColumn<int>("fetch_cost_s");
    QTest::addColumn<QString>("baseline");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("sleeps");
    QTest::addColumn<int>("fetches");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QString>("line"); // empty: none

    // Polls before t = 0, 10, ..., 80 s, the deadline at 90 s, then the one extra fetch.
    QTest::newRow("short limit never settled")
        << 90 << 0 << NONE_LOGGED << QStringList{NONE_LOGGED} << 9 << 10 << NONE_LOGGED << NO_NEW_RESULT << QString();
    QTest::newRow("long limit never settled") << 1200 << 0 << NONE_LOGGED << QStringList{NONE_LOGGED} << 120 << 121
                                              << NONE_LOGGED << NO_NEW_RESULT << QString();
    // The clock is read only before a sleep: at 90 s it is still before 95 s,
    // so the last poll comes at 100 s.
    QTest::newRow("last poll after the deadline")
        << 95 << 0 << NONE_LOGGED << QStringList{NONE_LOGGED} << 10 << 11 << NONE_LOGGED << NO_NEW_RESULT << QString();
    // Time spent fetching counts: polls start at 0, 15, ..., 75 s.
    QTest::newRow("fetch time counts") << 90 << 5 << NONE_LOGGED << QStringList{NONE_LOGGED} << 6 << 7 << NONE_LOGGED
                                       << NO_NEW_RESULT << QString();
    QTest::newRow("settled at second poll") << 90 << 0 << NONE_LOGGED << QStringList{NONE_LOGGED, NEW_ENTRY} << 2 << 2
                                            << NEW_ENTRY << READ_FAILURE << NEW_LINE;
    // Past the deadline the last answer stands, whatever it says.
    QTest::newRow("no time to poll takes the extra fetch as it is")
        << 0 << 0 << NONE_LOGGED << QStringList{QStringLiteral("Self-test status: In progress")} << 0 << 1
        << QStringLiteral("Self-test status: In progress") << QStringLiteral("ℹ️ Test is still in progress.")
        << QString();
    QTest::newRow("extra fetch with a new entry")
        << 0 << 0 << OLD_ENTRIES << QStringList{NEW_ENTRY} << 0 << 1 << NEW_ENTRY << READ_FAILURE << NEW_LINE;
    QTest::newRow("extra fetch with the old entries")
        << 30 << 0 << OLD_ENTRIES << QStringList{OLD_ENTRIES} << 3 << 4 << OLD_ENTRIES << NO_NEW_RESULT << QString();
    // Only the exact case "In progress" keeps the wait going.
    QTest::newRow("capitalised In progress keeps polling")
        << 90 << 0 << NONE_LOGGED << QStringList{QStringLiteral("Self-test status: In progress"), NEW_ENTRY} << 2 << 2
        << NEW_ENTRY << READ_FAILURE << NEW_LINE;
    // NVMe: an empty log is not settled while the status says the test runs...
    QTest::newRow("NVMe first test") << 90 << 0 << nvme_log(NVME_IDLE, {})
                                     << QStringList{nvme_running(0, {}), nvme_running(16, {}),
                                                    nvme_log(NVME_IDLE, {NVME_NEW_LINE})}
                                     << 3 << 3 << nvme_log(NVME_IDLE, {NVME_NEW_LINE}) << PASSED << NVME_NEW_LINE;
    // ...and a test whose percentage moves on is followed past the limit.
    QTest::newRow("NVMe test longer than the limit")
        << 30 << 0 << nvme_log(NVME_IDLE, {NVME_OLD_LINE})
        << QStringList{nvme_running(10, {NVME_OLD_LINE}), nvme_running(30, {NVME_OLD_LINE}),
                       nvme_running(50, {NVME_OLD_LINE}), nvme_running(70, {NVME_OLD_LINE}),
                       nvme_running(90, {NVME_OLD_LINE}), nvme_log(NVME_IDLE, {NVME_NEW_LINE, NVME_OLD_LINE})}
        << 6 << 6 << nvme_log(NVME_IDLE, {NVME_NEW_LINE, NVME_OLD_LINE}) << PASSED << NVME_NEW_LINE;
    // A percentage that stands still gets no more time.
    QTest::newRow("NVMe test standing still")
        << 30 << 0 << nvme_log(NVME_IDLE, {NVME_OLD_LINE}) << QStringList{nvme_running(10, {NVME_OLD_LINE})} << 3 << 4
        << nvme_running(10, {NVME_OLD_LINE}) << NO_NEW_RESULT << QString();
    // A fetch that failed has no entries to compare: it ends the wait as it is.
    QTest::newRow("timed-out fetch ends the wait")
        << 90 << 0 << OLD_ENTRIES << QStringList{QStringLiteral("Root task timed out.")} << 1 << 1
        << QStringLiteral("Root task timed out.") << QStringLiteral("Could not parse self-test status.") << QString();
}

void TestSelfTestWait::waits_and_fetches()
{
    QFETCH(int, limit_s);
    QFETCH(int, fetch_cost_s);
    QFETCH(QString, baseline);
    QFETCH(QStringList, answers);

    ScriptedDrive drive;
    drive.answers = answers;
    drive.fetch_cost = std::chrono::seconds(fetch_cost_s);
    const SelfTestResult result =
        wait_for_selftest_result(selftest_entry_lines(baseline), std::chrono::seconds(limit_s), 10s, drive.steps());

    QTEST(drive.sleeps, "sleeps");
    QTEST(drive.fetches, "fetches");
    QTEST(result.log, "log");
    QTEST(result.verdict.msg, "msg");
    QTEST(result.verdict.latest_line.value_or(QString()), "line");
    QCOMPARE(drive.polled.size(), drive.sleeps);
}

// Stopped during the second sleep of a long wait: no poll after it, only the
// one fetch that gives the verdict.
void TestSelfTestWait::stop_ends_the_wait_with_one_fetch()
{
    const QString aborted_line =
        QStringLiteral("# 1  Short offline       Aborted by host               90%        81         -");
    ScriptedDrive drive;
    drive.answers = {OLD_ENTRIES, HEADING + aborted_line + QLatin1Char('\n') + OLD_ENTRIES.section('\n', 1)};
    drive.stopped_after_sleeps = 2;
    const SelfTestResult result =
        wait_for_selftest_result(selftest_entry_lines(OLD_ENTRIES), 1200s, 10s, drive.steps());

    QCOMPARE(drive.sleeps, 2);
    QCOMPARE(drive.fetches, 2);
    QCOMPARE(result.verdict.msg, QStringLiteral("\u26A0\uFE0F Test aborted (often due to activity)."));
    QCOMPARE(result.verdict.latest_line.value_or(QString()), aborted_line);
}

} // namespace vellora

QTEST_GUILESS_MAIN(vellora::TestSelfTestWait)
#include "tst_selftest_wait.moc"
