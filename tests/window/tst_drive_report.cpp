/*
 * Selects volumes in the real window and checks what the drive report puts in its SMART, output
 * and analysis views. Fake findmnt, lsblk and smartctl scripts answer from files in the FakeTools
 * directory, except in the last test, which runs the real tools. A test usually installs the
 * scripts with use_fakes, writes report.NAME, builds VelloraApp, fills the volume list and selects
 * a line. The report arrives later, so the checks wait for a view, a call count or a file. The
 * hold, release and done files let a test set the order in which reports finish, and call counts
 * show which tools were reached.
 */
#include "engine/level_words.h"
#include "message_box_catcher.h"
#include "readers/report_block.h"
#include "readers/volume_rows.h"
#include "support/fake_tools.h"
#include "tools/password_store.h"
#include "tools/smartctl.h"
#include "window/startup_probe.h"
#include "window/vellora_app.h"
#include "window/view_text.h"
#include "window/volume_list.h"
#include "window_access.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

using vellora::VelloraApp;
using vellora::test::FakeTools;
using vellora::test::FakeVolume;
using vellora::test::fill_volumes;
using vellora::test::fixture;
using vellora::test::widget;

namespace {

const QString HEADING = QStringLiteral("SUMMARY OF ANALYSIS");
const QString RULE = QString(40, QLatin1Char('-'));
// The whole SMART view when there is no report to judge, expected both for a path without a device
// and for a gathering that failed. No raw report follows it, so its two newlines end the view.
const QString NO_OVERVIEW_BLOCK = QStringLiteral("SUMMARY OF ANALYSIS\n⚠ SMART overview not available.\n\n");

// Has no trailing newline because details() compares against it as it stands. The tree characters
// are not ASCII, so a match also shows that lsblk's answer was decoded as UTF-8.
const QString LSBLK_TABLE = QStringLiteral("NAME   MODEL               SERIAL VENDOR    SIZE\n"
                                           "sda    WDC WD1200JS-00NCB1        ATA     111.8G\n"
                                           "├─sda1                                    512M\n"
                                           "└─sda2                                  111.3G");

// Mount points and the sources findmnt gives for them.
const QByteArray FINDMNT_SCRIPT = R"(for target; do :; done
case "$target" in
/mnt/a) echo /dev/sda1 ;;
/mnt/b) echo /dev/sdb1 ;;
*) echo nas.local:/share ;;
esac
)";

// lsblk: the drive table for -o, a device's kernel name for -dno KNAME, and
// the block device tree as kernel name and parent for -lno KNAME,PKNAME.
const QByteArray LSBLK_SCRIPT = R"(for dev; do :; done
case "$1" in
-o) cat "$FAKE_DIR/lsblk.table" ;;
-dno) echo "${dev#/dev/}" ;;
-lno) printf 'sda\nsda1 sda\nsda2 sda\nsdb\nsdb1 sdb\n' ;;
esac
)";

// smartctl prints report.NAME for /dev/NAME (report.NAME.TYPE with -d TYPE);
// with hold.NAME present it first waits for release.NAME, so a test decides
// when a worker finishes.
const QByteArray SMARTCTL_SCRIPT = R"(for dev; do :; done
name=${dev#/dev/}
[ "$1" = -d ] && name=$name.$2
if [ -e "$FAKE_DIR/hold.$name" ]; then
    i=0
    while [ ! -e "$FAKE_DIR/release.$name" ] && [ $i -lt 250 ]; do sleep 0.1; i=$((i + 1)); done
fi
cat "$FAKE_DIR/report.$name"
: > "$FAKE_DIR/done.$name"
)";

// Covers both drives and the partitions on them, the same names LSBLK_SCRIPT and FINDMNT_SCRIPT
// hand out. A device added to the scripts must be added here too, or the window is told that it
// does not exist.
const QStringList NODES = {"/dev/sda", "/dev/sda1", "/dev/sdb", "/dev/sdb1"};

// The window's options over the fake devices.
vellora::VelloraOptions fake_nodes()
{
    vellora::VelloraOptions options;
    // Without this the window could not find the fake devices, as /dev/sda and the rest need not
    // exist on the machine that runs the tests.
    options.device_exists = [](const QString &path) { return NODES.contains(path); };
    return options;
}

// A volume mounted where FINDMNT_SCRIPT expects it.
FakeVolume volume_at(const QString &mount_point)
{
    // Must agree with FINDMNT_SCRIPT: the source here goes into the listed row, while the script's
    // answer is what findmnt gives later. Any other mount point becomes the network share, which
    // has no block device behind it.
    const QString source = mount_point == "/mnt/a" ? "/dev/sda1"
        : mount_point == "/mnt/b"                  ? "/dev/sdb1"
                                                   : "nas.local:/share";
    // The last path part makes the UUID distinct: /mnt/a gives UUIDa and /mnt/nas gives UUIDnas.
    return {source, mount_point, "UUID" + mount_point.section('/', -1)};
}

