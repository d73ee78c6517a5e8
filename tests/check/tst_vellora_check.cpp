// `vellora --check` as a script or a monitor runs it: the real binary, with
// the fake tools first on PATH, without a display.
#include "support/fake_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using vellora::test::FakeTools;
using vellora::test::fixture;

namespace {

// lsblk: the drive listing for -J, a one-line table for a drive's -o.
const QByteArray LSBLK_SCRIPT = R"(for dev; do :; done
case "$1" in
-J) cat "$FAKE_DIR/lsblk.json" ;;
-o) printf 'NAME MODEL SERIAL VENDOR SIZE\n%s\n' "${dev#/dev/}" ;;
esac
)";

// smartctl: the answer and exit status kept for the drive it is asked about.
const QByteArray SMARTCTL_SCRIPT = R"(for dev; do :; done
name=${dev#/dev/}
[ -f "$FAKE_DIR/wait-$name" ] && while [ ! -f "$FAKE_DIR/go" ]; do sleep 0.05; done
cat "$FAKE_DIR/smartctl-$name.out"
rc=$(cat "$FAKE_DIR/smartctl-$name.rc" 2>/dev/null || echo 0)
exit "$rc"
)";

// What smartctl prints for a drive it cannot open (smartctl 7.3).
const QByteArray OPEN_FAILED = "smartctl 7.3 2022-02-28 r5338 [x86_64-linux-6.1.0-13-amd64] (local build)\n"
                               "Copyright (C) 2002-22, Bruce Allen, Christian Franke, www.smartmontools.org\n\n"
                               "Smartctl open device: /dev/sde failed: No such device\n";

// One drive as the fake smartctl plays it: the name without "/dev/", the text to print and the
// exit status to end with.
struct FixtureDrive {
    QString name;
    QByteArray answer;
    // smartctl's exit status is a set of bits: 2 says the device could not be opened, 8 that the
    // drive reports itself as failing. The 3 of the sleeping drive is the value the check asks for
    // with "-n standby,3".
    int status;
};

// The drives of lsblk-drives.json, one of each kind: good (SAS), watch (past
// design life), replace (failed verdict), asleep, unreadable, NVMe with a
// critical warning; the virtual vda is listed and never read.
QList<FixtureDrive> fixture_drives()
{
    return {
        {"sda", fixture("smartctl/report-sas.txt"), 0},
        {"sdb", fixture("smartctl/report-ata-hdd-when-failed-column-passed.txt"), 0},
        {"sdc", fixture("smartctl/report-ata-hdd-when-failed-column-failed.txt"), 8},
        {"sdd", fixture("check/standby.txt"), 3},
        {"sde", OPEN_FAILED, 2},
        {"nvme0n1", fixture("smartctl/report-nvme-warning-spare-and-read-only.txt"), 0},
    };
}

// Installs both scripts and the files they read. The fake smartctl takes its last argument, strips
// "/dev/" and prints the file of that name, so /dev/sdb is answered from smartctl-sdb.out. The
// lsblk listing is the full one even when fewer drives are given here.
void use_drives(FakeTools &tools, const QList<FixtureDrive> &drives)
{
    tools.script(QStringLiteral("lsblk"), LSBLK_SCRIPT);
    tools.script(QStringLiteral("smartctl"), SMARTCTL_SCRIPT);
    tools.write_file(QStringLiteral("lsblk.json"), fixture("check/lsblk-drives.json"));
    for (const FixtureDrive &drive : drives) {
        tools.write_file(QStringLiteral("smartctl-%1.out").arg(drive.name), drive.answer);
        // The script ends with the number in this file, or with 0 when the file is missing.
        tools.write_file(QStringLiteral("smartctl-%1.rc").arg(drive.name), QByteArray::number(drive.status));
    }
}

