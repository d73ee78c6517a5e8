#include "stand_in_nodes.h"
#include "support/fake_tools.h"
#include "window_access.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTest>

#include <csignal>

using namespace std::chrono_literals;

namespace vellora {

namespace {

// As many as the driver selects.
constexpr int VOLUMES = 10;

// The report hangs; a test starts and then shows no result for a long while.
const QByteArray SMARTCTL_SCRIPT = "case \"$1\" in\n"
                                   "  -i) : > \"$FAKE_DIR/report-waits.$$\"; exec sleep 120 ;;\n"
                                   "  -t) : > \"$FAKE_DIR/test-begun.$$\"; echo 'Testing has begun.' ;;\n"
                                   "  *) echo 'No self-tests have been logged.' ;;\n"
                                   "esac\n";

} // namespace

class TestBusyExit : public QObject {
    Q_OBJECT

private slots:
    void closing_ends_the_process_while_workers_wait();
};

void TestBusyExit::closing_ends_the_process_while_workers_wait()
{
    test::FakeTools tools;
    const test::StandInNodes nodes;
    QList<test::FakeVolume> volumes;
    for (int n = 0; n < VOLUMES; ++n) {
        nodes.node(QStringLiteral("fake%1").arg(n));
        volumes.append({QStringLiteral("/dev/fake%1").arg(n), QStringLiteral("/mnt/v%1").arg(n), {}});
    }
    test::fake_volumes(tools, volumes);
    // /mnt/vN is mounted from the whole disk fakeN among the nodes.
    tools.script(QStringLiteral("findmnt"),
                 "for t; do :; done\necho \"" + nodes.dir().toUtf8() + "/fake${t#/mnt/v}\"\n");
    tools.script(QStringLiteral("smartctl"), SMARTCTL_SCRIPT);

    QProcess driver;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    driver.setProcessEnvironment(env);
    driver.start(QStringLiteral(BUSY_EXIT_DRIVER), {});
    QVERIFY2(driver.waitForStarted(), qPrintable(driver.errorString()));

    QByteArray out;
    const QDeadlineTimer give_up(90s);
    while (!out.contains("closing") && driver.state() == QProcess::Running && !give_up.hasExpired()) {
        driver.waitForReadyRead(100);
        out += driver.readAllStandardOutput();
    }

    // The hung reports are this test's own fakes: end them whatever happens.
    const auto end_hung_reports = [&tools] {
        for (const QString &marker : QDir(tools.dir()).entryList({QStringLiteral("report-waits.*")}, QDir::Files)) {
            const pid_t pid = marker.section(QLatin1Char('.'), 1).toInt();
            if (pid > 0)
                ::kill(pid, SIGKILL);
        }
    };
    const bool closing = out.contains("closing");
    // Every worker is now waiting: the reports on smartctl, two tests on their first poll 10 s away.
    const bool ended = closing && driver.waitForFinished(8000);
    if (!ended) {
        driver.kill();
        driver.waitForFinished();
    }
    end_hung_reports();
    QVERIFY2(closing, out.constData());
    QVERIFY2(ended, "the process outlived its window");
    QCOMPARE(driver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(driver.exitCode(), 0);
    const QByteArray err = driver.readAllStandardError();
    QVERIFY2(!err.toLower().contains("vellora") && !err.contains("Sanitizer") && !err.contains("runtime error"),
             err.constData());
}

} // namespace vellora

QTEST_GUILESS_MAIN(vellora::TestBusyExit)
#include "tst_busy_exit.moc"