// The SMART view style a run of text carries, told by its look.
QString style_of(const QTextCharFormat &format)
{
    // The background is looked at before the weight, so bold text on a coloured background is
    // reported by its colour alone.
    const QBrush background = format.background();
    if (background.style() != Qt::NoBrush) {
        const QString colour = background.color().name();
        // An unknown colour comes back as its own value, so a failed comparison shows which colour
        // was found instead of an empty name.
        const QString name = colour == "#d6f5d6" ? "success"
            : colour == "#f5d6d6"                ? "fail"
            : colour == "#fff5cc"                ? "caution"
                                                 : "background " + colour;
        return format.foreground().color() == QColor(Qt::black) ? name : name + " without black text";
    }
    // Only bold text of exactly 11 points counts as the heading; bold text of another size is
    // "bold".
    if (format.font().bold())
        return format.font().pointSizeF() == 11 ? "heading" : "bold";
    return {};
}

// One entry per line of the view: the style of its text ("" for plain or
// empty lines; several styles on one line are joined with "+").
QStringList line_styles(const QTextEdit *view)
{
    QStringList styles;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        QStringList in_line;
        // A fragment is a run of text with one format, so a line in a single style gives one entry
        // and an empty line gives none.
        for (auto it = block.begin(); !it.atEnd(); ++it)
            in_line << style_of(it.fragment().charFormat());
        // The same style twice on a line counts once. A plain run followed by a bold one gives ""
        // and "bold", which join to "+bold", so mixed lines never pass for plain ones.
        in_line.removeDuplicates();
        styles << in_line.join('+');
    }
    return styles;
}

// Plain entries for every line of raw and the view's final empty line.
QStringList plain_lines(const QString &raw)
{
    // Text with n newlines has n + 1 lines, and the newline the view adds after it opens one more,
    // hence n + 2: "a\nb" gives 3 entries. With no raw report, just the view's last empty line is
    // left, so 1.
    return QStringList(raw.isEmpty() ? 1 : raw.count('\n') + 2, QString());
}

// Builds the output view's text without the two newlines that end it; callers append those.
QString details(const QString &base, const QString &lsblk_info, const QString &smart_output)
{
    return "Drive info for " + base + ":\n\n--- lsblk ---\n" + lsblk_info + "\n\n--- smartctl (i/A/H) ---\n"
        + smart_output;
}

// Selects the row whose text is exactly the given line, which starts a report as a user's choice
// would. A QVERIFY that fails here leaves only this helper, not the calling test, though the test
// is still marked as failed.
void select_line(VelloraApp &app, const QString &line)
{
    auto *volumes_box = widget<QListWidget>(app, "volumes_box");
    const auto items = volumes_box->findItems(line, Qt::MatchExactly);
    QVERIFY(!items.isEmpty());
    volumes_box->setCurrentItem(items.first());
}

// Everything a shell script needs, and the fakes but sudo: a PATH on which
// sudo cannot be found.
void link_path_without_sudo(const QString &bin)
{
    // One executable stands behind all three names, so the calls still reach the scripts after the
    // PATH is replaced.
    for (const char *tool : {"findmnt", "lsblk", "smartctl"})
        QVERIFY(QFile::link(FAKEBIN "/fake_tool", bin + "/" + tool));
    // Must run while the old PATH is still set, because findExecutable searches the current one.
    // The utilities are those that shell scripts call by name and would otherwise lose along with
    // sudo.
    for (const char *util : {"sh", "basename", "cat", "mkdir", "rmdir", "env", "sleep"})
        QVERIFY(QFile::link(QStandardPaths::findExecutable(util), bin + "/" + util));
}

// What a run of argv gives: stdout followed by stderr, trimmed.
QString run_myself(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(program, args);
    p.write(input);
    // Ends the input, so a program that reads stdin, such as sudo -S, gets the line written above
    // and then end of file instead of waiting for more.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    // The exit code is not looked at. A program that cannot start gives an empty string, which is
    // why the caller checks that the report is not empty.
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// The clock line of a real report differs from one run to the next.
QString without_clock(QString text)
{
    // The multiline option lets ^ and $ match at each line's edges; without it the clock line
    // would be found only if it were the entire text.
    static const QRegularExpression clock(QStringLiteral("^Local Time is:.*$"), QRegularExpression::MultilineOption);
    return text.replace(clock, QString());
}

} // namespace

