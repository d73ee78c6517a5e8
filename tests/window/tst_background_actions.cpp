/*
 * Presses buttons of the real window while a tool behind them is a shell script that hangs, and
 * checks that the event loop goes on. The table names the action, the tool that hangs and the
 * texts expected during and after it; keeps_turning() builds the window with working tools, swaps
 * in the hanging one, triggers the action and follows it until a time limit ends the tool. A
 * second test changes the selection during a drive lookup and checks that the action waiting for
 * it is dropped.
 */
#include "window/vellora_app.h"
#include "window/view_text.h"
#include "window/volume_list.h"

#include "message_box_catcher.h"
#include "support/fake_tools.h"
#include "tools/password_store.h"
#include "window_access.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

using namespace std::chrono_literals;

namespace vellora {

namespace {

// exec puts sleep in the shell's place, so ending the tool's process ends the sleep too; 60 s is
// far beyond the 2 s limits set in keeps_turning().
const QByteArray HANG = "exec sleep 60\n";

// udisksctl: "Unmounted DEV." for unmount; power-off hangs.
const QByteArray POWER_OFF_HANGS = "case \"$1\" in\nunmount) echo \"Unmounted $3.\" ;;\n*) exec sleep 60 ;;\nesac\n";

// The first loop leaves the last argument in dev. The answers describe one drive, sdb, with its
// partition sdb1 mounted at /media/u/A, which is where the unmount row gets the path in its
// expected text.
const QByteArray LSBLK_SCRIPT = R"sh(for dev; do :; done
case "$1" in
-dno) echo "${dev#/dev/}" ;;
-lno) printf 'sdb\nsdb1 sdb\n' ;;
-nrpo) printf '/dev/sdb \n/dev/sdb1 /media/u/A\n' ;;
esac
)sh";

// Knows only /mnt/b; for another last argument it prints nothing and ends with status 1.
const QByteArray FINDMNT_SCRIPT = "for last; do :; done\n[ \"$last\" = /mnt/b ] && echo /dev/sdb\n";

QAction *refresh_entry(const VelloraApp &app)
{
    for (QAction *action : app.findChild<QToolButton *>()->menu()->actions()) {
        if (action->text() == QLatin1String("Refresh Drives"))
            return action;
    }
    return nullptr;
}

} // namespace

// Actions whose tools hang keep the window turning, say what they wait for,
// and end as they would have ended on the UI thread.
class TestBackgroundActions : public QObject {
    Q_OBJECT

private slots:
    void keeps_turning_data();
    void keeps_turning();
    void new_selection_drops_the_lookup();
};

void TestBackgroundActions::keeps_turning_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("hung_tool");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("status");  // while the tool hangs
    QTest::addColumn<QString>("control"); // disabled meanwhile
    QTest::addColumn<QString>("title");   // of the closing dialog; empty: none
    QTest::addColumn<QString>("text");    // of the dialog, or of the output view

    QTest::newRow("log view") << "log"
                              << "smartctl" << HANG << "Reading the self-test log of /dev/sdb\u2026"
                              << "log_button"
                              << ""
                              << "Root task timed out.\n";
    QTest::newRow("drive lookup before a test") << "short"
                                                << "findmnt" << HANG << "Finding the drive\u2026"
                                                << "short_button"
                                                << "Error"
                                                << "Could not determine base device for selected mount.";
    QTest::newRow("unmount")
        << "unmount"
        << "udisksctl" << HANG << "Unmounting /dev/sdb1\u2026"
        << "unmount_button"
        << "Error"
        << "Failed to unmount/power-off /dev/sdb\n\nCould not unmount /dev/sdb1 from /media/u/A: Root task "
           "timed out.";
    // Here unmounting succeeds and only the power-off runs into its limit, so the outcome is a
    // notice that the drive is unmounted, not the failure of the row above.
    QTest::newRow("power-off") << "unmount"
                               << "udisksctl" << POWER_OFF_HANGS << "Powering off /dev/sdb\u2026"
                               << "unmount_button"
                               << "Drive Unmounted"
                               << "/dev/sdb: its file systems are unmounted, but it could not be powered off (Root "
                                  "task timed out). It is safe to unplug it now.";
    // The 2 s in the expected text is run_limits.df from keeps_turning(); the two must change
    // together.
    QTest::newRow("refresh drives") << "refresh"
                                    << "df" << HANG << "Listing volumes\u2026"
                                    << "refresh"
                                    << ""
                                    << "Error listing volumes: df did not finish within 2 s\n";
}

