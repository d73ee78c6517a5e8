// A whole drive check against the fake tools: finding the disk, the report
// with its identity, summary, level and history, and the three ways
// smartctl is started as root.
#include "engine/drive_check.h"
#include "support/fake_tools.h"
#include "tools/password_store.h"

#include <QFileInfo>
#include <QTest>

using namespace vellora;
using vellora::test::FakeTools;
using vellora::test::fixture;

// Runs whole drive checks while findmnt, lsblk, smartctl and sudo are played by fakes, and
// compares both the result and the calls the fakes recorded. A test creates FakeTools, fills it
// through use_fakes, may then replace the smartctl answer, and only afterwards calls check_volume
// or check_disk. The sudo password is state shared beyond a single test, so it is set before and
// cleared after each one. History is written only to a path inside the fakes' own directory.
Q_DECLARE_METATYPE(RootMode)

namespace {

// Serves as the fake's answer and as part of the expected details, so both change together. It
// ends without a line break, which the text expected after it relies on.
const QString LSBLK_TABLE = QStringLiteral("NAME   MODEL                 SERIAL          VENDOR  SIZE\n"
                                           "sda    WDC WD1002FBYS-01A6B0 WD-WMATV0999999 ATA    931.5G\n"
                                           "└─sda1                                             931.5G");

// /mnt/a is on /dev/sda1; anything else is a network share.
const QByteArray FINDMNT_SCRIPT = R"(for target; do :; done
case "$target" in
/mnt/a) echo /dev/sda1 ;;
*) echo nas.local:/share ;;
esac
)";

// lsblk: the drive table for -o, a device's kernel name for -dno KNAME, and
// the block device tree for -lno KNAME,PKNAME.
const QByteArray LSBLK_SCRIPT = R"(for dev; do :; done
case "$1" in
-o) cat "$FAKE_DIR/lsblk.table" ;;
-dno) echo "${dev#/dev/}" ;;
-lno) printf 'sda\nsda1 sda\n' ;;
esac
)";

// The line of 40 dashes that closes a summary, followed by one empty line.
const QString RULE = QString(40, QLatin1Char('-'));

// Accepts whatever path it is given, so a check that uses it does not depend on the device nodes
// of the machine running the tests.
bool any_node(const QString &)
{
    return true;
}

// Gives smartctl one fixed answer for whatever arguments it gets. Tests that need an exit status
// or a different answer per call set smartctl again after this.
void use_fakes(FakeTools &tools, const QByteArray &report)
{
    tools.script(QStringLiteral("findmnt"), FINDMNT_SCRIPT);
    tools.script(QStringLiteral("lsblk"), LSBLK_SCRIPT);
    // The lsblk script prints this file for -o, so the file name has to match the one in the
    // script.
    tools.write_file(QStringLiteral("lsblk.table"), LSBLK_TABLE.toUtf8());
    tools.answer(QStringLiteral("smartctl"), report);
}

// Words and styles are compared as separate lists in line order, so a failure shows which of the
// two changed.
QStringList texts(const QList<StyledLine> &lines)
{
    QStringList result;
    for (const StyledLine &line : lines)
        result << line.text;
    return result;
}

QStringList styles(const QList<StyledLine> &lines)
{
    QStringList result;
    for (const StyledLine &line : lines)
        result << line.style;
    return result;
}

} // namespace

// Qt Test calls init and cleanup around each test, and around each row of a table-driven one.
class TestDriveCheck : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void volume_is_checked_whole();
    void history_is_left_alone_without_a_path();
    void volume_without_a_disk();
    void sata_ssd_statistics_are_read();
    void root_mode_starts_smartctl_data();
    void root_mode_starts_smartctl();
    void sudo_without_prompt_tells_a_password_is_required();
    void sleeping_drive_is_left_asleep_data();
    void sleeping_drive_is_left_asleep();
};

void TestDriveCheck::init()
{
    // The same word is expected on sudo's input, and is the one the fake sudo accepts, in the
    // tests below.
    set_sudo_password(QStringLiteral("secret"));
}

void TestDriveCheck::cleanup()
{
    // Emptied so that the password does not stay behind for whatever runs next.
    set_sudo_password(QString());
}