// Qt Test calls each private slot without arguments as a test. A slot ending in _data runs before
// its namesake and supplies the rows that QFETCH reads there, so the two must agree on column
// names and types.
class TestDriveReport : public QObject {
    Q_OBJECT

private slots:
    void init();
    void selection_fills_both_views_data();
    void selection_fills_both_views();
    void gathering_failure_is_shown_data();
    void gathering_failure_is_shown();
    void selection_without_mount_point_does_nothing_data();
    void selection_without_mount_point_does_nothing();
    void newest_selection_wins_data();
    void newest_selection_wins();
    void fresh_list_drops_a_report_on_its_way();
    void pressing_the_selected_row_fetches_again();
    void saving_a_password_fetches_again();
    void window_keeps_running_while_report_gathers();
    void real_drive_report();

private:
    void use_fakes(FakeTools &tools);
};

// Qt Test calls this before each test function and again before each data row. It puts back a
// password, because the setting is shared by the process and one row below sets an empty one.
void TestDriveReport::init()
{
    vellora::set_sudo_password("secret");
}

// Installs the scripts and a default drive table. No report is written here, so a test adds its
// own report.NAME before selecting, and may overwrite lsblk.table afterwards.
void TestDriveReport::use_fakes(FakeTools &tools)
{
    tools.script("findmnt", FINDMNT_SCRIPT);
    tools.script("lsblk", LSBLK_SCRIPT);
    tools.script("smartctl", SMARTCTL_SCRIPT);
    tools.write_file("lsblk.table", LSBLK_TABLE.toUtf8());
}

