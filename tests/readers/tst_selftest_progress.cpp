#include "readers/selftest_progress.h"

#include "support/fake_tools.h"

#include <QTest>

using namespace vellora;

namespace {

const QString BANNER =
    QStringLiteral("smartctl 7.3 2022-02-28 r5338 [x86_64-linux-6.1.0-18-amd64] (local build)\n"
                   "Copyright (C) 2002-22, Bruce Allen, Christian Franke, www.smartmontools.org\n\n");

// The status lines of smartctl -c while a test runs, as smartctl 7.3 prints them.
QString running(int status, int percent)
{
    return BANNER
        + QStringLiteral("Self-test execution status:      ( %1)\tSelf-test routine in progress...\n"
                         "\t\t\t\t\t%2% of test remaining.\n"
                         "Total time to complete Offline \n")
              .arg(status)
              .arg(percent);
}

QString fixture_text(const char *name)
{
    return QString::fromUtf8(test::fixture(QStringLiteral("smartctl/") + QLatin1String(name)));
}

} // namespace

class TestSelfTestProgress : public QObject {
    Q_OBJECT

private slots:
    void reads_execution_status_data();
    void reads_execution_status();
    void reads_start_answer_data();
    void reads_start_answer();
};

void TestSelfTestProgress::reads_execution_status_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status"); // -1: no status line
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("remaining"); // -1: none

    QTest::newRow("90% remaining") << running(249, 90) << 249 << true << 90;
    QTest::newRow("10% remaining") << running(241, 10) << 241 << true << 10;
    QTest::newRow("CR LF") << running(245, 50).replace(QLatin1Char('\n'), QLatin1String("\r\n")) << 245 << true << 50;
    QTest::newRow("running without percent")
        << BANNER + QStringLiteral("Self-test execution status:      ( 249)\tSelf-test routine in progress...\n") << 249
        << true << -1;
    QTest::newRow("real idle drive") << fixture_text("capabilities-idle.txt") << 0 << false << -1;
    QTest::newRow("real drive, aborted by host")
        << fixture_text("capabilities-aborted-by-host.txt") << 16 << false << -1;
    QTest::newRow("no status line") << fixture_text("report-nvme.txt") << -1 << false << -1;
    QTest::newRow("runner text") << QStringLiteral("\u26A0 No sudo password set.") << -1 << false << -1;
    QTest::newRow("huge line") << QString(2'000'000, QLatin1Char('(')) << -1 << false << -1;
}

void TestSelfTestProgress::reads_execution_status()
{
    QFETCH(QString, text);
    QFETCH(int, status);
    QFETCH(bool, running);
    QFETCH(int, remaining);

    const std::optional<SelfTestExecution> execution = read_selftest_execution(text);
    QCOMPARE(execution.has_value(), status >= 0);
    if (!execution)
        return;
    QCOMPARE(execution->status, status);
    QCOMPARE(execution->running(), running);
    QCOMPARE(execution->remaining_percent.value_or(-1), remaining);
}

void TestSelfTestProgress::reads_start_answer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("nvme");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("minutes"); // -1: none
    QTest::addColumn<QString>("reason");

    const int started = int(SelfTestStart::started);
    const int attach = int(SelfTestStart::already_running);
    const int refused = int(SelfTestStart::not_started);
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
    QTest::newRow("ATA started") << begun << false << started << 478 << QString();
    QTest::newRow("NVMe started, 7.4") << QStringLiteral(
        "smartctl 7.4 2023-08-01 r5530 [x86_64-linux-6.5.0] (local build)\n"
        "Copyright (C) 2002-23, Bruce Allen, Christian Franke, www.smartmontools.org\n\n"
        "=== START OF SELF-TEST SECTION ===\nSelf-test has begun\n"
        "Use smartctl -X to abort test\n")
                                       << true << started << -1 << QString();
    QTest::newRow("already running") << BANNER
            + QStringLiteral("=== START OF OFFLINE IMMEDIATE AND SELF-TEST SECTION ===\n"
                             "Can't start self-test without aborting current test (90% remaining),\n"
                             "add '-t force' option to override, or run 'smartctl -X' to abort test.\n")
                                     << false << attach << -1 << QString();
    QTest::newRow("no password") << QStringLiteral("\u26A0 No sudo password set.") << false << refused << -1
                                 << QStringLiteral("\u26A0 No sudo password set.");
    QTest::newRow("sudo refuses") << QStringLiteral("Sorry, try again.\nsudo: 1 incorrect password attempt") << false
                                  << refused << -1 << QStringLiteral("Sorry, try again.");
    QTest::newRow("no such device") << BANNER
            + QStringLiteral("Smartctl open device: /dev/sdz failed: No such device\n")
                                    << false << refused << -1
                                    << QStringLiteral("Smartctl open device: /dev/sdz failed: No such device");
    QTest::newRow("no SMART") << BANNER
            + QStringLiteral("\n  SMART support is: Unavailable - device lacks SMART capability.\n")
                              << false << refused << -1
                              << QStringLiteral("SMART support is: Unavailable - device lacks SMART capability.");
    QTest::newRow("NVMe on 7.3") << BANNER
            + QStringLiteral("=== START OF SELF-TEST SECTION ===\nNVMe Self-test not supported\n")
                                 << true << refused << -1
                                 << QStringLiteral("NVMe self-tests need smartctl 7.4 or newer.");
    QTest::newRow("NVMe, no banner") << QStringLiteral("\u26A0 No sudo password set.") << true << refused << -1
                                     << QStringLiteral("\u26A0 No sudo password set.");
    QTest::newRow("nothing") << QString() << false << refused << -1 << QString();
}

void TestSelfTestProgress::reads_start_answer()
{
    QFETCH(QString, answer);
    QFETCH(bool, nvme);

    QTEST(int(read_selftest_start(answer)), "start");
    QTEST(selftest_wait_minutes(answer).value_or(-1), "minutes");
    if (read_selftest_start(answer) == SelfTestStart::not_started)
        QTEST(selftest_refusal_reason(answer, nvme), "reason");
}

QTEST_APPLESS_MAIN(TestSelfTestProgress)
#include "tst_selftest_progress.moc"
