/*
 * Checks the reading of nvme's self-test answers: whether a controller offers the test, whether a
 * start or stop was accepted, and what the log says. The log tests follow the path of the data:
 * JSON text becomes an NvmeSelfTestLog, which then gives a verdict or a text in words. An answer
 * that cannot be read is told apart from one that says "no" or holds no entries. The verdicts are
 * tested on logs built by hand, so each result code can be tried without a fixture of its own.
 */
#include "readers/nvme_selftest.h"

#include "support/fake_tools.h"

#include <QTest>

using namespace vellora;

namespace {

QString nvme_fixture(const char *name)
{
    return QString::fromUtf8(test::fixture(QStringLiteral("nvme/") + QLatin1String(name)));
}

// The wording for a stopped test is handed in by the caller; the verdict for result 1 has to give
// it back unchanged.
const QString STOPPED = QStringLiteral(u"\u23F9 Test stopped.");

// A log whose newest entry has the given result.
NvmeSelfTestLog log_with(int result, std::optional<int> segment = std::nullopt)
{
    NvmeSelfTestEntry entry;
    entry.result = result;
    // Code 1 is the short test: gives_verdicts() expects the latest line to start with "Short
    // test".
    entry.code = 1;
    entry.segment = segment;
    entry.power_on_hours = 1201;
    return {0, 0, {entry}};
}

} // namespace

class TestNvmeSelfTest : public QObject {
    Q_OBJECT

private slots:
    void reads_support_data();
    void reads_support();
    void reads_start_and_stop_data();
    void reads_start_and_stop();
    void reads_log();
    void gives_verdicts_data();
    void gives_verdicts();
    void says_the_log_in_words();
};

void TestNvmeSelfTest::reads_support_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("supported");
    QTest::addColumn<int>("minutes"); // -1: none

    QTest::newRow("self-test offered") << nvme_fixture("id-ctrl-selftest.json") << true << true << 35;
    // A controller without the self-test is still a readable answer: read is true and supported is
    // false, unlike the two rows below, where nothing could be read.
    QTest::newRow("no self-test") << nvme_fixture("id-ctrl-no-selftest.json") << true << false << -1;
    QTest::newRow("runner text") << QStringLiteral("\u26A0 No sudo password set.") << false << false << -1;
    QTest::newRow("not a controller") << QStringLiteral("identify controller: Inappropriate ioctl for device") << false
                                      << false << -1;
}

void TestNvmeSelfTest::reads_support()
{
    QFETCH(QString, answer);
    QFETCH(bool, read);

    const std::optional<NvmeSelfTestSupport> support = read_nvme_selftest_support(answer);
    QCOMPARE(support.has_value(), read);
    // With no answer read there is nothing to compare, and the support must not be dereferenced;
    // the row's other columns are only fillers.
    if (!support)
        return;
    QTEST(support->supported, "supported");
    QTEST(support->extended_minutes.value_or(-1), "minutes");
}

void TestNvmeSelfTest::reads_start_and_stop_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("rc");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("stopped");

    // The enum values are stored as ints to fit the "start" column; the test casts the result in
    // the same way.
    const int started = int(NvmeSelfTestStart::started);
    const int attach = int(NvmeSelfTestStart::already_running);
    const int refused = int(NvmeSelfTestStart::not_started);
    QTest::newRow("short started") << nvme_fixture("start-short.txt") << 0 << started << false;
    QTest::newRow("extended started") << nvme_fixture("start-extended.txt") << 0 << started << false;
    // Exit status 1 alone does not mean refusal: the text about a test in progress turns it into
    // already_running.
    QTest::newRow("already running") << nvme_fixture("start-in-progress.txt") << 1 << attach << false;
    // The same text as in the first row, but with exit status 1 it does not count as started: text
    // and status have to agree.
    QTest::newRow("started line with exit status 1") << nvme_fixture("start-short.txt") << 1 << refused << false;
    QTest::newRow("other refusal") << QStringLiteral("NVMe status: Invalid Command Opcode(0x1)") << 1 << refused
                                   << false;
    // Each answer goes through both readers, so this row also checks that an accepted stop is not
    // taken for a start.
    QTest::newRow("stopped") << nvme_fixture("stop.txt") << 0 << refused << true;
    // The first line announces the abort although it failed, so that line alone must not count as
    // accepted.
    QTest::newRow("stop refused") << QStringLiteral("Aborting device self-test operation\nNVMe status: Invalid Field")
                                  << 1 << refused << false;
}

