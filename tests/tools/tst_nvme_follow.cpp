/*
 * Drives the self-test follower with prepared nvme logs and a simulated clock, so that waits of
 * many minutes pass at once. Each table row gives a script of logs; ScriptedNvme hands them out
 * through the callbacks of steps(), and follows() compares the number of fetches and the closing
 * message with the row. A separate table checks how a device path is cut to its controller.
 */
#include "tools/nvme.h"
#include "tools/nvme_follow.h"

#include <QTest>

using namespace std::chrono_literals;

namespace vellora {

namespace {

const QString STOPPED = QStringLiteral(u"\u23F9 Test stopped.");

// nvme self-test-log -o json with one older entry under a running test, or
// with the entries given.
QString log_json(int operation, int completion, const QString &entries = QString())
{
    // This report stays in the list behind any entry given, so the follower has to tell a new
    // result from one that was there before the test.
    const QString older = QStringLiteral(
        R"({"Self test result":0,"Self test code":2,"Segment number":0,"Valid Diagnostic Information":0,"Power on hours":1200})");
    return QStringLiteral(R"({"Current Device Self-Test Operation":%1,"Current Device Self-Test Completion":%2,)"
                          R"("List of Valid Reports":[%3{"Self test result":15}]})")
        .arg(operation)
        .arg(completion)
        .arg(entries.isEmpty() ? older + ',' : entries + ',' + older + ',');
}

const QString PASSED_ENTRY = QStringLiteral(
    R"({"Self test result":0,"Self test code":1,"Segment number":0,"Valid Diagnostic Information":0,"Power on hours":1201})");

// Answers from a script on a clock that moves only when the follower sleeps.
struct ScriptedNvme {
    QStringList answers; // the last one repeats
    std::chrono::system_clock::time_point clock{std::chrono::hours(24 * 365 * 50)};
    // Counts on past the end of answers: one answer polled three times leaves 3 here.
    int fetches = 0;
    QList<int> progress;

    NvmeFollowSteps steps()
    {
        // The callbacks hold this, so the object must stay in place while they are in use. The
        // fetch index stops at the last answer, so answers must not be empty. The sleep step moves
        // the clock by the pause without waiting.
        return {
            [this] { return answers.at(std::min<qsizetype>(fetches++, answers.size() - 1)); },
            [this](std::chrono::milliseconds pause) { clock += pause; },
            [this] { return clock; },
            [this](int done) { progress << done; },
        };
    }
};

} // namespace

class TestNvmeFollow : public QObject {
    Q_OBJECT

private slots:
    void follows_data();
    void follows();
    void names_the_controller_data();
    void names_the_controller();
};

void TestNvmeFollow::follows_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("edstt"); // -1: none
    QTest::addColumn<int>("fetches");
    QTest::addColumn<QString>("msg");

    const QString baseline = log_json(0, 0);
    const QString passed = QStringLiteral(u"\u2705 Test completed without error.");
    const QString none =
        QStringLiteral(u"\u26A0\uFE0F The self-test made no progress for %1 minutes; check the log later.");
    // Polled every minute.
    QTest::newRow("runs to its end") << QStringList{log_json(1, 10), log_json(1, 60), log_json(0, 0, PASSED_ENTRY)}
                                     << 35 << 3 << passed;
    // edstt 35: 35 × 60 / 100 + 60 = 81 s without change.
    QTest::newRow("stands still") << QStringList{log_json(1, 10)} << 35 << 3 << none.arg(2);
    // edstt 100: 120 s without change, from the change at the second poll.
    QTest::newRow("stands still, long edstt")
        << QStringList{log_json(2, 40), log_json(2, 41), log_json(2, 41)} << 100 << 4 << none.arg(2);
    // Going from 50 to 20 ends the run at the second poll, one minute after the first and before
    // the 81 s limit.
    QTest::newRow("falls back") << QStringList{log_json(1, 50), log_json(1, 20)} << 35 << 2 << none.arg(1);
    // Ten minutes at one poll a minute make eleven fetches, as the first comes at minute 0.
    QTest::newRow("no edstt: ten minutes") << QStringList{log_json(1, 10)} << -1 << 11 << none.arg(10);
    QTest::newRow("stopped")
        << QStringList{log_json(1, 10),
                       log_json(0, 0,
                                QString(PASSED_ENTRY).replace("\"Self test result\":0", "\"Self test result\":1"))}
        << 35 << 2 << STOPPED;
    // The log equals the baseline, so the older report in it must not be given as the result of
    // this test.
    QTest::newRow("ended before the first poll, log unchanged")
        << QStringList{baseline} << 35 << 1
        << QStringLiteral("No completed tests found. The test may still be running or logging is unsupported.");
}

void TestNvmeFollow::follows()
{
    QFETCH(QStringList, answers);
    QFETCH(int, edstt);

    ScriptedNvme drive;
    drive.answers = answers;
    const NvmeSelfTestLog baseline = *read_nvme_selftest_log(log_json(0, 0));
    // 60 s is the poll interval; a negative edstt from the table becomes an empty optional.
    const SelfTestResult result =
        follow_nvme_selftest(baseline, {60s, edstt < 0 ? std::nullopt : std::optional(edstt)}, drive.steps(), STOPPED);

    QTEST(drive.fetches, "fetches");
    QTEST(result.verdict.msg, "msg");
}

void TestNvmeFollow::names_the_controller_data()
{
    QTest::addColumn<QString>("dev");
    QTest::addColumn<QString>("controller");

    QTest::newRow("namespace") << "/dev/nvme0n1"
                               << "/dev/nvme0";
    // Namespace and partition both go, while the two-digit controller number stays whole.
    QTest::newRow("partition") << "/dev/nvme12n3p4"
                               << "/dev/nvme12";
    QTest::newRow("controller") << "/dev/nvme0"
                                << "/dev/nvme0";
    QTest::newRow("no NVMe") << "/dev/sda"
                             << "/dev/sda";
}

void TestNvmeFollow::names_the_controller()
{
    QFETCH(QString, dev);
    QTEST(nvme_controller(dev), "controller");
}

} // namespace vellora

// The macro defines main, so it stands outside the namespace.
QTEST_GUILESS_MAIN(vellora::TestNvmeFollow)
#include "tst_nvme_follow.moc"
