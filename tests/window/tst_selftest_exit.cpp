#include "stand_in_nodes.h"
#include "support/fake_tools.h"
#include "window_access.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

using namespace std::chrono_literals;

namespace vellora {

class TestSelfTestExit : public QObject {
    Q_OBJECT

private slots:
    void closing_ends_the_process_while_a_test_waits();
};

void TestSelfTestExit::closing_ends_the_process_while_a_test_waits()
{
    test::FakeTools tools;
    const test::StandInNodes nodes;
    test::fake_volumes(tools, {{"/dev/sdb1", "/mnt/b", "1111-2222"}});
    tools.script(QStringLiteral("findmnt"), "echo '" + nodes.node(QStringLiteral("sdb")).toUtf8() + "'\n");
    // The drive reports its long test running: the worker would read its
    // progress every 10 s for 20 minutes.
    tools.script(QStringLiteral("smartctl"),
                 "case \"$1\" in\n"
                 "  -t) echo 'Testing has begun.' ;;\n"
                 "  -c) echo 'Self-test execution status:      ( 249)' ;;\n"
                 "  *) echo 'No self-tests have been logged.' ;;\n"
                 "esac\n");

    QProcess driver;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    driver.setProcessEnvironment(env);
    driver.start(QStringLiteral(EXIT_DRIVER), {});
    QVERIFY2(driver.waitForStarted(), qPrintable(driver.errorString()));

    QByteArray out;
    const QDeadlineTimer give_up(60s);
    while (!out.contains("closing") && driver.state() == QProcess::Running && !give_up.hasExpired()) {
        driver.waitForReadyRead(100);
        out += driver.readAllStandardOutput();
    }
    QVERIFY2(out.contains("closing"), out.constData());

    // The worker now sleeps until its next progress poll, 10 s away: a
    // process that waited for it would still be there.
    const bool ended = driver.waitForFinished(8000);
    if (!ended) {
        driver.kill();
        driver.waitForFinished();
    }
    QVERIFY2(ended, "the process outlived its window");
    QCOMPARE(driver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(driver.exitCode(), 0);
    const QByteArray err = driver.readAllStandardError();
    QVERIFY2(!err.contains("vellora:"), err.constData());
    // It really waited: after the log before the start and the start, at
    // most the first progress poll; and the test was not stopped. That poll
    // may still be running, its call recorded before its arguments.
    int calls = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        !tools.args(QStringLiteral("smartctl"), calls = tools.call_count(QStringLiteral("smartctl"))).isEmpty(), 10000);
    QVERIFY2(calls == 2 || calls == 3, qPrintable(QString::number(calls)));
    QCOMPARE(tools.args(QStringLiteral("smartctl"), calls).constFirst(), QString::fromLatin1(calls == 2 ? "-t" : "-c"));
}

} // namespace vellora

QTEST_GUILESS_MAIN(vellora::TestSelfTestExit)
#include "tst_selftest_exit.moc"