void TestBackgroundActions::keeps_turning()
{
    QFETCH(QString, action);
    QFETCH(QString, hung_tool);
    QFETCH(QByteArray, script);
    QFETCH(QString, status);
    QFETCH(QString, control);
    QFETCH(QString, title);
    QFETCH(QString, text);

    test::FakeTools tools;
    set_sudo_password(QStringLiteral("pw"));
    tools.script(QStringLiteral("lsblk"), LSBLK_SCRIPT);
    tools.script(QStringLiteral("findmnt"), FINDMNT_SCRIPT);
    test::fake_volumes(tools, {{"/dev/sdb1", "/mnt/b", "1111-2222"}});
    VelloraOptions options;
    options.device_exists = [](const QString &path) { return path.startsWith(QLatin1String("/dev/sdb")); };
    options.run_limits.query = 2s;
    options.run_limits.root_task = 2s;
    options.run_limits.df = 2s;
    options.run_limits.term_grace = 200ms;
    VelloraApp app(options);
    auto *volumes_box = test::widget<QListWidget>(app, QStringLiteral("volumes_box"));
    auto *output_box = test::widget<QTextEdit>(app, QStringLiteral("output_box"));
    auto *status_line = test::widget<QLabel>(app, QStringLiteral("status_line"));
    {
        // Selecting a row would otherwise start a drive report, whose own tools and status text
        // would mix with the action under test.
        const QSignalBlocker no_report(volumes_box);
        volumes_box->setCurrentRow(0);
    }
    test::widget<QLineEdit>(app, QStringLiteral("unmount_entry"))->setText(QStringLiteral("/dev/sdb"));
    // Swapped in only after the window is built and a volume selected: with df hanging from the
    // start, the refresh row would have no list to select from.
    tools.script(hung_tool, script);
    const auto control_enabled = [&] {
        return control == QLatin1String("refresh") ? refresh_entry(app)->isEnabled()
                                                   : test::widget<QPushButton>(app, control)->isEnabled();
    };

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);
    test::MessageBoxCatcher dialog;
    if (action == QLatin1String("log"))
        vellora::test::press(app, QStringLiteral("log_button"));
    else if (action == QLatin1String("short"))
        vellora::test::press(app, QStringLiteral("short_button"));
    else if (action == QLatin1String("unmount"))
        vellora::test::press(app, QStringLiteral("unmount_button"));
    else
        refresh_entry(app)->trigger();

    QTRY_COMPARE_WITH_TIMEOUT(status_line->text(), status, 20000);
    QVERIFY(!control_enabled());
    QCOMPARE(app.cursor().shape(), Qt::WaitCursor);
    // Five more ticks of the 10 ms timer must arrive after the status appeared, which a blocked UI
    // thread could not deliver. The status is compared again after them, since ticks counted after
    // the tool's end would prove nothing.
    const int ticks_before = ticks;
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= ticks_before + 5, 20000);
    QCOMPARE(status_line->text(), status); // still hanging

    if (title.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(output_box->toPlainText(), text, 60000);
        QCOMPARE(dialog.seen, 0);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(dialog.seen, 1, 60000);
        QCOMPARE(dialog.title, title);
        QCOMPARE(dialog.text, text);
    }
    QVERIFY(control_enabled());
    QCOMPARE(status_line->text(), QString());
    QCOMPARE(app.cursor().shape(), Qt::ArrowCursor);
}

void TestBackgroundActions::new_selection_drops_the_lookup()
{
    test::FakeTools tools;
    set_sudo_password(QStringLiteral("pw"));
    // The delay of one second keeps the lookup open long enough for the selection to change under
    // it.
    tools.script(QStringLiteral("findmnt"), "sleep 1\n" + FINDMNT_SCRIPT);
    VelloraOptions options;
    options.device_exists = [](const QString &path) { return path.startsWith(QLatin1String("/dev/sdb")); };
    VelloraApp app(options);
    auto *volumes_box = test::widget<QListWidget>(app, QStringLiteral("volumes_box"));
    auto *status_line = test::widget<QLabel>(app, QStringLiteral("status_line"));
    // Both volumes are mounted at /mnt/b, so the lookup gives /dev/sdb for either. A later
    // smartctl call on that drive may belong to the new selection's report; its arguments tell it
    // from the log read.
    test::fill_volumes(tools, app, {{"/dev/sdb1", "/mnt/b", "1111-2222"}, {"/dev/sdb2", "/mnt/b", "5555-6666"}});
    {
        const QSignalBlocker no_report(volumes_box);
        volumes_box->setCurrentRow(0);
    }

    test::MessageBoxCatcher dialog;
    vellora::test::press(app, QStringLiteral("log_button"));
    QCOMPARE(status_line->text(), QStringLiteral("Finding the drive\u2026"));
    {
        const QSignalBlocker no_report(volumes_box);
        volumes_box->setCurrentRow(1);
    }
    // The blocked signal never reached the window, so the handler is called directly, once, while
    // the lookup still sleeps.
    vellora::test::widget<vellora::VolumeList>(app, QStringLiteral("volume_list"))->on_volume_select();
    QTRY_COMPARE_WITH_TIMEOUT(status_line->text(), QString(), 30000);

    QCOMPARE(dialog.seen, 0);
    const QStringList log_read{QStringLiteral("-l"), QStringLiteral("selftest"), QStringLiteral("/dev/sdb")};
    // With no smartctl call at all the loop body does not run, which also counts as a dropped log
    // read.
    for (int call = 1; call <= tools.call_count(QStringLiteral("smartctl")); ++call)
        QVERIFY(tools.args(QStringLiteral("smartctl"), call) != log_read);
    QVERIFY(test::widget<QPushButton>(app, QStringLiteral("log_button"))->isEnabled());
}

} // namespace vellora

QTEST_MAIN(vellora::TestBackgroundActions)
#include "tst_background_actions.moc"