// Each row gives smartctl's answer and what all views must then hold. summary_styles has one entry
// per line of summary, so a line added to one needs an entry in the other. sudo_calls is 0 when
// the report stops before smartctl, 1 for a plain read and 2 when a second device type is tried.
void TestDriveReport::selection_fills_both_views_data()
{
    QTest::addColumn<QString>("mount_point");
    QTest::addColumn<QString>("report"); // what smartctl prints for /dev/sda
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("summary"); // the SMART view above the raw report
    QTest::addColumn<QStringList>("summary_styles");
    QTest::addColumn<QString>("raw"); // the raw report the SMART view ends with
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("sudo_calls");

    // The firmware says PASSED here, yet 7 waiting sectors make the overall line say Replace. The
    // ten styles are the heading, seven findings, the rule and the blank line before the raw
    // report.
    const QString remapped = QString::fromUtf8(fixture("drive_report/remapped-old-passed.txt"));
    QTest::newRow("passing drive with remapped sectors")
        << "/mnt/a" << remapped << "secret"
        << HEADING
            + "\n"
              "Overall: Replace – 7 sectors waiting to be remapped.\n"
              "Drive has reallocated sectors – monitor closely, risk is rising.\n"
              "Reallocated sectors detected: 8\n"
              "Drive has 74813 hours – beyond typical design life. Higher failure risk.\n"
              "Drive temperature: 39 °C – Temperature is within normal range.\n"
              "SMART firmware check: PASSED – no internal warnings.\n"
              "Sectors waiting to be remapped: 7 – the drive could not read them; back up your data now.\n"
            + RULE + "\n\n"
        << QStringList{"heading", "fail", "", "fail", "caution", "", "success", "fail", "", ""} << remapped.trimmed()
        << details("/dev/sda", LSBLK_TABLE, remapped.trimmed()) + "\n\n"
        << 1;

    const QString failed = QString::fromUtf8(fixture("drive_report/health-failed.txt"));
    QTest::newRow("failed drive") << "/mnt/a" << failed << "secret"
                                  << HEADING
            + "\n"
              "Overall: Replace – the drive's own health check failed.\n"
              "Drive has reallocated sectors – monitor closely, risk is rising.\n"
              "Reallocated sectors detected: 2015\n"
              "Drive has 74867 hours – beyond typical design life. Higher failure risk.\n"
              "Drive temperature: 48 °C – Slightly warm but acceptable.\n"
              "SMART firmware check: FAILED – replace immediately.\n"
            + RULE + "\n\n" << QStringList{"heading", "fail", "", "fail", "caution", "", "fail", "", ""}
                                  << failed.trimmed() << details("/dev/sda", LSBLK_TABLE, failed.trimmed()) + "\n\n"
                                  << 1;

    // The device is still /dev/sda, so the NVMe lines have to come from the report's content and
    // not from the device's name.
    const QString nvme = QString::fromUtf8(fixture("smartctl/report-nvme-warning-reliability-media-errors.txt"));
    QTest::newRow("NVMe drive with a critical warning") << "/mnt/a" << nvme << "secret"
                                                        << HEADING
            + "\n"
              "Overall: Replace – the drive's own health check failed.\n"
              "Drive has 10348 hours – relatively young, low wear.\n"
              "Drive temperature: 54 °C – Slightly warm but acceptable.\n"
              "SMART firmware check: FAILED – replace immediately.\n"
              "Critical warning from the drive: reliability degraded – back up your data now.\n"
              "Wear: 0 % of rated endurance used.\n"
              "Spare blocks: 100 % left (drive's limit: 10 %).\n"
              "Media errors: 384 – the drive could not read back some stored data.\n"
              "Written so far: 3.1 TB.\n"
            + RULE + "\n\n" << QStringList{"heading", "fail", "", "", "fail", "fail", "", "", "fail", "", "", ""}
                                                        << nvme.trimmed()
                                                        << details("/dev/sda", LSBLK_TABLE, nvme.trimmed()) + "\n\n"
                                                        << 1;

    // Reallocated sectors and power-on hours have no count in this expected summary, unlike the
    // SATA rows; six findings with the heading, rule and blank line make nine styles.
    const QString sas = QString::fromUtf8(fixture("smartctl/report-sas.txt"));
    QTest::newRow("SAS drive that passes") << "/mnt/a" << sas << "secret"
                                           << HEADING
            + "\n"
              "Overall: Good – no warning signs.\n"
              "Media health is excellent – no bad sectors remapped.\n"
              "Drive temperature: 34 °C – Excellent – drive running cool.\n"
              "SMART firmware check: PASSED – no internal warnings.\n"
              "Below the drive's own warning limit of 85 °C.\n"
              "First check of this drive on this computer; later checks will show what changed.\n"
            + RULE + "\n\n" << QStringList{"heading", "success", "", "", "success", "", "", "", ""}
                                           << sas.trimmed() << details("/dev/sda", LSBLK_TABLE, sas.trimmed()) + "\n\n"
                                           << 1;

    // This answer names the bridge but holds no drive data, so the window has to ask again with -d
    // sat. The fake script then prints report.sda.sat, and only that second answer may appear as
    // the raw report.
    const QString unknown_bridge = QStringLiteral("/dev/sda: Unknown USB bridge [0x7825:0xa2a4 (0x4101)]\n"
                                                  "Please specify device type with the -d option.\n");
    QTest::newRow("USB adapter read as SATA") << "/mnt/a" << unknown_bridge << "secret"
                                              << HEADING
            + "\n"
              "Overall: Replace – 7 sectors waiting to be remapped.\n"
              "Drive has reallocated sectors – monitor closely, risk is rising.\n"
              "Reallocated sectors detected: 8\n"
              "Drive has 74813 hours – beyond typical design life. Higher failure risk.\n"
              "Drive temperature: 39 °C – Temperature is within normal range.\n"
              "SMART firmware check: PASSED – no internal warnings.\n"
              "Sectors waiting to be remapped: 7 – the drive could not read them; back up your data now.\n"
              "Read through the USB adapter as SATA (smartctl -d sat).\n"
            + RULE + "\n\n" << QStringList{"heading", "fail", "", "fail", "caution", "", "success", "fail", "", "", ""}
                                              << remapped.trimmed()
                                              << details("/dev/sda", LSBLK_TABLE, remapped.trimmed()) + "\n\n"
                                              << 2;

    // findmnt answers nas.local:/share for this mount point, so there is no drive to ask. The
    // report text is written all the same, and a sudo count of 0 shows it was not fetched.
    QTest::newRow("no device") << "/mnt/nas" << remapped << "secret" << NO_OVERVIEW_BLOCK
                               << QStringList{"heading", "", ""} << ""
                               << "⚠ Could not determine device for selected path.\n\n"
                               << 0;

    // The drive is found and lsblk still runs, so the output view has its usual form with the
    // warning where smartctl's text would be. The same warning stands as the raw report in the
    // SMART view.
    QTest::newRow("no password") << "/mnt/a" << remapped << ""
                                 << HEADING
            + "\n⚠ No password is saved. Type your sudo password above and press Save.\n" + RULE + "\n\n"
                                 << QStringList{"heading", "fail", "", ""} << "⚠ No sudo password set."
                                 << details("/dev/sda", LSBLK_TABLE, "⚠ No sudo password set.") + "\n\n"
                                 << 0;
}

