/*
 * Follows a self-test on a scripted drive and checks when the drive was polled, which progress was
 * reported and which verdict came out. Each row of follows_data() fills a ScriptedDrive, whose
 * steps() hands follow_selftest() the callbacks for status, log, sleep, clock, stop and progress.
 * Sleeping only moves the drive's own clock, so hours of following take no real time and the poll
 * times are exact. A second table checks the time limit on its own.
 */
#include "tools/selftest_follow.h"

#include <QTest>

// Lets Qt Test store the type in a data column; it has to stand outside the namespace and before
// the first addColumn or QFETCH of the type.
Q_DECLARE_METATYPE(vellora::SelfTestFollowTiming)

using namespace std::chrono_literals;

namespace vellora {

namespace {

const QString HEADING =
    QStringLiteral("Num  Test_Description    Status                  Remaining  LifeTime(hours)  LBA_of_first_error\n");
const QString OLD_LINE =
    QStringLiteral("# 1  Extended offline    Completed without error       00%        80         -");
// Differs from OLD_LINE only in the hours, 89 against 80. Both report success, so taking the old
// entry for the new result would otherwise go unnoticed.
const QString NEW_LINE =
    QStringLiteral("# 1  Extended offline    Completed without error       00%        89         -");
const QString ABORTED_LINE =
    QStringLiteral("# 1  Extended offline    Aborted by host               50%        89         -");
const QString PASSED = QStringLiteral("\u2705 Test completed without error.");
const QString ABORTED = QStringLiteral("\u26A0\uFE0F Test aborted (often due to activity).");
const QString NO_NEW_RESULT =
    QStringLiteral("No completed tests found. The test may still be running or logging is unsupported.");

// Builds a -c answer with matching code and percentage: running(90) gives "( 249)" and "90% of
// test remaining". The division drops the remainder, so use multiples of ten.
QString running(int percent)
{
    return QStringLiteral("Self-test execution status:      ( %1)\tSelf-test routine in progress...\n"
                          "\t\t\t\t\t%2% of test remaining.\n")
        .arg(240 + percent / 10)
        .arg(percent);
}

const QString IDLE =
    QStringLiteral("Self-test execution status:      (   0)\tThe previous self-test routine completed\n");
const QString STOPPED =
    QStringLiteral("Self-test execution status:      (  16)\tThe self-test routine was aborted by\n");

// A drive answering -c from a script, one answer per poll, on a clock that
// moves only when the follow sleeps.
struct ScriptedDrive {
    QStringList executions; // the last one repeats
    QString log;
    int stop_after_polls = -1; // the user stops once this many -c answers were read
    std::chrono::system_clock::time_point clock{std::chrono::hours(24 * 365 * 50)};
    // Initialised from clock, so it must stay declared after it.
    std::chrono::system_clock::time_point started = clock;
    QList<int> poll_seconds; // when each -c came, from the start
    QList<int> progress;     // each reported percent left, -1 for none
    int log_fetches = 0;