// Follows a folder to its disk: findmnt gives /dev/sda1 for /mnt/a, the lsblk tree names sda as
// its parent, and the check must end at /dev/sda, not at the partition.
void TestDriveCheck::volume_is_checked_whole()
{
    const QByteArray report = fixture(QStringLiteral("smartctl/report-ata-hdd-when-failed-column-passed.txt"));
    FakeTools tools;
    use_fakes(tools, report);
    const QString history = tools.dir() + QStringLiteral("/history.sqlite");
    // A fixed time goes in through the settings, so the stored record can be compared exactly
    // instead of against the clock.
    const QDateTime taken(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

    const DriveCheck check =
        check_volume(QStringLiteral("/mnt/a"), {RootMode::sudo_password, any_node, history, taken});

    // The check keeps the report without white space at its ends, so the expected text is trimmed
    // as well.
    const QString text = QString::fromUtf8(report).trimmed();
    QCOMPARE(check.device, std::optional(QStringLiteral("/dev/sda")));
    QCOMPARE(check.report, text);
    QCOMPARE(check.details,
             QStringLiteral("Drive info for /dev/sda:\n\n--- lsblk ---\n") + LSBLK_TABLE
                 + QStringLiteral("\n\n--- smartctl (i/A/H) ---\n") + text);
    QCOMPARE(check.identity.model, QStringLiteral("WDC WD1002FBYS-01A6B0"));
    QCOMPARE(check.identity.serial, QStringLiteral("WD-WMATV0999999"));
    QCOMPARE(check.identity.transport, QStringLiteral("ATA"));
    QVERIFY(check.outcome.access == DeviceAccess::direct);
    QVERIFY(!check.password_required);
    QCOMPARE(check.values.hours, std::optional<qint64>(41151));
    QCOMPARE(check.values.temperature, std::optional<qint64>(35));
    QVERIFY(check.assessment.level == DriveLevel::watch);
    // The inner parentheses are needed: without them the preprocessor would split the braced list
    // at its commas into extra macro arguments.
    QCOMPARE(
        check.assessment.reasons,
        (QList<Reason>{{ReasonKind::hours_past_design_life, 41151, 30000}, {ReasonKind::connection_errors, 39, {}}}));

    // The history file does not exist yet, so there is no earlier check to compare with and this
    // line stands in for the changes.
    const QString first_check =
        QStringLiteral("First check of this drive on this computer; later checks will show what changed.");
    QCOMPARE(texts(check.history.lines), QStringList{first_check});
    QVERIFY(check.history.drive && check.history.drive->time == taken);
    QCOMPARE(texts(check.summary),
             (QStringList{"SUMMARY OF ANALYSIS", "Overall: Watch – 41151 hours, beyond the typical design life.",
                          "Media health is excellent – no bad sectors remapped.",
                          "Drive has 41151 hours – beyond typical design life. Higher failure risk.",
                          "Drive temperature: 35 °C – Excellent – drive running cool.",
                          "SMART firmware check: PASSED – no internal warnings.",
                          "Cable or connection errors: 39 – check the data cable; the drive itself may be fine.",
                          first_check, RULE, ""}));
    // One style for each of the ten lines above. The overall line is a caution, as are the hours
    // and the connection errors that led to watch.
    QCOMPARE(styles(check.summary),
             (QStringList{"heading", "caution", "", "caution", "", "success", "caution", "", "", ""}));
}

void TestDriveCheck::history_is_left_alone_without_a_path()
{
    FakeTools tools;
    use_fakes(tools, fixture(QStringLiteral("smartctl/report-nvme-warning-spare-and-read-only.txt")));

    // Without settings no history path is given, so the result has no drive record and no history
    // lines, and no vellora directory appears among the fakes' files.
    const DriveCheck check = check_disk(QStringLiteral("/dev/nvme0n1"));

    QCOMPARE(check.identity.serial, QStringLiteral("D704940282?"));
    QCOMPARE(check.identity.transport, QStringLiteral("NVMe"));
    QVERIFY(check.assessment.level == DriveLevel::replace);
    QVERIFY(!check.history.drive);
    QVERIFY(check.history.lines.isEmpty());
    QVERIFY(!QFileInfo::exists(tools.dir() + QStringLiteral("/vellora")));
    // An NVMe drive is asked with -c as well, which the calls for /dev/sda in the other tests do
    // not have.
    QCOMPARE(tools.args(QStringLiteral("smartctl"), 1), (QStringList{"-i", "-A", "-H", "-c", "/dev/nvme0n1"}));
}

void TestDriveCheck::volume_without_a_disk()
{
    FakeTools tools;
    // For this folder findmnt answers with a network share, so the check has to stop before
    // smartctl. If it went on, this text would turn up in the report.
    use_fakes(tools, "never read");

    const DriveCheck check = check_volume(QStringLiteral("/mnt/share"), {RootMode::sudo_password, any_node, {}, {}});

    QVERIFY(!check.device);
    QCOMPARE(check.details, QStringLiteral("⚠ Could not determine device for selected path."));
    QVERIFY(check.report.isEmpty());
    QCOMPARE(texts(check.summary), (QStringList{"SUMMARY OF ANALYSIS", "⚠ SMART overview not available.", ""}));
    QVERIFY(check.assessment.level == DriveLevel::unknown);
    QCOMPARE(tools.call_count(QStringLiteral("smartctl")), 0);
}

// A SATA SSD's wear and what it wrote come from a second call for its
// device statistics, whose answer joins the raw report.
void TestDriveCheck::sata_ssd_statistics_are_read()
{
    const QString report = QString::fromUtf8(fixture(QStringLiteral("smartctl/report-ata-ssd-devstat.txt")));
    // Finds where the second answer starts. The search includes the line break, so a banner at the
    // very start of the text does not match; adding 1 then leaves that break with the first part.
    const qsizetype second_banner = report.indexOf(QLatin1String("\nsmartctl ")) + 1;
    FakeTools tools;
    use_fakes(tools, {});
    tools.write_file(QStringLiteral("identity"), report.first(second_banner).toUtf8());
    tools.write_file(QStringLiteral("statistics"), report.sliced(second_banner).toUtf8());
    // Replaces the fixed answer: a call that starts with -l gets the statistics, other calls get
    // the first part. Had both received the same text, the joined report could not show that two
    // answers were used.
    tools.script(QStringLiteral("smartctl"),
                 "case \"$1\" in\n-l) cat \"$FAKE_DIR/statistics\" ;;\n*) cat \"$FAKE_DIR/identity\" ;;\nesac\n");

    const DriveCheck check = check_disk(QStringLiteral("/dev/sda"));

    QCOMPARE(tools.call_count(QStringLiteral("smartctl")), 2);
    QCOMPARE(tools.args(QStringLiteral("smartctl"), 2),
             (QStringList{"-l", "devstat,1", "-l", "devstat,7", "/dev/sda"}));
    // Each answer is trimmed before joining, so exactly one empty line separates them whatever
    // breaks they ended with.
    QCOMPARE(check.report,
             report.first(second_banner).trimmed() + QStringLiteral("\n\n") + report.sliced(second_banner).trimmed());
    QCOMPARE(check.values.wear, std::optional<qint64>(2));
    QVERIFY(texts(check.summary).contains(QStringLiteral("Written so far: 610.8 TB.")));
}

void TestDriveCheck::root_mode_starts_smartctl_data()
{
    QTest::addColumn<RootMode>("mode");
    QTest::addColumn<QStringList>("sudo_args"); // empty: sudo is not started
    QTest::addColumn<QByteArray>("sudo_input");

    // LC_ALL is set through env behind sudo because sudo usually resets the environment, and a
    // setting made outside might not reach smartctl.
    const QStringList smartctl{"env", "LC_ALL=C", "smartctl", "-i", "-A", "-H", "/dev/sda"};
    // With -S sudo reads the password from its standard input, and the line break ends it.
    QTest::newRow("sudo with the password")
        << RootMode::sudo_password << QStringList{"-S"} + smartctl << QByteArray("secret\n");
    // With -n sudo fails instead of asking, so nothing may be written to its input.
    QTest::newRow("sudo never prompting") << RootMode::sudo_no_prompt << QStringList{"-n"} + smartctl << QByteArray();
    QTest::newRow("directly, as root") << RootMode::direct << QStringList{} << QByteArray();
}

void TestDriveCheck::root_mode_starts_smartctl()
{
    QFETCH(RootMode, mode);
    QFETCH(QStringList, sudo_args);
    QFETCH(QByteArray, sudo_input);

    FakeTools tools;
    use_fakes(tools, fixture(QStringLiteral("smartctl/report-sas.txt")));

    const DriveCheck check = check_disk(QStringLiteral("/dev/sda"), {mode, any_node, {}, {}});

    QCOMPARE(check.identity.transport, QStringLiteral("SAS"));
    QVERIFY(check.assessment.level == DriveLevel::good);
    // Whichever way it is started, smartctl must see the same arguments.
    QCOMPARE(tools.args(QStringLiteral("smartctl"), 1), (QStringList{"-i", "-A", "-H", "/dev/sda"}));
    // The line breaks on both sides make this match a whole variable, not the tail of a longer
    // name or value.
    QVERIFY(tools.env_of(QStringLiteral("smartctl"), 1).contains("\nLC_ALL=C\n"));
    QCOMPARE(tools.call_count(QStringLiteral("sudo")), sudo_args.isEmpty() ? 0 : 1);
    if (!sudo_args.isEmpty()) {
        QCOMPARE(tools.args(QStringLiteral("sudo"), 1), sudo_args);
        QCOMPARE(tools.stdin_of_sudo(1), sudo_input);
    }
}

void TestDriveCheck::sudo_without_prompt_tells_a_password_is_required()
{
    FakeTools tools;
    use_fakes(tools, fixture(QStringLiteral("smartctl/report-sas.txt")));
    // The password store holds the right word from init, yet this mode must not use it: sudo
    // refuses, its message becomes the report and smartctl is never started.
    tools.accept_password(QStringLiteral("secret"));

    const DriveCheck check = check_disk(QStringLiteral("/dev/sda"), {RootMode::sudo_no_prompt, any_node, {}, {}});

    QVERIFY(check.password_required);
    QCOMPARE(check.report, QStringLiteral("sudo: a password is required"));
    QVERIFY(check.assessment.level == DriveLevel::unknown);
    QCOMPARE(tools.call_count(QStringLiteral("smartctl")), 0);
}

// Only the standby line together with exit status 3 means asleep. Either alone does not: the
// second row has the line with status 0, the third has status 3 from a device that failed to open.
void TestDriveCheck::sleeping_drive_is_left_asleep_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("asleep");
    const QByteArray standby = fixture(QStringLiteral("check/standby.txt"));
    QTest::newRow("standby line and exit 3") << standby << 3 << true;
    QTest::newRow("the line without exit 3") << standby << 0 << false;
    QTest::newRow("exit 3 without the line") << QByteArray("Smartctl open device: /dev/sda failed") << 3 << false;
}