// Runs one selection per row and compares both text, line styles and tool calls.
void TestDriveReport::selection_fills_both_views()
{
    QFETCH(QString, mount_point);
    QFETCH(QString, report);
    QFETCH(QString, password);
    QFETCH(QString, summary);
    QFETCH(QStringList, summary_styles);
    QFETCH(QString, raw);
    QFETCH(QString, output);
    QFETCH(int, sudo_calls);

    FakeTools tools;
    use_fakes(tools);
    tools.write_file("report.sda", report.toUtf8());
    // Asked through a USB adapter as SATA, every drive here reads.
    tools.write_file("report.sda.sat", fixture("drive_report/remapped-old-passed.txt"));
    vellora::set_sudo_password(password);
    VelloraApp app(fake_nodes());
    auto *smart_box = widget<QTextEdit>(app, "smart_box");
    auto *output_box = widget<QTextEdit>(app, "output_box");
    auto *analysis_box = widget<QTextEdit>(app, "analysis_box");
    // Gives the view something to lose, so the check below can tell a view that was emptied from
    // one that was never touched.
    analysis_box->setPlainText("earlier verdict");
    const QStringList lines = fill_volumes(tools, app, {volume_at(mount_point)});

    select_line(app, lines.first());
    // Only the output view is waited for, so the checks below count on the SMART view being filled
    // by the time it has text.
    QTRY_VERIFY_WITH_TIMEOUT(!output_box->toPlainText().isEmpty(), 15000);

    const QString expected_smart = raw.isEmpty() ? summary : summary + raw + "\n";
    QCOMPARE(smart_box->toPlainText(), expected_smart);
    QCOMPARE(line_styles(smart_box), summary_styles + plain_lines(raw));
    QCOMPARE(output_box->toPlainText(), output);
    // The analysis view holds the self-test results of the drive shown: none
    // of this one's yet. A report that found no drive leaves it as it was.
    const bool no_drive = QLatin1String(QTest::currentDataTag()) == QLatin1String("no device");
    QCOMPARE(analysis_box->toPlainText(), no_drive ? QStringLiteral("earlier verdict") : QString());
    QCOMPARE(tools.call_count("sudo"), sudo_calls);
    if (sudo_calls > 0) {
        // The last call is compared because lsblk also answers the lookups that lead from a
        // partition to its drive. Asking about /dev/sda, although /dev/sda1 is what is mounted,
        // shows that the lookup worked.
        QCOMPARE(tools.args("lsblk", tools.call_count("lsblk")),
                 (QStringList{"-o", "NAME,MODEL,SERIAL,VENDOR,SIZE", "/dev/sda"}));
        // Calls are counted from 1. The first read never names a device type, not even in the USB
        // row, where -d sat belongs to the second call.
        QCOMPARE(tools.args("sudo", 1),
                 (QStringList{"-S", "env", "LC_ALL=C", "smartctl", "-i", "-A", "-H", "/dev/sda"}));
    }
}

void TestDriveReport::gathering_failure_is_shown_data()
{
    QTest::addColumn<bool>("without_sudo");
    QTest::addColumn<QByteArray>("lsblk_table");
    QTest::addColumn<QString>("names"); // a word the failure's description holds

    QTest::newRow("sudo cannot start") << true << LSBLK_TABLE.toUtf8() << "sudo";
    // The bytes 0xff and 0xfe occur in no valid UTF-8 text, so decoding this answer must fail.
    QTest::newRow("undecodable lsblk answer") << false << QByteArray("sda \xff\xfe model\n") << "";
}

// Breaks the gathering in two places, at sudo and at lsblk, and expects the same form of error in
// the output view and no overview in the SMART view.
void TestDriveReport::gathering_failure_is_shown()
{
    QFETCH(bool, without_sudo);
    QFETCH(QByteArray, lsblk_table);
    QFETCH(QString, names);

    FakeTools tools;
    use_fakes(tools);
    tools.write_file("lsblk.table", lsblk_table);
    tools.write_file("report.sda", "never read");
    VelloraApp app(fake_nodes());
    auto *smart_box = widget<QTextEdit>(app, "smart_box");
    auto *output_box = widget<QTextEdit>(app, "output_box");
    const QStringList lines = fill_volumes(tools, app, {volume_at("/mnt/a")});
    QTemporaryDir bin;
    if (without_sudo) {
        // The list is filled before this point and the links are made before PATH changes, since
        // both steps look programs up by name.
        link_path_without_sudo(bin.path());
        qputenv("PATH", bin.path().toLocal8Bit());
    }

    select_line(app, lines.first());
    QTRY_VERIFY_WITH_TIMEOUT(!output_box->toPlainText().isEmpty(), 15000);

    const QString output = output_box->toPlainText();
    const QString prefix = QStringLiteral("⚠ Error getting drive info: ");
    // The length check asks for a description between the prefix and the two closing newlines; the
    // prefix and newlines alone would not pass.
    QVERIFY2(output.startsWith(prefix) && output.endsWith("\n\n") && output.size() > prefix.size() + 2,
             qPrintable(output));
    QVERIFY2(output.contains(names), qPrintable(output));
    QCOMPARE(smart_box->toPlainText(), NO_OVERVIEW_BLOCK);
    // Four entries for a block with two lines of text, because its two final newlines leave two
    // empty lines. The warning itself is plain here, not marked as a failure.
    QCOMPARE(line_styles(smart_box), (QStringList{"heading", "", "", ""}));
    // Holds for both rows, so an lsblk answer that cannot be decoded must end the gathering before
    // smartctl runs.
    QCOMPARE(tools.call_count("smartctl"), 0);
}

