// The drive list: every drive's row and its words, reading all drives with
// one password without waking the sleeping ones, a refused password, Check
// Now, choosing a drive, and drives that come and go.
#include "history/history_file.h"
#include "history/history_store.h"
#include "message_box_catcher.h"
#include "support/fake_tools.h"
#include "tools/device_events.h"
#include "tools/password_store.h"
#include "widgets/contrast.h"
#include "widgets/plain_tooltip.h"
#include "window/drive_rows.h"
#include "window/styles.h"
#include "window/vellora_app.h"
#include "window_access.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QTextEdit>
#include <QtTest>

#include <sys/socket.h>
#include <unistd.h>

using vellora::DriveRow;
using vellora::RowState;
using vellora::VelloraApp;
using vellora::test::FakeTools;
using vellora::test::fixture;
using vellora::test::widget;

namespace {

// With no accept_password call, tests use this value without telling the sudo fake to expect it.
const QString PASSWORD = QStringLiteral("hunter2");

// lsblk: the drive listing (-J -d), the mount tree (-J -o), a drive's
// identity table, a device's kernel name and the device tree.
const QByteArray LSBLK_SCRIPT = R"(for dev; do :; done
case "$1 $2" in
"-J -d") cat "$FAKE_DIR/drives.json" ;;
"-J -o") cat "$FAKE_DIR/mounts.json" ;;
"-o NAME,MODEL,SERIAL,VENDOR,SIZE") printf 'NAME MODEL\n%s table\n' "${dev#/dev/}" ;;
"-dno KNAME") echo "${dev#/dev/}" ;;
"-lno KNAME,PKNAME") printf 'sda\nsda1 sda\nsdb\nsdc\nnvme0n1\n' ;;
esac
)";

// smartctl: with -n and asleep.NAME present, the standby answer and exit 3;
// else report.NAME; -t prints that the test started.
const QByteArray SMARTCTL_SCRIPT = R"(for dev; do :; done
name=${dev#/dev/}
case " $* " in
*" -t "*) echo "Testing has begun."; exit 0 ;;
*" -n "*) if [ -e "$FAKE_DIR/asleep.$name" ]; then cat "$FAKE_DIR/standby"; exit 3; fi ;;
esac
cat "$FAKE_DIR/report.$name"
)";

// tran and model are inserted as raw JSON, so the caller supplies the quotes or passes null:
// "\"sata\"" becomes "tran":"sata", while null stays a JSON null. name and subsystems get their
// quotes here. Nothing is escaped, so a quote or backslash inside a name would break the listing.
QByteArray drive_entry(const QByteArray &name, const QByteArray &tran, qint64 size, const QByteArray &model,
                       const QByteArray &subsystems = "block:scsi:pci")
{
    return "{\"name\":\"" + name + "\",\"path\":\"/dev/" + name + "\",\"type\":\"disk\",\"tran\":" + tran
        + ",\"model\":" + model + ",\"serial\":\"S-" + name + "\",\"size\":" + QByteArray::number(size)
        + ",\"rota\":true,\"rm\":false,\"hotplug\":false,\"vendor\":\"ATA     \",\"subsystems\":\"" + subsystems
        + "\"}";
}

// sda: SATA, mounted; sdb: SATA, nothing mounted, asleep; nvme0n1; vda: virtio.
const QByteArray FOUR_DRIVES = "{\"blockdevices\":[" + drive_entry("sda", "\"sata\"", 1000204886016, "\"WDC WD10\"")
    + "," + drive_entry("sdb", "\"sata\"", 2000398934016, "\"ST2000\"") + ","
    + drive_entry("nvme0n1", "\"nvme\"", 512110190592, "null", "block:nvme:pci") + ","
    + drive_entry("vda", "null", 274877906944, "null", "block:virtio:pci") + "]}";

// sda covers three cases: a mounted partition, a volume nested one level deeper under an unmounted
// partition, and swap. The tooltip is expected to name /mnt/a and /home but not [SWAP], so the
// walk must go through all levels and skip what is not a path.
const QByteArray MOUNTS = R"({"blockdevices":[
 {"name":"sda","mountpoint":null,"children":[
   {"name":"sda1","mountpoint":"/mnt/a"},
   {"name":"sda2","mountpoint":null,"children":[{"name":"vg-home","mountpoint":"/home"}]},
   {"name":"sda3","mountpoint":"[SWAP]"}]},
 {"name":"sdb","mountpoint":null},
 {"name":"nvme0n1","mountpoint":null},
 {"name":"vda","mountpoint":null}]})";

// sdc is here although the first listing lacks it, because two tests plug it in later. vda is
// absent.
const QStringList NODES = {"/dev/sda", "/dev/sda1", "/dev/sdb", "/dev/sdc", "/dev/nvme0n1"};

// Replaces only the check for device nodes, so that no result depends on the disks of the test
// machine; the other options keep their defaults.
vellora::VelloraOptions fake_nodes()
{
    vellora::VelloraOptions options;
    options.device_exists = [](const QString &path) { return NODES.contains(path); };
    return options;
}