// What one run left behind. The status stays -1 unless the program ended normally, so a crash or a
// timeout matches no expected status.
struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// The environment of a run: no display of any kind.
QProcessEnvironment without_display()
{
    // Starts from the test's own environment, so that PATH and the other settings reach the
    // program.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // A platform chosen for the test run, such as offscreen, would hide that the program needs a
    // display.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

// Runs `vellora --check args`, or, with a wrapper, `wrapper wrapper_args vellora --check args`.
Run run_vellora(const QStringList &args, const QString &wrapper = {}, const QStringList &wrapper_args = {})
{
    const QStringList check = QStringList{QStringLiteral("--check")} + args;
    QProcess process;
    process.setProcessEnvironment(without_display());
    if (wrapper.isEmpty())
        process.start(QStringLiteral(VELLORA_BINARY), check);
    else
        process.start(wrapper, wrapper_args + QStringList{QStringLiteral(VELLORA_BINARY)} + check);
    Run run;
    // A program that could not be started ends up here too. After a timeout it is killed and
    // waited for, so that no process outlives the test, and the untouched Run with status -1 is
    // returned.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // After a crash the exit code has no meaning, so it is not passed on.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The check's time, which differs from run to run, as a placeholder.
QByteArray without_time(QByteArray text)
{
    static const QRegularExpression checked_at(QStringLiteral("\"checked_at\": \"[^\"]*\""));
    // The multiline option lets ^ and $ match at each line; without it the pattern would have to
    // cover the whole text.
    static const QRegularExpression timestamp(QStringLiteral("^vellora_check_timestamp_seconds \\d+$"),
                                              QRegularExpression::MultilineOption);
    // A form that holds neither pattern comes back unchanged, so the same call serves all the
    // golden files.
    return QString::fromUtf8(text)
        .replace(checked_at, QStringLiteral("\"checked_at\": \"TIME\""))
        .replace(timestamp, QStringLiteral("vellora_check_timestamp_seconds TIME"))
        .toUtf8();
}

// Compares text with a golden file; VELLORA_UPDATE_GOLDEN=1 writes it instead.
void compare_golden(const QByteArray &text, const QString &name)
{
    const QString path = QStringLiteral(GOLDEN_DIR "/") + name;
    QFile file(path);
    // In this mode nothing is compared, so the test passes whatever the text is; the changed
    // golden files have to be read before they are kept.
    if (qEnvironmentVariableIntValue("VELLORA_UPDATE_GOLDEN") == 1) {
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return;
    }
    // A failed check leaves only this function: the failure is recorded, but the calling test goes
    // on with its next line.
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    QCOMPARE(QString::fromUtf8(text), QString::fromUtf8(file.readAll()));
}

// A file that cannot be opened gives the same empty result as an empty file, so callers have to
// check the content they expect.
QByteArray read_all(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Empty when promtool is not on PATH; the caller then skips its last step.
QString promtool()
{
    return QStandardPaths::findExecutable(QStringLiteral("promtool"));
}

} // namespace

// Runs the built program as a separate process and looks at its exit status, its two output
// streams, the files it writes and the calls the fake tools recorded. A slot whose name ends in
// _data supplies the rows for the slot named before that ending.
class TestVelloraCheck : public QObject {
    Q_OBJECT

private slots:
    void forms_match_golden_data();
    void forms_match_golden();
    void prometheus_file_passes_promtool();
    void prometheus_file_is_replaced_whole();
    void exit_status_is_the_worst_level_data();
    void exit_status_is_the_worst_level();
    void perfdata_follows_the_plugin_grammar();
    void sleeping_drives_are_woken_only_when_asked();
    void arguments_are_checked_data();
    void arguments_are_checked();
    void help_goes_to_standard_output();
    void sudo_needing_a_password_is_refused();
    void runs_without_a_display_or_platform_plugin();
};

void TestVelloraCheck::forms_match_golden_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("golden");
    QTest::newRow("for people") << QStringList{} << "human.txt";
    QTest::newRow("Nagios") << QStringList{"--nagios"} << "nagios.txt";
    QTest::newRow("JSON") << QStringList{"--json"} << "json.txt";
}

// Checks each output form over the full set of drives, then how smartctl was called. The call
// checks hold for each form, since the form must not change what is read.
void TestVelloraCheck::forms_match_golden()
{
    QFETCH(QStringList, args);
    QFETCH(QString, golden);
    FakeTools tools;
    use_drives(tools, fixture_drives());

    const Run run = run_vellora(args);

    // A replaced drive outranks the one that could not be read.
    QCOMPARE(run.status, 2);
    // Even the drive that could not be opened leaves standard error empty; it is reported in the
    // output itself.
    QCOMPARE(run.err, QByteArray());
    compare_golden(without_time(run.out), golden);
    // Every drive with a serial was recorded in the user's history file.
    QVERIFY(QFileInfo::exists(tools.dir() + QStringLiteral("/data/vellora/history.sqlite")));
    // The sleeping drive was asked not to wake; the virtual disk not asked at all.
    for (int call = 1; call <= tools.call_count(QStringLiteral("smartctl")); ++call) {
        // Calls are numbered from 1. The first five arguments must be the same for each drive, and
        // the device comes last.
        const QStringList smartctl = tools.args(QStringLiteral("smartctl"), call);
        QCOMPARE(smartctl.mid(0, 5), (QStringList{"-n", "standby,3", "-i", "-A", "-H"}));
        QVERIFY(smartctl.last() != QLatin1String("/dev/vda"));
    }
    // Six calls for six fixture drives; a seventh would mean that vda was read. The count also
    // shows that the loop above had calls to look at.
    QCOMPARE(tools.call_count(QStringLiteral("smartctl")), 6);
    QCOMPARE(tools.call_count(QStringLiteral("sudo")), 0); // as root: started directly
}

// Writes the metrics file and prints JSON in the same run, so both outputs are checked from one
// reading of the drives.
void TestVelloraCheck::prometheus_file_passes_promtool()
{
    FakeTools tools;
    use_drives(tools, fixture_drives());
    const QString file = tools.dir() + QStringLiteral("/vellora.prom");
    // Taken before the run, as the lower limit for the timestamp in the file.
    const QDateTime before = QDateTime::currentDateTimeUtc();

    const Run run = run_vellora({QStringLiteral("--prometheus"), file, QStringLiteral("--json")});

    QCOMPARE(run.status, 2);
    // ISO 8601 with the offset from UTC, also in UTC.
    static const QRegularExpression checked_at(
        QStringLiteral("\"checked_at\": \"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d\""));
    QVERIFY2(checked_at.match(QString::fromUtf8(run.out)).hasMatch(), run.out.left(200).constData());
    const QByteArray metrics = read_all(file);
    compare_golden(without_time(metrics), QStringLiteral("prometheus.txt"));
    static const QRegularExpression stamp(QStringLiteral("^vellora_check_timestamp_seconds (\\d+)$"),
                                          QRegularExpression::MultilineOption);
    // Without a match the captured text is empty and converts to 0, which the range check below
    // rejects.
    const qint64 seconds = stamp.match(QString::fromUtf8(metrics)).captured(1).toLongLong();
    // The stamp has whole seconds only; one second of slack is allowed at the lower end.
    QVERIFY(seconds >= before.toSecsSinceEpoch() - 1 && seconds <= QDateTime::currentSecsSinceEpoch());
    // Qt gives owner, current user, group and others one hex digit each, and the mask keeps all
    // four. The expected value is 0x6644, which is mode 0644 with the owner's digit repeated for
    // the current user, so a collector running as another user can read the file.
    QCOMPARE(QFileInfo(file).permissions() & 0x7777,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
                 | QFileDevice::ReadGroup | QFileDevice::ReadOther);

    // Comes after the program's own checks, so those have been made even where promtool is
    // missing.
    if (promtool().isEmpty())
        QSKIP("promtool is not installed (Debian package prometheus)");
    QProcess check;
    // promtool check metrics reads the metrics from its standard input.
    check.setStandardInputFile(file);
    check.start(promtool(), {QStringLiteral("check"), QStringLiteral("metrics")});
    QVERIFY(check.waitForFinished(60000));
    QVERIFY2(check.exitCode() == 0, (check.readAllStandardOutput() + check.readAllStandardError()).constData());
}

// Shows that new metrics arrive as a new file under the old name, so that a reader sees either the
// old text or the new one, not a half-written mix.
void TestVelloraCheck::prometheus_file_is_replaced_whole()
{
    FakeTools tools;
    use_drives(tools, fixture_drives());
    // A folder of its own, because the listing at the end must not show the files of the fake
    // tools.
    const QString folder = tools.dir() + QStringLiteral("/textfile");
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/vellora.prom");
    // A collector that has the old file open keeps reading the old text.
    QFile old_file(file);
    QVERIFY(old_file.open(QIODevice::WriteOnly));
    old_file.write("# the old metrics\n");
    old_file.close();
    // Opened again for reading before the run and kept open. The open handle holds on to the old
    // file, so its inode number cannot be given to the new one and the comparison below is
    // reliable.
    QVERIFY(old_file.open(QIODevice::ReadOnly));
    struct stat old_stat {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &old_stat), 0);

    const Run run = run_vellora({QStringLiteral("--prometheus"), file});

    QCOMPARE(run.status, 2);
    struct stat new_stat {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &new_stat), 0);
    QVERIFY2(new_stat.st_ino != old_stat.st_ino, "the file was written over in place, not renamed into place");
    // Read through the handle opened before the run, which still leads to the old content.
    QCOMPARE(old_file.readAll(), QByteArray("# the old metrics\n"));
    QVERIFY(read_all(file).startsWith("# HELP vellora_device_level "));
    // Hidden files are listed too, so a temporary file left behind under a dot name would fail the
    // test.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"vellora.prom"});
}