void TestDriveReport::selection_without_mount_point_does_nothing_data()
{
    QTest::addColumn<bool>("in_map");

    QTest::newRow("line missing from the map") << false;
    QTest::newRow("empty mount point") << true;
}

// Selects a row that has no mount point to look up, then a good one. The tool calls counted at the
// end show whether the first selection started anything.
void TestDriveReport::selection_without_mount_point_does_nothing()
{
    QFETCH(bool, in_map);

    FakeTools tools;
    use_fakes(tools);
    tools.write_file("report.sda", "report of drive A");
    const vellora::DfRow good{"/dev/sda1", "ext4", "100G", "1G", "90G", "10%", "/mnt/a"};
    const vellora::DfRow odd{"/dev/sdc1", "ext4", "100G", "1G", "90G", "10%", QString()};
    // df never lists a row without a mount point; the window's first probe can.
    vellora::StartupProbe first;
    first.volumes.rows = in_map ? QList{odd, good} : QList{good};
    // One UUID entry per row, as the two lists are matched by position.
    first.volumes.uuids.resize(size_t(first.volumes.rows.size()), {"U", nullptr});
    // The probe is captured by reference, so it has to be declared before the window and thus
    // outlive it.
    VelloraApp app(fake_nodes(), [&] { return first; });
    auto *volumes_box = widget<QListWidget>(app, "volumes_box");
    auto *smart_box = widget<QTextEdit>(app, "smart_box");
    auto *output_box = widget<QTextEdit>(app, "output_box");
    // For a row in the map the text must be what the window itself shows, since select_line looks
    // for an exact match. The other text is put into the list by hand, so the window has no volume
    // for it.
    const QString odd_line = in_map ? vellora::volume_line(odd, "U") : QStringLiteral("odd line");
    if (!in_map)
        volumes_box->insertItem(0, odd_line);
    QCOMPARE(volumes_box->count(), 2);
    smart_box->setPlainText("earlier report");

    vellora::test::widget<vellora::VolumeList>(app, QStringLiteral("volume_list"))
        ->on_volume_select(); // nothing selected yet
    select_line(app, odd_line);
    // Read straight after the selection, so it catches only an immediate change; the findmnt count
    // below covers work done in the background.
    QCOMPARE(smart_box->toPlainText(), QStringLiteral("earlier report"));
    // A later good selection shows that only it reached the tools.
    select_line(app, vellora::volume_line(good, "U"));
    QTRY_VERIFY_WITH_TIMEOUT(!output_box->toPlainText().isEmpty(), 15000);
    // A lookup for the odd row, or for the call made with nothing selected, would raise this count
    // above 1.
    QCOMPARE(tools.call_count("findmnt"), 1);
    QCOMPARE(tools.args("findmnt", 1).last(), QStringLiteral("/mnt/a"));
}

void TestDriveReport::newest_selection_wins_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<int>("first");

    // The held drive answers last: a slow, dying disk among healthy ones.
    QTest::newRow("slow drive, then a fast one") << "sda" << 0;
    // Drive A is the held one in both rows; only the order of selection differs. So the late
    // answer is unwanted in the first row and the one to show in the second.
    QTest::newRow("fast drive, then a slow one") << "sda" << 1;
}

// Starts two reports, makes B finish before A, and expects the views to follow the order of
// selection, not the order of arrival.
void TestDriveReport::newest_selection_wins()
{
    QFETCH(QString, held);
    QFETCH(int, first);

    FakeTools tools;
    use_fakes(tools);
    tools.write_file("report.sda", "report of drive A");
    tools.write_file("report.sdb", "report of drive B");
    tools.write_file("hold." + held, "");
    VelloraApp app(fake_nodes());
    auto *smart_box = widget<QTextEdit>(app, "smart_box");
    auto *output_box = widget<QTextEdit>(app, "output_box");
    const QStringList lines = fill_volumes(tools, app, {volume_at("/mnt/a"), volume_at("/mnt/b")});
    const int second = 1 - first;
    const QString chosen = second == 0 ? "A" : "B";
    const QString other = second == 0 ? "B" : "A";

    select_line(app, lines.at(first));
    select_line(app, lines.at(second));
    // B has to be finished before A is released, or the order of the answers would be left to
    // chance. In the second row this also means that B's worker runs to its end although A has
    // been chosen since.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(tools.dir() + "/done.sdb"), 30000);
    tools.write_file("release." + held, "");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(tools.dir() + "/done.sda"), 30000);
    // Both workers are done; let every post they made arrive.
    QTRY_VERIFY_WITH_TIMEOUT(smart_box->toPlainText().endsWith("\nreport of drive " + chosen + "\n"), 30000);
    // In the first row the text waited for above can be there before A's late answer arrives. The
    // script writes its done file before the window has handled the output, so this pause gives
    // that answer time to do harm.
    QTest::qWait(200);

    QVERIFY(smart_box->toPlainText().endsWith("\nreport of drive " + chosen + "\n"));
    QVERIFY(!smart_box->toPlainText().contains("drive " + other));
    QVERIFY(!output_box->toPlainText().contains("drive " + other));
}