// The fakes for FOUR_DRIVES: sda reads Good, sdb sleeps, the NVMe drive
// reads Replace; one volume, on sda.
void fake_drives(FakeTools &tools)
{
    // Call this before building the window, which lists the drives in its constructor. A test that
    // needs another answer overwrites the file or calls accept_password afterwards.
    tools.script("lsblk", LSBLK_SCRIPT);
    tools.script("smartctl", SMARTCTL_SCRIPT);
    tools.write_file("drives.json", FOUR_DRIVES);
    tools.write_file("mounts.json", MOUNTS);
    tools.write_file("standby", fixture("check/standby.txt"));
    tools.write_file("report.sda", fixture("smartctl/report-ata-hdd-mid-life.txt"));
    // sdb has a report too, for the reads that do wake it or find it awake.
    tools.write_file("report.sdb", fixture("smartctl/report-ata-hdd-mid-life.txt"));
    tools.write_file("report.nvme0n1", fixture("smartctl/report-nvme-warning-spare-and-read-only.txt"));
    // The file's presence alone makes sdb sleep; its content is not used. A read without -n gets
    // the report all the same.
    tools.write_file("asleep.sdb", "");
    vellora::test::fake_volumes(tools, {{"/dev/sda1", "/mnt/a", "A1B2"}});
    tools.script("findmnt", "echo /dev/sda1\n");
}

QListView *drives_view(const VelloraApp &app)
{
    return widget<QListView>(app, QStringLiteral("drives_view"));
}

QStringList row_texts(const VelloraApp &app)
{
    QStringList texts;
    const QAbstractItemModel *model = drives_view(app)->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data().toString();
    return texts;
}

QString state_of(const VelloraApp &app, int row)
{
    return row_texts(app).value(row).section('\n', 1);
}

// Types the password and presses Return as a user would. The catcher lives only until this
// function returns, so the message must come while the key is handled. The reads this starts are
// still running afterwards, and callers wait for them.
void save_password(const VelloraApp &app, const QString &password)
{
    auto *pw_entry = widget<QLineEdit>(app, QStringLiteral("pw_entry"));
    pw_entry->setText(password);
    vellora::test::MessageBoxCatcher saved;
    QTest::keyClick(pw_entry, Qt::Key_Return);
}

// The smartctl calls' argument lists for device, in order.
QList<QStringList> smartctl_calls(const FakeTools &tools, const QString &device)
{
    // The fake counts calls from 1. A call belongs to the device named by its last argument, and
    // self-test calls are included, so the size of the list is the number of times smartctl ran on
    // that drive.
    QList<QStringList> calls;
    for (int call = 1; call <= tools.call_count("smartctl"); ++call) {
        const QStringList args = tools.args("smartctl", call);
        if (args.value(args.size() - 1) == device)
            calls << args;
    }
    return calls;
}