void TestNvmeSelfTest::reads_start_and_stop()
{
    QFETCH(QString, answer);
    QFETCH(int, rc);

    QTEST(int(read_nvme_selftest_start(answer, rc)), "start");
    QTEST(nvme_selftest_stop_accepted(answer, rc), "stopped");
}

void TestNvmeSelfTest::reads_log()
{
    const std::optional<NvmeSelfTestLog> running = read_nvme_selftest_log(nvme_fixture("selftest-log-short-16.json"));
    // Must hold before running is dereferenced; QVERIFY leaves the test if the log could not be
    // read.
    QVERIFY(running);
    QVERIFY(running->running());
    QCOMPARE(running->operation, 1);
    QCOMPARE(running->completion, 16);
    QCOMPARE(running->entries.size(), 1); // the unused entries are left out

    const std::optional<NvmeSelfTestLog> empty = read_nvme_selftest_log(nvme_fixture("selftest-log-empty.json"));
    // An empty log is a log that was read, with no entries. Text that is no log gives no value at
    // all, as the last check of this test shows.
    QVERIFY(empty);
    QVERIFY(!empty->running());
    QVERIFY(empty->entries.isEmpty());
    QCOMPARE(nvme_selftest_verdict(*empty, STOPPED).msg,
             QStringLiteral("No completed tests found. The test may still be running or logging is unsupported."));

    QVERIFY(!read_nvme_selftest_log(QStringLiteral("Root task timed out.")));
}

void TestNvmeSelfTest::gives_verdicts_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("msg");

    QTest::newRow("0 passed") << 0 << "success" << QStringLiteral(u"\u2705 Test completed without error.");
    QTest::newRow("1 stopped") << 1 << "info" << STOPPED;
    // %1 takes the reason, so the rows for results 2, 3, 4, 8 and 9 differ in that part alone.
    const QString interrupted = QStringLiteral(u"\u26A0\uFE0F Test interrupted (%1).");
    QTest::newRow("2 reset") << 2 << "caution" << interrupted.arg(QStringLiteral("controller reset"));
    QTest::newRow("3 namespace") << 3 << "caution" << interrupted.arg(QStringLiteral("namespace removed"));
    QTest::newRow("4 format") << 4 << "caution" << interrupted.arg(QStringLiteral("format command"));
    QTest::newRow("8 unknown") << 8 << "caution" << interrupted.arg(QStringLiteral("unknown reason"));
    QTest::newRow("9 sanitize") << 9 << "caution" << interrupted.arg(QStringLiteral("sanitize operation"));
    QTest::newRow("5 fatal") << 5 << "fail" << QStringLiteral(u"\u274C Test completed with error.");
    // The test gives every entry segment 3, yet only result 7 may name it: for 5 and 6 the message
    // has to stay without a segment.
    QTest::newRow("6 unknown segment") << 6 << "fail" << QStringLiteral(u"\u274C Test completed with error.");
    QTest::newRow("7 segment") << 7 << "fail" << QStringLiteral(u"\u274C Test completed with error \u2013 segment 3.");
}

void TestNvmeSelfTest::gives_verdicts()
{
    QFETCH(int, result);

    // The segment is set for passed and interrupted results as well, which checks that it does not
    // get into their messages.
    const SelfTestVerdict verdict = nvme_selftest_verdict(log_with(result, 3), STOPPED);
    QTEST(verdict.tag, "tag");
    QTEST(verdict.msg, "msg");
    // If there is no latest line, value_or gives an empty string, and the check fails in the
    // normal way instead of reading an empty optional.
    QVERIFY(verdict.latest_line.value_or(QString()).startsWith(QStringLiteral(u"Short test \u2013 ")));
}

void TestNvmeSelfTest::says_the_log_in_words()
{
    const std::optional<NvmeSelfTestLog> log = read_nvme_selftest_log(nvme_fixture("selftest-log-mixed.json"));
    QVERIFY(log);
    // One line per entry, each closed by a newline, the last one too. The failing LBA is named
    // only for the failed test, and the reason in brackets only for the interrupted one.
    QCOMPARE(
        nvme_selftest_log_text(*log),
        QStringLiteral(u"Extended test \u2013 Failed in segment 3 \u2013 at 1201 power-on hours, failing LBA 123456\n"
                       u"Short test \u2013 Interrupted (controller reset) \u2013 at 1201 power-on hours\n"
                       u"Extended test \u2013 Completed without error \u2013 at 1200 power-on hours\n"));
}

QTEST_APPLESS_MAIN(TestNvmeSelfTest)
#include "tst_nvme_selftest.moc"