// A list read afresh (Refresh Drives, or after Unmount & Stop Drive) has no
// selection: a report still on its way for the old list is dropped.
void TestDriveReport::fresh_list_drops_a_report_on_its_way()
{
    FakeTools tools;
    use_fakes(tools);
    tools.write_file("report.sda", "report of drive A");
    tools.write_file("hold.sda", "");
    VelloraApp app(fake_nodes());
    auto *smart_box = widget<QTextEdit>(app, "smart_box");
    const QStringList lines = fill_volumes(tools, app, {volume_at("/mnt/a")});

    select_line(app, lines.at(0));
    // Makes sure the worker has got as far as smartctl, so the list is renewed while a report is
    // really under way.
    QTRY_VERIFY_WITH_TIMEOUT(tools.call_count("smartctl") >= 1, 30000);
    vellora::test::widget<vellora::VolumeList>(app, QStringLiteral("volume_list"))->list_volumes();
    tools.write_file("release.sda", "");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(tools.dir() + "/done.sda"), 30000);
    // A dropped report gives no signal to wait for, so a fixed second is allowed for it to turn
    // up. The test wrote nothing into the SMART view, so any text there must come from that
    // report.
    QTest::qWait(1000);

    QCOMPARE(smart_box->toPlainText(), QString());
    QCOMPARE(widget<QListWidget>(app, "volumes_box")->selectedItems().size(), 0);
}

// Presses the same row twice. The second press changes no selection, so its report can only come
// from the press itself.
void TestDriveReport::pressing_the_selected_row_fetches_again()
{
    FakeTools tools;
    use_fakes(tools);
    tools.write_file("report.sda", "report of drive A");
    VelloraApp app(fake_nodes());
    // The row needs a laid-out position on screen before its rectangle can be used for a mouse
    // press. That rectangle is in viewport coordinates, which is why the clicks go to the
    // viewport.
    app.show();
    auto *volumes_box = widget<QListWidget>(app, "volumes_box");
    const QStringList lines = fill_volumes(tools, app, {volume_at("/mnt/a")});
    const QRect row = volumes_box->visualItemRect(volumes_box->item(0));

    // The first press selects the row: one report, not two.
    QTest::mouseClick(volumes_box->viewport(), Qt::LeftButton, {}, row.center());
    QTRY_COMPARE_WITH_TIMEOUT(tools.call_count("smartctl"), 1, 30000);
    // The wait above ends at the first call, so a second one started by the same press would be
    // missed without this pause.
    QTest::qWait(100);
    QCOMPARE(tools.call_count("smartctl"), 1);
    QTest::mouseClick(volumes_box->viewport(), Qt::LeftButton, {}, row.center());
    QTRY_COMPARE_WITH_TIMEOUT(tools.call_count("smartctl"), 2, 30000);
}

// With a row already selected, saving the password must fetch its report again without another
// press on the row.
void TestDriveReport::saving_a_password_fetches_again()
{
    FakeTools tools;
    use_fakes(tools);
    tools.write_file("report.sda", "report of drive A");
    VelloraApp app(fake_nodes());
    const QStringList lines = fill_volumes(tools, app, {volume_at("/mnt/a")});
    select_line(app, lines.first());
    QTRY_COMPARE_WITH_TIMEOUT(tools.call_count("smartctl"), 1, 30000);

    widget<QLineEdit>(app, "pw_entry")->setText("secret");
    {
        // Has to exist before Return is pressed, because the message box opens during that key
        // press and its text is compared right after.
        vellora::test::MessageBoxCatcher dialog;
        QTest::keyClick(widget<QLineEdit>(app, "pw_entry"), Qt::Key_Return);
        QCOMPARE(dialog.text, QStringLiteral("Password saved for this session."));
    }
    QTRY_COMPARE_WITH_TIMEOUT(tools.call_count("smartctl"), 2, 30000);
}