    // The callbacks keep a pointer to this object, so it must stay in place for as long as they
    // are used. Their order must match the fields of SelfTestFollowSteps.
    SelfTestFollowSteps steps()
    {
        return {
            [this] {
                // The time is recorded before the answer is picked, so size() - 1 is the index of
                // the current poll. With two answers the third poll takes min(2, 1) = 1, the last
                // one. An empty list would give index -1.
                poll_seconds << int(std::chrono::duration_cast<std::chrono::seconds>(clock - started).count());
                return executions.at(std::min<qsizetype>(poll_seconds.size() - 1, executions.size() - 1));
            },
            [this] {
                ++log_fetches;
                return log;
            },
            [this](std::chrono::milliseconds pause) { clock += pause; },
            [this] { return clock; },
            [this] { return stop_after_polls >= 0 && poll_seconds.size() >= stop_after_polls; },
            [this](std::optional<int> percent) { progress << percent.value_or(-1); },
        };
    }
};

// In order: the basic limit, the poll interval, the slower interval, when it takes over, and the
// drive's estimate in minutes.
const SelfTestFollowTiming SHORT{90s, 10s, 60s, 5min, 2};
const SelfTestFollowTiming LONG{1200s, 10s, 60s, 5min, 478};

} // namespace

class TestSelfTestFollow : public QObject {
    Q_OBJECT

private slots:
    void follows_data();
    void follows();
    void follow_limit_data();
    void follow_limit();
};

void TestSelfTestFollow::follows_data()
{
    QTest::addColumn<SelfTestFollowTiming>("timing");
    QTest::addColumn<QStringList>("executions");
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("stop_after_polls");
    QTest::addColumn<QList<int>>("poll_seconds");
    QTest::addColumn<QList<int>>("progress");
    QTest::addColumn<QString>("msg"); // empty: not followed

    const QString passed = HEADING + NEW_LINE + '\n' + OLD_LINE + '\n';
    // Four polls but three progress reports: the idle answer ends the follow and is not reported.
    QTest::newRow("90, 50, 10, idle") << SHORT << QStringList{running(90), running(50), running(10), IDLE} << passed
                                      << -1 << QList<int>{0, 10, 20, 30} << QList<int>{90, 50, 10} << PASSED;
    // Without a status in the first answer there is nothing to follow: no result, and the log is
    // not fetched.
    QTest::newRow("no status in -c") << SHORT << QStringList{QStringLiteral("SMART capabilities: (0x0003)")} << passed
                                     << -1 << QList<int>{0} << QList<int>{} << QString();
    // Once the test was seen running, an answer without a status does not end the follow; the last
    // known 90 is reported again.
    QTest::newRow("answer without status mid-way")
        << SHORT << QStringList{running(90), QStringLiteral("Root task timed out."), running(50), IDLE} << passed << -1
        << QList<int>{0, 10, 20, 30} << QList<int>{90, 90, 50} << PASSED;
    QTest::newRow("running without percent")
        << SHORT << QStringList{QStringLiteral("Self-test execution status:      ( 249)\tSelf-test routine\n"), IDLE}
        << passed << -1 << QList<int>{0, 10} << QList<int>{-1} << PASSED;
    // The stop takes effect after the second answer, so STOPPED is not read and the verdict comes
    // from the log.
    QTest::newRow("stopped by the user") << SHORT << QStringList{running(90), running(80), STOPPED}
                                         << HEADING + ABORTED_LINE + '\n'
                                         << 2 << QList<int>{0, 10} << QList<int>{90, 80} << ABORTED;
    // Past 5 minutes the polls slow down; the short limit is 90 s, but the
    // drive's estimate of 2 minutes gives 9.
    QList<int> slow_polls;
    for (int s = 0; s < 300; s += 10)
        slow_polls << s;
    // The limit is (2 * 2 + 5) * 60 = 540 seconds, and a last poll falls exactly on it: 30 fast
    // polls and 5 slow ones.
    for (int s = 300; s <= 540; s += 60)
        slow_polls << s;
    QTest::newRow("stuck at 90% until the deadline")
        << SHORT << QStringList{running(90)} << HEADING + OLD_LINE + '\n'
        << -1 << slow_polls << QList<int>(slow_polls.size(), 90) << NO_NEW_RESULT;
    // A long test of a big disk runs for hours, well past the 20 minutes.
    QStringList hours(200, running(50));
    hours << IDLE;
    QList<int> hour_polls;
    for (int s = 0; s < 300; s += 10)
        hour_polls << s;
    // Bounded by the number of answers, 200 running and one idle. After 30 fast polls come 171
    // slow ones, the last at 300 + 170 * 60 = 10500 seconds, far below the limit of 57660.
    for (int s = 300; hour_polls.size() < 201; s += 60)
        hour_polls << s;
    QTest::newRow("long test for hours") << LONG << hours << passed << -1 << hour_polls << QList<int>(200, 50)
                                         << PASSED;
}

void TestSelfTestFollow::follows()
{
    QFETCH(SelfTestFollowTiming, timing);
    QFETCH(QString, msg);

    ScriptedDrive drive;
    QFETCH(QStringList, executions);
    drive.executions = executions;
    QFETCH(QString, log);
    drive.log = log;
    QFETCH(int, stop_after_polls);
    drive.stop_after_polls = stop_after_polls;

    // OLD_LINE is passed as already known, so it must not count as the result of this test.
    const std::optional<SelfTestResult> result = follow_selftest({OLD_LINE}, timing, drive.steps());

    QTEST(drive.poll_seconds, "poll_seconds");
    QTEST(drive.progress, "progress");
    QCOMPARE(result.has_value(), !msg.isEmpty());
    // The log is read once, after the polling, and not at all if the test was not followed.
    QCOMPARE(drive.log_fetches, msg.isEmpty() ? 0 : 1);
    if (result) {
        QCOMPARE(result->verdict.msg, msg);
        QCOMPARE(result->log, log);
    }
}

// The limit is twice the estimate plus five minutes, but not less than the basic limit: one minute
// gives 420 seconds, so the 1200 stay.
void TestSelfTestFollow::follow_limit_data()
{
    QTest::addColumn<int>("limit_s");
    QTest::addColumn<int>("estimate"); // -1: none
    QTest::addColumn<int>("expected_s");

    QTest::newRow("short, no estimate") << 90 << -1 << 90;
    QTest::newRow("short, 2 minutes") << 90 << 2 << 540;
    QTest::newRow("long, 1 minute") << 1200 << 1 << 1200;
    QTest::newRow("long, 478 minutes") << 1200 << 478 << (2 * 478 + 5) * 60;
}

void TestSelfTestFollow::follow_limit()
{
    QFETCH(int, limit_s);
    QFETCH(int, estimate);
    QFETCH(int, expected_s);
    // The column holds plain numbers, so -1 is turned into a missing estimate here.
    const std::optional<int> minutes = estimate < 0 ? std::nullopt : std::optional<int>(estimate);
    QCOMPARE(selftest_follow_limit(std::chrono::seconds(limit_s), minutes),
             std::chrono::milliseconds(expected_s * 1000));
}

} // namespace vellora

// No application object is needed, since the callbacks replace real waiting and no event loop
// runs.
QTEST_APPLESS_MAIN(vellora::TestSelfTestFollow)
#include "tst_selftest_follow.moc"
