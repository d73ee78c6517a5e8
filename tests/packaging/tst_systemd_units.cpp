// The daily check's systemd units, as systemd reads them.
#include "packaging_support.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace vellora::test;

namespace {

// PACKAGING_DIR has to be a macro that expands to a string literal: it is joined to the file name
// by the compiler, inside QStringLiteral.
const QString SERVICE = QStringLiteral(PACKAGING_DIR "/vellora-check.service");
const QString TIMER = QStringLiteral(PACKAGING_DIR "/vellora-check.timer");

// The KEY=VALUE lines of a unit file, comments left out.
QStringList settings_of(const QString &path)
{
    QFile file(path);
    // A unit that cannot be opened gives an empty list, so a lookup of a required setting then
    // fails with that setting as its message.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Section headings such as [Service] drop out because they hold no '='. The '#' is looked
        // for before trimming, so it has to stand in the first column.
        if (line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char('#')))
            lines << line.trimmed();
    }
    return lines;
}

} // namespace

class TestSystemdUnits : public QObject {
    Q_OBJECT

private slots:
    void units_verify()
    {
        const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
        // QSKIP leaves the function at once, so the test counts as skipped, not failed, on
        // machines without systemd.
        if (analyze.isEmpty())
            QSKIP("systemd-analyze is not installed: the units are not verified");
        // Documentation=man:vellora(1) must resolve: the page as it is installed.
        QTemporaryDir man;
        // man looks for section 1 pages in a man1 folder below each MANPATH entry, and QFile::copy
        // does not create folders, so this comes first.
        QVERIFY(QDir(man.path()).mkpath(QStringLiteral("man1")));
        QVERIFY(
            QFile::copy(QStringLiteral(PACKAGING_DIR "/vellora.1"), man.filePath(QStringLiteral("man1/vellora.1"))));
        // Must be set before the tool is started, as a child process gets its environment at its
        // start. It replaces any earlier MANPATH of this process.
        qputenv("MANPATH", man.path().toLocal8Bit());
        const ToolRun run = run_tool(analyze, {QStringLiteral("verify"), SERVICE, TIMER});
        // The tool can print warnings and still exit with 0, so its error output has to be empty
        // as well.
        QVERIFY2(run.exit_code == 0 && run.err.isEmpty(), (run.out + run.err).constData());
    }

    void service_settings_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("one run per start") << "Type=oneshot";
        QTest::newRow("history under /var/lib/vellora") << "StateDirectory=vellora";
        QTest::newRow("read-only system") << "ProtectSystem=strict";
        // The '-' after the equals sign tells systemd to ignore the path when it does not exist,
        // so the unit also starts where node exporter is not installed.
        QTest::newRow("the textfile folder writable") << "ReadWritePaths=-/var/lib/prometheus/node-exporter";
        QTest::newRow("no homes") << "ProtectHome=yes";
        QTest::newRow("no network") << "PrivateNetwork=yes";
        QTest::newRow("no new privileges") << "NoNewPrivileges=yes";
        QTest::newRow("local sockets only") << "RestrictAddressFamilies=AF_UNIX";
        QTest::newRow("raw drive access only") << "CapabilityBoundingSet=CAP_SYS_RAWIO CAP_SYS_ADMIN";
    }

    void service_settings()
    {
        QFETCH(QString, setting);
        // The whole line has to match, so the order of values counts: the two capabilities swapped
        // would fail.
        QVERIFY2(settings_of(SERVICE).contains(setting), qPrintable(setting));
    }

    void service_sees_the_drives()
    {
        // PrivateDevices=yes would give the service a /dev without the physical drives. The line
        // is refused with any value, even "no".
        for (const QString &line : settings_of(SERVICE))
            QVERIFY2(!line.startsWith(QLatin1String("PrivateDevices=")), qPrintable(line));
    }

    void service_writes_metrics_only_for_node_exporter()
    {
        const QStringList settings = settings_of(SERVICE);
        const auto exec = std::find_if(settings.begin(), settings.end(), [](const QString &line) {
            return line.startsWith(QLatin1String("ExecStart="));
        });
        QVERIFY(exec != settings.end());
        // The command is compared as a whole. The shell picks the form with --prometheus only if
        // the folder exists, and exec puts vellora in the shell's place.
        QCOMPARE(
            *exec,
            QStringLiteral("ExecStart=/bin/sh -c 'if [ -d /var/lib/prometheus/node-exporter ]; then exec vellora "
                           "--check --prometheus /var/lib/prometheus/node-exporter/vellora.prom; else exec vellora "
                           "--check; fi'"));
    }

    void timer_settings_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("daily") << "OnCalendar=daily";
        QTest::newRow("catches up a missed day") << "Persistent=true";
        QTest::newRow("spread over an hour") << "RandomizedDelaySec=1h";
        QTest::newRow("enabled with the timers") << "WantedBy=timers.target";
    }

    void timer_settings()
    {
        QFETCH(QString, setting);
        QVERIFY2(settings_of(TIMER).contains(setting), qPrintable(setting));
    }
};

QTEST_GUILESS_MAIN(TestSystemdUnits)
#include "tst_systemd_units.moc"