// Holds smartctl and checks that the window still handles timers and typing, and keeps the earlier
// texts until the new report is there.
void TestDriveReport::window_keeps_running_while_report_gathers()
{
    FakeTools tools;
    use_fakes(tools);
    tools.write_file("report.sda", "report of drive A");
    tools.write_file("hold.sda", "");
    VelloraApp app(fake_nodes());
    auto *smart_box = widget<QTextEdit>(app, "smart_box");
    auto *output_box = widget<QTextEdit>(app, "output_box");
    const QStringList lines = fill_volumes(tools, app, {volume_at("/mnt/a")});
    smart_box->setPlainText("earlier report");
    output_box->setPlainText("earlier details");

    select_line(app, lines.first());
    // The selection has returned while smartctl is held: it never waits for it.
    QTRY_COMPARE_WITH_TIMEOUT(tools.call_count("smartctl"), 1, 15000);
    // Proves that smartctl is still held at this point. The script stops waiting by itself after
    // 250 sleeps of 0.1 s, about 25 seconds, so a longer test between hold and release would lose
    // its grip.
    QVERIFY(!QFile::exists(tools.dir() + "/done.sda"));
    bool timer_ran = false;
    // Fires only when the event loop gets to run, so a window blocked by the report would leave
    // timer_ran false.
    QTimer::singleShot(0, &app, [&] { timer_ran = true; });
    QTRY_VERIFY(timer_ran);
    // The typed text goes in at the cursor, and the comparison expects it after the earlier
    // details.
    output_box->moveCursor(QTextCursor::End);
    QTest::keyClicks(output_box, " typed");
    QCOMPARE(output_box->toPlainText(), QStringLiteral("earlier details typed"));
    QCOMPARE(smart_box->toPlainText(), QStringLiteral("earlier report"));

    tools.write_file("release.sda", "");
    // The report replaces the whole output view, the typed text included, since the view now has
    // to start with the drive's own line.
    QTRY_VERIFY_WITH_TIMEOUT(output_box->toPlainText().startsWith("Drive info for /dev/sda:"), 15000);
    QVERIFY(smart_box->toPlainText().endsWith("\nreport of drive A\n"));
}

// Compares the window's report for the root drive with one put together here from separate runs of
// the same commands. It needs the real tools and the right to run smartctl through sudo.
void TestDriveReport::real_drive_report()
{
    vellora::set_sudo_password("unused by root");
    VelloraApp app; // the real tools, sudo and smartctl
    auto *smart_box = widget<QTextEdit>(app, "smart_box");
    auto *output_box = widget<QTextEdit>(app, "output_box");
    const std::optional<QString> base =
        vellora::test::widget<vellora::VolumeList>(app, QStringLiteral("volume_list"))->resolve_base_device("/");
    // Taken where the root file system has no drive beneath it, such as a network or in-memory
    // root.
    if (!base)
        QSKIP("the root file system is not on a drive here");
    // Listed through the fakes, which are gone again before the report runs.
    const QString line = [&] {
        FakeTools listing;
        return fill_volumes(listing, app, {{*base, "/", {}}}).first();
    }();

    select_line(app, line);
    QTRY_VERIFY_WITH_TIMEOUT(!output_box->toPlainText().isEmpty(), 90000);

    QStringList smartctl_args{"-S", "env", "LC_ALL=C", "smartctl", "-i", "-A", "-H"};
    // NVMe drives are asked for their capabilities as well, so the expected report needs the same
    // extra option or the two texts would differ.
    if (base->startsWith("/dev/nvme"))
        smartctl_args << "-c";
    const QString raw = run_myself("sudo", smartctl_args << *base, "unused by root\n");
    const QString lsblk_info = run_myself("lsblk", {"-o", "NAME,MODEL,SERIAL,VENDOR,SIZE", *base});
    QVERIFY(!raw.isEmpty());
    // With how the drive was read (a virtual disk has no type to find).
    const vellora::DeviceTypeOutcome outcome = vellora::run_smartctl_report(*base).outcome;
    QString summary;
    // The expected verdict is worked out from the report fetched here: its values are read,
    // assessed and turned into the overall line that summary_block then places among the others.
    const vellora::StyledLine overall = vellora::overall_line(vellora::assess_drive(vellora::drive_values(raw)));
    for (const vellora::StyledLine &line : vellora::summary_block(true, raw, outcome, {}, overall))
        summary += line.text + '\n';
    // The window and this test ran smartctl at different moments, so the clock line is blanked on
    // both sides before comparing.
    QCOMPARE(without_clock(smart_box->toPlainText()), without_clock(summary + raw + "\n"));
    // The other styles depend on the state of the drive in the machine, so only the heading can be
    // known beforehand.
    QCOMPARE(line_styles(smart_box).first(), QStringLiteral("heading"));
    QCOMPARE(without_clock(output_box->toPlainText()), without_clock(details(*base, lsblk_info, raw) + "\n\n"));
}

// Supplies main() with the application object that widgets need. The moc output is included after
// it because a class with Q_OBJECT declared in a .cpp file needs its generated code in the same
// file.
QTEST_MAIN(TestDriveReport)
#include "tst_drive_report.moc"