// The ranking does not follow the numbers: good or asleep gives 0, watch 1, unknown 3 and replace
// 2, from least to most serious. Two rows name the worse drive second, so taking the first drive's
// level would fail them.
void TestVelloraCheck::exit_status_is_the_worst_level_data()
{
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("first_line");
    QTest::newRow("good") << QStringList{"/dev/sda"} << 0 << "VELLORA OK - 1 drive good";
    QTest::newRow("asleep is no problem")
        << QStringList{"/dev/sda", "/dev/sdd"} << 0 << "VELLORA OK - 1 good, 1 asleep";
    // The good sda is not counted as "more" here; in the next row both drives have a problem, so
    // the one not named adds "(+1 more)".
    QTest::newRow("watch") << QStringList{"/dev/sda", "/dev/sdb"} << 1
                           << "VELLORA WARNING - sdb: Watch – 41151 hours, beyond the typical design life";
    QTest::newRow("unknown outranks watch")
        << QStringList{"/dev/sdb", "/dev/sde"} << 3
        << "VELLORA UNKNOWN - sde: Unknown – could not read: Smartctl open device: /dev/sde failed: No such "
           "device (+1 more)";
    QTest::newRow("replace outranks unknown")
        << QStringList{"/dev/sde", "/dev/sdc"} << 2
        << "VELLORA CRITICAL - sdc: Replace – the drive's own health check failed (+1 more)";
    QTest::newRow("NVMe critical warning") << QStringList{"/dev/nvme0n1"} << 2
                                           << "VELLORA CRITICAL - nvme0n1: Replace – a critical warning from the drive";
    // With no drive left to read the answer is unknown rather than OK, so a monitor does not take
    // an empty check for a good one.
    QTest::newRow("only a virtual disk") << QStringList{"/dev/vda"} << 3
                                         << "VELLORA UNKNOWN - no drive with SMART data found";
}