void TestDriveCheck::sleeping_drive_is_left_asleep()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(bool, asleep);
    FakeTools tools;
    use_fakes(tools, {});
    tools.answer(QStringLiteral("smartctl"), answer, {}, status);
    // A history path is given on purpose, so that the missing file below shows the check chose not
    // to write one.
    CheckSettings settings{RootMode::direct, any_node, tools.dir() + QStringLiteral("/history.sqlite"), {}};
    settings.wake = false;

    const DriveCheck check = check_disk(QStringLiteral("/dev/sda"), settings);

    // With -n standby,3 smartctl leaves a drive in standby alone and exits with 3, the status the
    // check looks for.
    QCOMPARE(tools.args(QStringLiteral("smartctl"), 1), (QStringList{"-n", "standby,3", "-i", "-A", "-H", "/dev/sda"}));
    QCOMPARE(check.smartctl_status, status);
    QCOMPARE(check.values.asleep, asleep);
    QCOMPARE(check.assessment.level == DriveLevel::asleep, asleep);
    // Only the sleeping row fixes the summary and the untouched history; for the other two the
    // test says nothing about either.
    if (asleep) {
        QCOMPARE(texts(check.summary),
                 (QStringList{"SUMMARY OF ANALYSIS", "Not read: the drive is in STANDBY mode and was not woken.", RULE,
                              ""}));
        QVERIFY(!QFileInfo::exists(tools.dir() + QStringLiteral("/history.sqlite")));
    }
}

QTEST_GUILESS_MAIN(TestDriveCheck)
#include "tst_drive_check.moc"