void select_row(const VelloraApp &app, int row)
{
    // Moves the current index and the selection together; setting just one of them would leave the
    // keyboard position and the marked row apart.
    QListView *view = drives_view(app);
    view->selectionModel()->setCurrentIndex(view->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

QAction *action(const VelloraApp &app, const QString &name)
{
    auto *found = app.findChild<QAction *>(name);
    if (!found)
        vellora::test::fail_window_access("no action " + name);
    return found;
}

} // namespace

// Tests that open a window declare FakeTools before it, so the window is destroyed first and never
// outlives the tools it runs. They share the saved password, which is why init clears it.
class TestDrivePanel : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and data row. A password left by the previous test would let
    // a new window read at once, where the tests expect it to ask first.
    void init() { vellora::set_sudo_password({}); }

    void row_words_data()
    {
        // The enums are carried as int and cast back in row_words, so they need no meta-type of
        // their own.
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("temperature"); // -1: none read
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("text");
        // Keeps the values in the order of the columns above, which newRow depends on, and does
        // the casts in one place.
        const auto add = [](const char *name, RowState state, vellora::DriveLevel level, int temperature,
                            const QString &model, const QString &text) {
            QTest::newRow(name) << int(state) << int(level) << temperature << model << text;
        };
        using L = vellora::DriveLevel;
        // The state picks the second line and the level counts only once the drive has been read:
        // this row and the one named "unknown" share a level but show different words.
        add("before a password", RowState::needs_password, L::unknown, -1, "ST2000",
            u"/dev/sdb \u2013 ST2000 \u2013 2 TB\nEnter the password to read its health."_qs);
        add("reading", RowState::reading, L::unknown, -1, "ST2000",
            u"/dev/sdb \u2013 ST2000 \u2013 2 TB\nReading\u2026"_qs);
        add("watch with temperature", RowState::read, L::watch, 41, "ST2000",
            u"/dev/sdb \u2013 ST2000 \u2013 2 TB\nWatch \u2013 41 \u00B0C"_qs);
        // Covers both gaps at once: an empty model becomes "Unknown model", and with no
        // temperature the dash goes too, leaving just "Good".
        add("good without temperature", RowState::read, L::good, -1, "",
            u"/dev/sdb \u2013 Unknown model \u2013 2 TB\nGood"_qs);
        add("replace", RowState::read, L::replace, 52, "ST2000",
            u"/dev/sdb \u2013 ST2000 \u2013 2 TB\nReplace \u2013 52 \u00B0C"_qs);
        add("unknown", RowState::read, L::unknown, -1, "ST2000", u"/dev/sdb \u2013 ST2000 \u2013 2 TB\nUnknown"_qs);
        add("asleep", RowState::asleep, L::asleep, -1, "ST2000",
            u"/dev/sdb \u2013 ST2000 \u2013 2 TB\nAsleep \u2013 not woken"_qs);
        add("virtual", RowState::virtual_disk, L::unknown, -1, "",
            u"/dev/sdb \u2013 Unknown model \u2013 2 TB\nVirtual disk \u2013 no SMART data"_qs);
        add("unreadable", RowState::unreadable, L::unknown, -1, "ST2000",
            u"/dev/sdb \u2013 ST2000 \u2013 2 TB\nCould not read: the password was not accepted."_qs);
    }

    void row_words()
    {
        QFETCH(int, state);
        QFETCH(int, level);
        QFETCH(int, temperature);
        QFETCH(QString, model);
        QFETCH(QString, text);
        DriveRow row;
        row.drive.path = "/dev/sdb";
        row.drive.model = model;
        row.drive.size = 2000398934016;
        row.state = RowState(state);
        row.level = vellora::DriveLevel(level);
        // Below zero the field is left unset, which is how a row says that no temperature was
        // read; storing -1 would instead be a reading.
        if (temperature >= 0)
            row.temperature = temperature;
        // Only an unreadable row has a reason to show, so the other rows leave it empty.
        if (row.state == RowState::unreadable)
            row.reason = vellora::PASSWORD_NOT_ACCEPTED;
        QCOMPARE(vellora::row_text(row), text);
    }

    void sizes_data()
    {
        // Sizes count in powers of 1000, as drives are sold, not 1024: 2000398934016 bytes are
        // 2.0004 TB and shown as "2 TB".
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("words");
        QTest::newRow("512 GB NVMe") << qint64(512110190592) << "512 GB";
        QTest::newRow("2 TB disk") << qint64(2000398934016) << "2 TB";
        QTest::newRow("1 TB disk") << qint64(1000204886016) << "1 TB";
        // Terabytes keep one decimal, dropped when it is zero: 1.5003 becomes "1.5 TB", while
        // 1.0002 in the row above becomes "1 TB".
        QTest::newRow("1.5 TB") << qint64(1500301910016) << "1.5 TB";
        QTest::newRow("3.84 TB SSD") << qint64(3840755982336) << "3.8 TB";
        // Gigabytes are rounded to whole numbers: 15.73 becomes 16.
        QTest::newRow("16 GB stick") << qint64(15728640000) << "16 GB";
        // The case where rounding crosses the unit: 999.65 GB rounds to 1000, which has to be
        // written as "1 TB" and not "1000 GB".
        QTest::newRow("just under 1 TB") << qint64(999653638144) << "1 TB";
    }

    void sizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, words);
        QCOMPARE(vellora::size_words(bytes), words);
    }

    // The level's colour is the verdict colour of the view's palette: the
    // light one on a light palette, a readable light variant on a dark one.
    void row_colours_follow_the_palette_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("light");
        QTest::newRow("good") << int(vellora::DriveLevel::good) << "#156d22";
        QTest::newRow("watch") << int(vellora::DriveLevel::watch) << "#8a6d00";
        QTest::newRow("replace") << int(vellora::DriveLevel::replace) << "#a31212";
        QTest::newRow("unknown: the view's own") << int(vellora::DriveLevel::unknown) << "";
    }

    void row_colours_follow_the_palette()
    {
        QFETCH(int, level);
        QFETCH(QString, light);
        // The model is tested without a view or window. The palette is set by hand, so the
        // desktop's theme cannot change the outcome.
        vellora::DriveListModel model;
        DriveRow row;
        row.drive.path = "/dev/sda";
        row.state = RowState::read;
        row.level = vellora::DriveLevel(level);
        model.set_rows({row});
        QPalette palette;
        palette.setColor(QPalette::Window, QColor("#efefef"));
        palette.setColor(QPalette::Base, QColor("#ffffff"));
        model.set_palette(palette);
        const QVariant shown = model.index(0).data(Qt::ForegroundRole);
        // An invalid value makes the view use its own text colour, which is right for a level that
        // carries no verdict.
        if (light.isEmpty()) {
            QVERIFY(!shown.isValid());
            return;
        }
        QCOMPARE(shown.value<QBrush>().color(), QColor(light));
        // The same model gets a second palette, so a colour worked out once and kept would fail
        // here. On dark the exact shade is left open; only its contrast with Base, the background
        // of a list, is checked.
        palette.setColor(QPalette::Window, QColor("#353535"));
        palette.setColor(QPalette::Base, QColor("#2a2a2a"));
        model.set_palette(palette);
        const QColor dark = model.index(0).data(Qt::ForegroundRole).value<QBrush>().color();
        QVERIFY2(vellora::contrast_ratio(dark, palette.color(QPalette::Base)) >= vellora::VERDICT_CONTRAST,
                 qPrintable(dark.name()));
    }

    // Every listed drive, mounted or not, before a password; the tooltip
    // names transport, serial and the mount points of all that is on it.
    void lists_every_drive()
    {
        FakeTools tools;
        fake_drives(tools);
        VelloraApp app(fake_nodes());
        // Compared without waiting, so the drives must be listed by the time the constructor
        // returns. vda shows its final words already, as it is never read, and its 274877906944
        // bytes round to 275 GB.
        QCOMPARE(
            row_texts(app),
            QStringList({u"/dev/sda \u2013 WDC WD10 \u2013 1 TB\nEnter the password to read its health."_qs,
                         u"/dev/sdb \u2013 ST2000 \u2013 2 TB\nEnter the password to read its health."_qs,
                         u"/dev/nvme0n1 \u2013 Unknown model \u2013 512 GB\nEnter the password to read its health."_qs,
                         u"/dev/vda \u2013 Unknown model \u2013 275 GB\nVirtual disk \u2013 no SMART data"_qs}));
        // The expected text goes through plain_tooltip as well, so this fixes the words and their
        // order but not how the tooltip is wrapped. /home comes from the volume nested under sda2.
        QCOMPARE(drives_view(app)->model()->index(0, 0).data(Qt::ToolTipRole).toString(),
                 vellora::plain_tooltip("Transport: SATA\nSerial: S-sda\nMounted: /mnt/a, /home"));
        QCOMPARE(drives_view(app)->model()->index(2, 0).data(Qt::ToolTipRole).toString(),
                 vellora::plain_tooltip("Transport: NVMe\nSerial: S-nvme0n1\nMounted: nothing"));
        QVERIFY(widget<QLabel>(app, "drives_problem")->isHidden());
        // Listing alone must not start smartctl: no password has been given, and a read could wake
        // a drive.
        QCOMPARE(tools.call_count("smartctl"), 0);
    }

    // The strip sits between the Options menu and the volumes, in the tab
    // order too, and a small window still keeps the SMART view's 8 lines.
    void strip_in_a_small_window()
    {
        FakeTools tools;
        fake_drives(tools);
        VelloraApp app(fake_nodes());
        // Focus, key presses and layout sizes count only for a window that is really on screen,
        // hence the wait for exposure.
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        drives_view(app)->setFocus();
        // Tab must go to the volumes and Shift+Tab back to the list, which shows that nothing lies
        // between them in either direction.
        QTest::keyClick(drives_view(app), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), widget<QListWidget>(app, "volumes_box"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), drives_view(app));
        // The new size may arrive later through the event loop, so it is awaited before anything
        // is measured.
        app.resize(800, 600);
        QTRY_COMPARE(app.size(), QSize(800, 600));
        auto *smart_box = widget<QTextEdit>(app, "smart_box");
        // Measured in line heights of each widget's own font, so the limits hold whatever font the
        // machine has.
        QVERIFY(smart_box->height() >= 8 * smart_box->fontMetrics().lineSpacing());
        QVERIFY(drives_view(app)->height() >= 2 * drives_view(app)->fontMetrics().lineSpacing());
        // Both positions are relative to the parent widget, so this comparison needs the two to
        // share one.
        QVERIFY(drives_view(app)->geometry().bottom() < widget<QListWidget>(app, "volumes_box")->geometry().top());
    }

    void listing_failure_leaves_the_volumes()
    {
        FakeTools tools;
        fake_drives(tools);
        // The fake lsblk still exits with 0, but its output is no longer JSON. The text it printed
        // instead is expected in the label, without its final newline. The mount tree and the
        // volumes keep their normal answers.
        tools.write_file("drives.json", "lsblk: unknown column: SUBSYSTEMS\n");
        VelloraApp app(fake_nodes());
        QVERIFY(row_texts(app).isEmpty());
        auto *problem = widget<QLabel>(app, "drives_problem");
        QVERIFY(!problem->isHidden());
        QVERIFY(drives_view(app)->isHidden());
        QCOMPARE(problem->text(), "Could not list drives: lsblk: unknown column: SUBSYSTEMS");
        // The label shows another program's output, which must not be taken for rich text if it
        // happens to contain markup.
        QCOMPARE(problem->textFormat(), Qt::PlainText);
        // The volume is still listed, so a failed drive listing takes nothing else down with it.
        QCOMPARE(vellora::test::shown_lines(app).size(), 1);
    }

    // Saving the password reads every drive but the virtual one, none
    // woken: the sleeping one answers once and is left alone.
    void one_password_reads_every_drive()
    {
        FakeTools tools;
        fake_drives(tools);
        VelloraApp app(fake_nodes());
        save_password(app, PASSWORD);
        // The rows change as their reads finish, so each is awaited in turn. The virtual disk's
        // words are compared directly, since they do not depend on a read.
        QTRY_COMPARE_WITH_TIMEOUT(state_of(app, 0), u"Good \u2013 36 \u00B0C"_qs, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(state_of(app, 1), u"Asleep \u2013 not woken"_qs, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(state_of(app, 2).startsWith(u"Replace \u2013 "_qs), 20000);
        QCOMPARE(state_of(app, 3), u"Virtual disk \u2013 no SMART data"_qs);
        // Only the first call is checked for each drive, since that is the one that could wake it.
        // The arguments are joined to prove that they come in this order and next to each other.
        // With standby,3 smartctl exits with 3 for a sleeping drive, as the fake does.
        for (const QString device : {"/dev/sda", "/dev/sdb", "/dev/nvme0n1"}) {
            const QList<QStringList> calls = smartctl_calls(tools, device);
            QVERIFY2(!calls.isEmpty(), qPrintable(device));
            QVERIFY2(calls.first().join(' ').contains("-n standby,3 -i -A -H"), qPrintable(calls.first().join(' ')));
        }
        // A standby answer is final for the round: a second call would mean it was retried as a
        // failure.
        QCOMPARE(smartctl_calls(tools, "/dev/sdb").size(), 1);
        QVERIFY(smartctl_calls(tools, "/dev/vda").isEmpty());
        // The readings are in the drive history, like a volume's report (the
        // NVMe drive's report alone names a serial).
        QCOMPARE(vellora::count_records(vellora::history_file_path()), 1);
        // Readable colours: Replace in the fail colour.
        QVERIFY(drives_view(app)->model()->index(2, 0).data(Qt::ForegroundRole).isValid());
    }

    // A refused password ends the round after one sudo: several wrong
    // attempts at once could lock the account.
    void refused_password_starts_one_sudo()
    {
        FakeTools tools;
        fake_drives(tools);
        // From here on the sudo fake takes no other password than "right".
        tools.accept_password("right");
        VelloraApp app(fake_nodes());
        // Returns while the first read is still under way, so the row chosen next is picked before
        // the answer from sudo is known.
        save_password(app, "wrong");
        // Chosen while the first drive waits for sudo: not read with the
        // refused password.
        select_row(app, 2);
        const QString refused = u"Could not read: the password was not accepted."_qs;
        // Only row 0 is awaited; the others are compared at once, so the refusal has to reach all
        // waiting rows in the same step.
        QTRY_COMPARE_WITH_TIMEOUT(state_of(app, 0), refused, 20000);
        QCOMPARE(state_of(app, 1), refused);
        QCOMPARE(state_of(app, 2), refused);
        QCOMPARE(state_of(app, 3), u"Virtual disk \u2013 no SMART data"_qs);
        // Leaves time for a late second attempt to show up, as the count would otherwise be taken
        // too early to notice one.
        QTest::qWait(300);
        QCOMPARE(tools.call_count("sudo"), 1);
    }

    // A drive chosen while the first one waits for sudo is read once sudo
    // took the password, and its report shown.
    void drive_chosen_during_first_read_follows_it()
    {
        FakeTools tools;
        fake_drives(tools);
        // The password is right this time, but sudo's answer is still pending when the row is
        // chosen below.
        tools.accept_password(PASSWORD);
        VelloraApp app(fake_nodes());
        save_password(app, PASSWORD);
        select_row(app, 2);
        auto *smart_box = widget<QTextEdit>(app, "smart_box");
        QTRY_VERIFY_WITH_TIMEOUT(smart_box->toPlainText().startsWith("SUMMARY OF ANALYSIS\nOverall: Replace"), 20000);
        // The wait ends as soon as the count is two, so a third run coming later would not be
        // noticed here.
        QTRY_COMPARE_WITH_TIMEOUT(smartctl_calls(tools, "/dev/nvme0n1").size(), 2, 20000);
        QCOMPARE(widget<QTextEdit>(app, "output_box")->toPlainText().section('\n', 0, 0),
                 "Drive info for /dev/nvme0n1:");
    }

    // With a volume selected, its report waits for sudo to take the
    // password: a wrong one is still tried once, a right one brings it.
    void selected_volume_waits_for_the_password_data()
    {
        // reports is 1 if the volume's report must come back after the password is saved, 0 if the
        // box must stay empty.
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("reports");
        QTest::newRow("refused") << "wrong" << 0;
        QTest::newRow("accepted") << "right" << 1;
    }

    void selected_volume_waits_for_the_password()
    {
        QFETCH(QString, password);
        QFETCH(int, reports);
        FakeTools tools;
        fake_drives(tools);
        tools.accept_password("right");
        VelloraApp app(fake_nodes());
        auto *output_box = widget<QTextEdit>(app, "output_box");
        // Without a password the volume still gets its drive info, but that text would hide what
        // happens next. The box is therefore cleared below, and any text that returns must come
        // from a new report.
        widget<QListWidget>(app, "volumes_box")->setCurrentRow(0);
        QTRY_VERIFY_WITH_TIMEOUT(output_box->toPlainText().startsWith("Drive info for /dev/sda:"), 20000);
        output_box->clear();
        save_password(app, password);
        // An attempt that is still running shows as "Reading", so this waits until the outcome for
        // the NVMe drive is known.
        QTRY_VERIFY_WITH_TIMEOUT(!state_of(app, 2).startsWith(u"Reading"_qs), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(output_box->toPlainText().startsWith("Drive info for /dev/sda:") ? 1 : 0, reports,
                                  20000);
        // For the refused password the check above holds at once on an empty box, so the pause
        // gives an unwanted second sudo time to start. The accepted case needs sudo more than
        // once, and its count is left open.
        QTest::qWait(300);
        if (!reports)
            QCOMPARE(tools.call_count("sudo"), 1);
    }

    void check_all_drives_follows_refresh_in_the_menu()
    {
        FakeTools tools;
        fake_drives(tools);
        VelloraApp app(fake_nodes());
        // The menu is found through the action itself: the first object it was added to must be
        // that menu. With no such object the list is empty, and the position check fails instead
        // of crashing.
        auto *check_all = action(app, "check_all_action");
        QCOMPARE(check_all->text(), "Check All Drives");
        const QList<QAction *> menu = check_all->associatedObjects().isEmpty()
            ? QList<QAction *>()
            : qobject_cast<QMenu *>(check_all->associatedObjects().first())->actions();
        QCOMPARE(menu.indexOf(check_all), menu.indexOf(action(app, "refresh_action")) + 1);

        // Set directly and not through the entry, so no round starts by itself and every reading
        // below comes from the trigger.
        vellora::set_sudo_password(PASSWORD);
        check_all->trigger();
        // The results match those after saving a password: checking all drives does not wake sdb
        // either.
        QTRY_COMPARE_WITH_TIMEOUT(state_of(app, 0), u"Good \u2013 36 \u00B0C"_qs, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(state_of(app, 1), u"Asleep \u2013 not woken"_qs, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(state_of(app, 2).startsWith("Replace"), 20000);
    }

    // Selecting a sleeping row reads nothing and says how to wake it; Check
    // Now (or Enter on the row) reads it without -n.
    void asleep_row_and_check_now()
    {
        FakeTools tools;
        fake_drives(tools);
        VelloraApp app(fake_nodes());
        save_password(app, PASSWORD);
        // Both rows must settle before the calls are counted; a read still running would raise the
        // number and look like one caused by the selection.
        QTRY_COMPARE_WITH_TIMEOUT(state_of(app, 1), u"Asleep \u2013 not woken"_qs, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(state_of(app, 2).startsWith("Replace"), 20000);
        const int calls = tools.call_count("smartctl");

        auto *smart_box = widget<QTextEdit>(app, "smart_box");
        // The message and the path in the unmount entry are compared without waiting, so they have
        // to be set while the selection changes.
        select_row(app, 1);
        QCOMPARE(smart_box->toPlainText(),
                 "/dev/sdb is asleep and was not woken. Press Enter or choose Check Now to read it; this spins it "
                 "up.\n");
        QCOMPARE(widget<QLineEdit>(app, "unmount_entry")->text(), "/dev/sdb");
        // A read started by the selection would run in the background, so it gets time to appear
        // in the count.
        QTest::qWait(200);
        QCOMPARE(tools.call_count("smartctl"), calls);

        // The asleep.sdb file is still there, so a call with -n would be answered with standby
        // again; "Good" can only come from a call without it.
        QTest::keyClick(drives_view(app), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(state_of(app, 1), u"Good \u2013 36 \u00B0C"_qs, 20000);
        const QStringList woken = smartctl_calls(tools, "/dev/sdb").last();
        QVERIFY2(!woken.contains("-n"), qPrintable(woken.join(' ')));
        QTRY_VERIFY_WITH_TIMEOUT(smart_box->toPlainText().startsWith("SUMMARY OF ANALYSIS\nOverall: Good"), 20000);

        // Brings sdb to three calls: the standby answer, the read by Enter, and this one. The
        // drive was awake in the meantime, yet the action must still leave out -n.
        action(app, "check_now_action")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(smartctl_calls(tools, "/dev/sdb").size(), 3, 20000);
        QVERIFY(!smartctl_calls(tools, "/dev/sdb").last().contains("-n"));
    }

    // The keyboard opens the tile's menu for the current tile.
    void menu_from_keyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }

    void menu_from_keyboard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        FakeTools tools;
        fake_drives(tools);
        VelloraApp app(fake_nodes());
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QListView *view = drives_view(app);
        view->setFocus();
        view->setCurrentIndex(view->model()->index(1, 0));
        // The menu exists from the start and is merely hidden, so it can be found before the key
        // is pressed.
        auto *drive_menu = app.findChild<QMenu *>(QStringLiteral("drive_menu"));
        QVERIFY(drive_menu && !drive_menu->isVisible());
        // keyClick has to return while the menu is open, so that the test can hide it again; a
        // menu run through exec() would hold the test on this line.
        QTest::keyClick(view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY_WITH_TIMEOUT(drive_menu->isVisible(), 20000);
        drive_menu->hide();
        // Opening and closing the menu must not move the current row, since its entries act on
        // that drive.
        QCOMPARE(view->currentIndex().row(), 1);
    }

    // A drive with nothing mounted: its report as a volume's, its path in the
    // unmount entry, and the self-test runs on it.
    void chosen_drive_without_volume()
    {
        FakeTools tools;
        fake_drives(tools);
        VelloraApp app(fake_nodes());
        // No round starts from setting the password this way, so sdb is read only because it is
        // chosen.
        vellora::set_sudo_password(PASSWORD);
        // Wakes sdb before it is chosen; otherwise the selection would be answered with standby
        // and no report.
        QFile::remove(tools.dir() + "/asleep.sdb");
        select_row(app, 1);
        // Checked before the event loop runs again, so the row must change at the moment of
        // choosing and not when the read starts or ends.
        QCOMPARE(state_of(app, 1), u"Reading\u2026"_qs);
        auto *output_box = widget<QTextEdit>(app, "output_box");
        QTRY_VERIFY_WITH_TIMEOUT(output_box->toPlainText().startsWith("Drive info for /dev/sdb:\n"), 20000);
        // The output box was the thing to wait for; the SMART view, the row and the unmount entry
        // are compared directly and must be up to date by then.
        QVERIFY(widget<QTextEdit>(app, "smart_box")->toPlainText().startsWith("SUMMARY OF ANALYSIS\nOverall: Good"));
        QCOMPARE(state_of(app, 1), u"Good \u2013 36 \u00B0C"_qs);
        QCOMPARE(widget<QLineEdit>(app, "unmount_entry")->text(), "/dev/sdb");

        // Counts any message from here on. The self-test has to start without a question or an
        // error, although no volume is chosen.
        vellora::test::MessageBoxCatcher no_dialog;
        vellora::test::press(app, "short_button");
        // The lambda is called inside the macro's expression, so each retry goes through the
        // recorded calls afresh. One call must hold both -t and "short", which a plain read does
        // not.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QStringList &call : smartctl_calls(tools, "/dev/sdb"))
                    if (call.contains("-t") && call.contains("short"))
                        return true;
                return false;
            }(),
            20000);
        QCOMPARE(no_dialog.seen, 0);
    }

    // The newest choice wins: a volume's report selects its drive's row, and
    // choosing a drive clears the volume's selection.
    void volume_and_drive_selection()
    {
        FakeTools tools;
        fake_drives(tools);
        VelloraApp app(fake_nodes());
        vellora::set_sudo_password(PASSWORD);
        auto *volumes_box = widget<QListWidget>(app, "volumes_box");
        auto *output_box = widget<QTextEdit>(app, "output_box");
        // The report for the volume is what selects its drive's row. With nothing selected,
        // value(0) is an invalid index whose row is -1, so the wait cannot pass too early on row
        // 0.
        volumes_box->setCurrentRow(0);
        QTRY_VERIFY_WITH_TIMEOUT(output_box->toPlainText().startsWith("Drive info for /dev/sda:"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(drives_view(app)->selectionModel()->selectedIndexes().value(0).row(), 0, 5000);
        // The row was selected by the window, not the user. If that counted as a choice, the drive
        // would be read again, and the pause gives such a read time to show.
        const int sda_reads = smartctl_calls(tools, "/dev/sda").size();
        QTest::qWait(200);
        QCOMPARE(smartctl_calls(tools, "/dev/sda").size(), sda_reads);

        select_row(app, 2);
        QVERIFY(volumes_box->selectedItems().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(output_box->toPlainText().startsWith("Drive info for /dev/nvme0n1:"), 20000);
    }

    // Refresh Drives lists the drives again: a plugged-in one appears, read
    // with the password the round used, and the selected row stays selected.
    void plugged_drive_appears_on_refresh()
    {
        FakeTools tools;
        fake_drives(tools);
        // Written ahead of the listing that names sdc, so its report is ready whenever the window
        // asks for it.
        tools.write_file("report.sdc", fixture("smartctl/report-ata-hdd-mid-life.txt"));
        VelloraApp app(fake_nodes());
        save_password(app, PASSWORD);
        QTRY_VERIFY_WITH_TIMEOUT(state_of(app, 2).startsWith("Replace"), 20000);
        // Choosing the row starts another read, which is awaited so that the refresh meets a
        // settled row whose verdict must survive.
        select_row(app, 2);
        QTRY_VERIFY_WITH_TIMEOUT(!state_of(app, 2).startsWith("Reading"), 20000);
        QByteArray more = FOUR_DRIVES;
        // "]}" occurs only at the very end of the listing, so the new entry lands after the last
        // drive. Its 4000787030016 bytes are shown as 4 TB.
        more.replace("]}", "," + drive_entry("sdc", "\"usb\"", 4000787030016, "\"Backup\"") + "]}");
        tools.write_file("drives.json", more);
        action(app, "refresh_action")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(row_texts(app).size(), 5, 20000);
        // sdc is added at the end, so the chosen drive keeps row 2 and its selection can be
        // checked by number.
        QCOMPARE(drives_view(app)->selectionModel()->selectedIndexes().value(0).row(), 2);
        QVERIFY(state_of(app, 2).startsWith("Replace"));
        QTRY_COMPARE_WITH_TIMEOUT(row_texts(app).last(),
                                  u"/dev/sdc \u2013 Backup \u2013 4 TB\nGood \u2013 36 \u00B0C"_qs, 20000);
        // The others were not read again.
        QCOMPARE(smartctl_calls(tools, "/dev/sda").size(), 1);
    }

    // A drive plugged in shows through the kernel's event, without Refresh
    // Drives; the selected volume stays selected and is not read again.
    void plugged_drive_appears_on_device_event()
    {
        FakeTools tools;
        fake_drives(tools);
        tools.write_file("report.sdc", fixture("smartctl/report-ata-hdd-mid-life.txt"));
        // A connected pair of sockets replaces the kernel's: the window listens on ends[0] and the
        // test sends on ends[1]. Datagrams keep each message whole, and a non-blocking socket
        // cannot stall the event loop once it has been emptied.
        int ends[2];
        QCOMPARE(socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends), 0);
        vellora::VelloraOptions options = fake_nodes();
        // Captures the array by reference, so it must stay alive until the window has called this;
        // it is a local declared before the window.
        options.device_events = [&ends](QObject *parent) { return new vellora::DeviceEvents(ends[0], parent); };
        VelloraApp app(options);
        save_password(app, PASSWORD);
        QTRY_VERIFY_WITH_TIMEOUT(state_of(app, 0).startsWith("Good"), 20000);
        auto *volumes_box = widget<QListWidget>(app, QStringLiteral("volumes_box"));
        volumes_box->item(0)->setSelected(true);
        // One call from the round and one for the chosen volume's report. Waiting for both makes
        // two the fixed count that the event must not raise.
        QTRY_COMPARE_WITH_TIMEOUT(smartctl_calls(tools, "/dev/sda").size(), 2, 20000);

        // Taken before the event is sent, so that the single new volume listing it causes can be
        // told apart from earlier ones.
        const int volume_listings = tools.call_count("df");
        QByteArray more = FOUR_DRIVES;
        more.replace("]}", "," + drive_entry("sdc", "\"usb\"", 4000787030016, "\"Backup\"") + "]}");
        // The new listing has to be in place before the event is sent, since the event makes the
        // window list the drives again at once or soon after.
        tools.write_file("drives.json", more);
        // The fixture is named for loop0, yet sdc is the row that appears: the event only prompts
        // a new listing, and the drives come from drives.json.
        const QByteArray added = fixture("uevents/kernel-add-loop0.bin");
        // Sent as one datagram; anything less than the full size returned would mean that the
        // message did not go out whole.
        QCOMPARE(send(ends[1], added.constData(), size_t(added.size()), 0), ssize_t(added.size()));
        close(ends[1]);
        QTRY_COMPARE_WITH_TIMEOUT(row_texts(app).last(),
                                  u"/dev/sdc \u2013 Backup \u2013 4 TB\nGood \u2013 36 \u00B0C"_qs, 20000);
        // The row for sdc can be ready before the volumes are, so the end of the listing is read
        // from the status line before its effects are checked.
        QTRY_VERIFY_WITH_TIMEOUT(!app.findChild<QObject *>(QStringLiteral("status_line"))
                                      ->property("text")
                                      .toString()
                                      .startsWith(u"Listing"),
                                 20000);
        // Exactly one more df call: the event lists the volumes once. The selection and sda's two
        // reads must come through that unchanged.
        QCOMPARE(tools.call_count("df"), volume_listings + 1);
        QVERIFY(volumes_box->item(0)->isSelected());
        QCOMPARE(smartctl_calls(tools, "/dev/sda").size(), 2);
    }
};

// The tests build widgets, which need a full QApplication and its event loop.
QTEST_MAIN(TestDrivePanel)
#include "tst_drive_panel.moc"