// Names the devices on the command line, so each row checks just its own drives out of the full
// listing.
void TestVelloraCheck::exit_status_is_the_worst_level()
{
    QFETCH(QStringList, devices);
    QFETCH(int, status);
    QFETCH(QString, first_line);
    FakeTools tools;
    use_drives(tools, fixture_drives());

    const Run run = run_vellora(QStringList{QStringLiteral("--nagios")} + devices);

    QCOMPARE(run.status, status);
    // Takes the first line and drops the performance data after the bar, which the next test
    // checks.
    QCOMPARE(QString::fromUtf8(run.out).section(QLatin1Char('\n'), 0, 0).section(QStringLiteral(" | "), 0, 0),
             first_line);
}

// Checks the form of each performance value, then two known ones in full.
void TestVelloraCheck::perfdata_follows_the_plugin_grammar()
{
    FakeTools tools;
    use_drives(tools, fixture_drives());

    const Run run = run_vellora({QStringLiteral("--nagios")});

    const QString first = QString::fromUtf8(run.out).section(QLatin1Char('\n'), 0, 0);
    QVERIFY(first.section(QStringLiteral(" | "), 0, 0).size() < 80);
    // Everything after the first bar, up to the end of the first line.
    const QString data = first.section(QStringLiteral(" | "), 1);
    // 'label'=value[UOM];[warn];[crit];[min];[max]
    static const QRegularExpression item(
        QStringLiteral("^'[^'=]+'=-?\\d+(\\.\\d+)?(s|ms|us|%|B|KB|MB|TB|c)?;[^;\\s]*;[^;\\s]*;[^;\\s]*;[^;\\s]*$"));
    const QStringList items = data.split(QLatin1Char(' '));
    // Guards the loop: a line with too few values fails here instead of passing because little was
    // compared.
    QVERIFY(items.size() >= 12);
    for (const QString &entry : items)
        QVERIFY2(item.match(entry).hasMatch(), qPrintable(entry));
    QVERIFY(items.contains(QStringLiteral("'sdb_power_on_hours'=41151c;;;0;")));
    // A percentage has a known upper end, so this one carries a maximum of 100 as well.
    QVERIFY(items.contains(QStringLiteral("'nvme0n1_available_spare'=100%;;;0;100")));
    QVERIFY(!run.out.contains("sdd_")); // asleep: nothing read
}

void TestVelloraCheck::sleeping_drives_are_woken_only_when_asked()
{
    FakeTools tools;
    // Replaces the standby answer of sdd with a full report and status 0, as a drive gives once it
    // is awake.
    use_drives(tools, {{"sdd", fixture("smartctl/report-ata-hdd-mid-life.txt"), 0}});

    const Run run = run_vellora({QStringLiteral("--wake"), QStringLiteral("/dev/sdd")});

    QCOMPARE(run.status, 0);
    // The "-n standby,3" pair is gone, so smartctl may spin the drive up; the arguments begin
    // directly with "-i".
    QCOMPARE(tools.args(QStringLiteral("smartctl"), 1), (QStringList{"-i", "-A", "-H", "/dev/sdd"}));
    QVERIFY(run.out.startsWith("/dev/sdd – TOSHIBA MG05ACA800E – WSD0AB12\n"));
}

// Each row expects 3, the status for unknown, so that a mistyped command is not read by a monitor
// as a warning or a failing drive.
void TestVelloraCheck::arguments_are_checked_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error"); // the first line on standard error
    QTest::newRow("unknown option") << QStringList{"--colour"} << 3 << "vellora: unknown option --colour";
    QTest::newRow("two forms") << QStringList{"--json", "--nagios"} << 3
                               << "vellora: choose one of --nagios and --json";
    QTest::newRow("file missing") << QStringList{"--prometheus"} << 3 << "vellora: --prometheus needs a file";
    QTest::newRow("a partition") << QStringList{"/dev/sda1"} << 3
                                 << "vellora: /dev/sda1 is not a whole-disk drive; give drives such as /dev/sda";
    // After "--" the text is taken as a device, so the message speaks of a device and not of an
    // unknown option.
    QTest::newRow("an option-like device after --")
        << QStringList{"--", "-d"} << 3 << "vellora: -d is not a device; give whole-disk drives such as /dev/sda";
    QTest::newRow("not a device path") << QStringList{"sda"} << 3
                                       << "vellora: sda is not a device; give whole-disk drives such as /dev/sda";
}

// The fake tools are in place although none should be used: an argument let through by mistake
// would show up as a smartctl call.
void TestVelloraCheck::arguments_are_checked()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, error);
    FakeTools tools;
    use_drives(tools, fixture_drives());

    const Run run = run_vellora(args);

    QCOMPARE(run.status, status);
    // Only the first line is compared, so further lines of advice may follow it.
    QCOMPARE(QString::fromUtf8(run.err).section(QLatin1Char('\n'), 0, 0), error);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(tools.call_count(QStringLiteral("smartctl")), 0);
}

// Help that was asked for is a normal result: standard output and status 0, where a wrong argument
// gives standard error and status 3.
void TestVelloraCheck::help_goes_to_standard_output()
{
    const Run run = run_vellora({QStringLiteral("--help")});

    QCOMPARE(run.status, 0);
    QVERIFY(run.out.startsWith("Usage: vellora --check [OPTIONS] [DEVICE...]\n"));
    QCOMPARE(run.err, QByteArray());
}

// A check has nobody to type a password, so it must stop with a message instead of waiting for
// one.
void TestVelloraCheck::sudo_needing_a_password_is_refused()
{
    FakeTools tools;
    use_drives(tools, fixture_drives());
    tools.accept_password(QStringLiteral("secret")); // the fake sudo -n then needs one
    QStringList as_user;
    // Root starts smartctl directly and would not touch sudo, so a test run as root hands the
    // program to user 65534 through setpriv.
    if (geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("setpriv is needed to run the check as a user other than root");
        // The fakes record their calls in the scenario folder as that user.
        QVERIFY(QFile::setPermissions(tools.dir(), QFileDevice::Permissions(0x7777)));
        for (const QString &entry : QDir(tools.dir()).entryList(QDir::Files | QDir::Hidden))
            QFile::setPermissions(tools.dir() + QLatin1Char('/') + entry, QFileDevice::Permissions(0x7777));
        // Clearing the groups drops those kept from root. The closing "--" ends setpriv's own
        // options, so that "--check" reaches vellora.
        as_user = {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                   QStringLiteral("--")};
        // A build or source tree under a private home is out of that user's reach.
        QProcess probe;
        // With sh -c the first argument after the script is $0 and the second $1, so these test
        // the program and the fake sudo.
        probe.start(setpriv,
                    as_user
                        + QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                      QStringLiteral("test -x \"$0\" && test -x \"$1\""),
                                      QStringLiteral(VELLORA_BINARY), QStringLiteral(FAKEBIN "/sudo")});
        if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
            QSKIP("user 65534 cannot run the build's vellora or the fake tools; the sudo -n case is not run");
        // The history file goes into the scenario folder, which was opened to this user above.
        const Run run = run_vellora({QStringLiteral("--history"), tools.dir() + QStringLiteral("/history.sqlite")},
                                    setpriv, as_user);
        QCOMPARE(run.status, 3);
        QCOMPARE(run.err, QByteArray("vellora: reading drives needs root; run it with sudo or as root.\n"));
        QCOMPARE(run.out, QByteArray());
    } else {
        // The tests already run as an ordinary user here, so no wrapper is needed.
        const Run run = run_vellora({});
        QCOMPARE(run.status, 3);
        QCOMPARE(run.err, QByteArray("vellora: reading drives needs root; run it with sudo or as root.\n"));
    }
    // One sudo -n for the first drive, and none for the others.
    QCOMPARE(tools.call_count(QStringLiteral("sudo")), 1);
    // The first -n is sudo's, which forbids asking for a password; the second belongs to smartctl
    // and begins its standby option.
    QCOMPARE(tools.args(QStringLiteral("sudo"), 1).mid(0, 5), (QStringList{"-n", "env", "LC_ALL=C", "smartctl", "-n"}));
    // The fake sudo refused before it started anything.
    QCOMPARE(tools.call_count(QStringLiteral("smartctl")), 0);
}

// Looks into the running program's memory map for a platform plugin, which a program without
// windows has no reason to load.
void TestVelloraCheck::runs_without_a_display_or_platform_plugin()
{
    FakeTools tools;
    use_drives(tools, fixture_drives());
    // Has to exist before the program starts, or smartctl would answer at once and the program
    // could end before its map is read.
    tools.write_file(QStringLiteral("wait-sda"), {}); // sda's smartctl waits for "go"

    QProcess process;
    process.setProcessEnvironment(without_display());
    process.start(QStringLiteral(VELLORA_BINARY), {QStringLiteral("--check"), QStringLiteral("/dev/sda")});
    QVERIFY(process.waitForStarted());
    // Once the call is recorded the program is waiting for smartctl's answer, so it is past its
    // start-up and still alive.
    QTRY_COMPARE_WITH_TIMEOUT(tools.call_count(QStringLiteral("smartctl")), 1, 60000);
    // Read before "go" is written, because the entry under /proc goes away with the process.
    const QByteArray maps = read_all(QStringLiteral("/proc/%1/maps").arg(process.processId()));
    tools.write_file(QStringLiteral("go"), {});
    QVERIFY(process.waitForFinished(60000));

    // An unreadable map would be empty and would pass the next check without proving anything.
    QVERIFY(!maps.isEmpty());
    QVERIFY2(!maps.contains("/platforms/"), "a Qt platform plugin was loaded");
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardError(), QByteArray());
}

QTEST_GUILESS_MAIN(TestVelloraCheck)
#include "tst_vellora_check.moc"
