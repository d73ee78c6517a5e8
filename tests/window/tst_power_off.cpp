/*
 * Presses the unmount button of a complete window whose lsblk, udisksctl and sudo are fakes, and
 * checks the dialog, the exact udisksctl calls and whether the volume list is read again. A data
 * row gives the typed entry, the stored password, the mount table and the udisksctl script; the
 * test body installs them before it builds the window, then waits for one dialog. The order
 * matters throughout: file systems are unmounted first, and the disk is powered off only if that
 * worked. A separate test covers a sudo that cannot be started at all.
 */
#include "window/vellora_app.h"

#include "message_box_catcher.h"
#include "support/fake_tools.h"
#include "tools/password_store.h"
#include "unstartable_sudo.h"
#include "window_access.h"

#include <QLineEdit>
#include <QTest>

namespace vellora {

namespace {

const QString NO_PASSWORD = QStringLiteral("\u26A0 No sudo password set.");
// Two lines on purpose: the dialog's text quotes only the first, while its details hold both.
const QString REFUSED = QStringLiteral("Sorry, try again.\nsudo: 1 incorrect password attempt");
// Serves as the fake's error output and as the expected dialog text, so the two cannot drift
// apart.
const QString POWER_OFF_REFUSED = QStringLiteral(
    "Error powering off drive: Error sending ATA command STANDBY IMMEDIATE to '/dev/sdb': Operation not permitted");
const QString BUSY =
    QStringLiteral("Error unmounting /dev/sdb2: GDBus.Error:org.freedesktop.UDisks2.Error.DeviceBusy: Error unmounting "
                   "/dev/sdb2: target is busy");

// lsblk: kernel names as given, the disk's device tree, and the rows of
// `lsblk -nrpo NAME,MOUNTPOINT` from $FAKE_DIR/mounts.
const QByteArray LSBLK_SCRIPT = R"sh(for dev; do :; done
case "$1" in
-dno) echo "${dev#/dev/}" ;;
-lno) printf 'sdb\nsdb1 sdb\nsdb2 sdb\n' ;;
-nrpo) cat "$FAKE_DIR/mounts" ;;
esac
)sh";

// Two file systems, one on a mount point with a blank, and an unmounted partition.
const QByteArray TWO_MOUNTED = "/dev/sdb \n/dev/sdb1 /media/u/A\n/dev/sdb2 /media/u/My\\x20Disk\n/dev/sdb3 \n";
// /dev/sdb1 has a mount point column that is no path: swap is in use but is no mounted file
// system, so no unmount is expected for it.
const QByteArray NONE_MOUNTED = "/dev/sdb \n/dev/sdb1 [SWAP]\n/dev/sdb2 \n";

// udisksctl: "Unmounted DEV." for unmount, silence for power-off, unless
// the script line given first answers otherwise.
QByteArray udisksctl_answering(const QByteArray &first = {})
{
    // The extra script goes in front of the case: if it exits, the normal answer is not reached,
    // and if its condition does not match, control falls through to it. $3 is the device, as the
    // calls have the form "unmount -b /dev/sdb1".
    return first + "case \"$1\" in\nunmount) echo \"Unmounted $3.\" ;;\nesac\n";
}

// Makes a script block that fails for one step on one device only: "unmount /dev/sdb2" matches the
// call "unmount -b /dev/sdb2", while /dev/sdb1 is still answered as usual. The argument stands
// inside single quotes in the script, so it must not contain one.
QByteArray fail_on(const QByteArray &step_and_device, const QString &message)
{
    // The quoted 'END' stops the shell from expanding the message, so its quotes and dollar signs
    // come out unchanged. A message must not have a line that is just END.
    return "if [ \"$1 $3\" = '" + step_and_device + "' ]; then\ncat >&2 <<'END'\n" + message.toUtf8()
        + "\nEND\nexit 1\nfi\n";
}

// The argument vector expected of one call; the device is the third argument, which the fake
// scripts read as $3.
QStringList udisksctl(const char *step, const char *device)
{
    return {QLatin1String(step), QStringLiteral("-b"), QLatin1String(device)};
}

} // namespace

class TestPowerOff : public QObject {
    Q_OBJECT

private slots:
    void unmounts_and_powers_off_data();
    void unmounts_and_powers_off();
    void unstartable_sudo_shows_the_failure();
};

// Values are streamed in the order of the columns, and their types must match. A plain string
// literal goes in as a QString, so the QByteArray columns need values that already are QByteArray.
void TestPowerOff::unmounts_and_powers_off_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("mounts");    // what lsblk lists on the disk
    QTest::addColumn<QByteArray>("udisksctl"); // sh script of the fake
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("details"); // the tools' whole answers
    QTest::addColumn<QList<QStringList>>("udisksctl_calls");
    QTest::addColumn<bool>("lists_again"); // the volume list is read afresh

    const int information = QMessageBox::Information;
    const int critical = QMessageBox::Critical;
    const QString done = QStringLiteral("Drive /dev/sdb unmounted and powered off.\n\n");
    // The mount table writes the blank as \x20; the dialog has to show it decoded.
    const QString both = QStringLiteral("Unmounted:\n/dev/sdb1 from /media/u/A\n/dev/sdb2 from /media/u/My Disk\n\n");
    const QString failed = QStringLiteral("Failed to unmount/power-off /dev/sdb\n\n");
    const QString unmounted = QStringLiteral("Unmounted /dev/sdb1.\nUnmounted /dev/sdb2.\n");
    // Unmounts come in the order of lsblk's rows, and the power-off names the disk even if a
    // partition was typed. /dev/sdb3 has no mount point and gets no call.
    const QList<QStringList> all_steps{udisksctl("unmount", "/dev/sdb1"), udisksctl("unmount", "/dev/sdb2"),
                                       udisksctl("power-off", "/dev/sdb")};

    // The blank and tab around the entry are dropped, and /dev/sdb1 leads to its disk /dev/sdb.
    // The closing "(no output)" stands for the power-off, which the fake answers with silence.
    QTest::newRow("partition typed, entry trimmed: the whole disk stops")
        << " /dev/sdb1 \t"
        << "pw" << TWO_MOUNTED << udisksctl_answering() << information << "Drive Unmounted"
        << done + both + unmounted + "(no output)" << QString() << all_steps << true;
    QTest::newRow("whole disk with nothing mounted")
        << "/dev/sdb"
        << "pw" << NONE_MOUNTED << udisksctl_answering() << information << "Drive Unmounted"
        << done + "No file system on /dev/sdb was mounted.\n\n(no output)" << QString()
        << QList<QStringList>{udisksctl("power-off", "/dev/sdb")} << true;
    // The second unmount fails, so only the first two of the three steps run. /dev/sdb1 stays
    // unmounted, which is why the list is read again after a failure too.
    QTest::newRow("busy file system: nothing powered off")
        << "/dev/sdb"
        << "pw" << TWO_MOUNTED << udisksctl_answering(fail_on("unmount /dev/sdb2", BUSY)) << critical << "Error"
        << "Could not unmount /dev/sdb2 from /media/u/My Disk: it is in use. Close the files and windows that use it, "
           "then try again."
        << "Unmounted /dev/sdb1.\n" + BUSY << all_steps.first(2) << true;
    // Still an information box: with the file systems unmounted, a failed power-off is reported as
    // a remark with its reason in brackets, not as an error.
    QTest::newRow("power-off fails") << "/dev/sdb2"
                                     << "pw" << TWO_MOUNTED
                                     << udisksctl_answering(fail_on("power-off /dev/sdb", POWER_OFF_REFUSED))
                                     << information << "Drive Unmounted"
                                     << "/dev/sdb: its file systems are unmounted, but it could not be powered off ("
            + POWER_OFF_REFUSED + "). It is safe to unplug it now."
                                     << unmounted + POWER_OFF_REFUSED << all_steps << true;
    // The fake kills its own shell with signal 9, which shows up as code -9. It leaves no error
    // text, so the runner's own description fills both the brackets and the details.
    QTest::newRow("power-off killed by a signal")
        << "/dev/sdb"
        << "pw" << TWO_MOUNTED << udisksctl_answering("[ \"$1\" = power-off ] && kill -KILL $$\n") << information
        << "Drive Unmounted"
        << "/dev/sdb: its file systems are unmounted, but it could not be powered off (Root task failed with code "
           "-9). It is safe to unplug it now."
        << unmounted + "Root task failed with code -9" << all_steps << true;
    // The first unmount is refused before sudo starts, so there are no calls; the list is still
    // read again because the disk was found.
    QTest::newRow("no password") << "/dev/sdb"
                                 << "" << TWO_MOUNTED << udisksctl_answering() << critical << "Error"
                                 << failed + "Could not unmount /dev/sdb1 from /media/u/A: " + NO_PASSWORD
                                 << NO_PASSWORD << QList<QStringList>{} << true;
    // Here sudo does start but turns the password down, so udisksctl itself is never run.
    QTest::newRow("wrong password") << "/dev/sdb"
                                    << "wrong" << TWO_MOUNTED << udisksctl_answering() << critical << "Error"
                                    << failed + "Could not unmount /dev/sdb1 from /media/u/A: Sorry, try again."
                                    << REFUSED << QList<QStringList>{} << true;
    // The entry's pre-filled example is a device path too, but of no drive.
    QTest::newRow("untouched example entry") << "/dev/sdX"
                                             << "pw" << TWO_MOUNTED << udisksctl_answering() << critical << "Error"
                                             << "Failed to unmount/power-off /dev/sdX\n\nNo drive found for /dev/sdX."
                                             << QString() << QList<QStringList>{} << false;

    const QString no_device = QStringLiteral("Please enter a valid device path like /dev/sdX");
    // Relative paths, a path with a leading ~, the bare folder /dev and an entry that is empty
    // once trimmed. They are refused as input, so no tool is called and the list stays as it is.
    for (const QString &entry : {QStringLiteral("sdb"), QStringLiteral("/dev"), QStringLiteral("  "),
                                 QStringLiteral("dev/sdb"), QStringLiteral("~/dev/sdb")}) {
        QTest::addRow("no device: \"%s\"", qPrintable(entry))
            << entry << "pw" << TWO_MOUNTED << udisksctl_answering() << critical << "No Device" << no_device
            << QString() << QList<QStringList>{} << false;
    }
}

void TestPowerOff::unmounts_and_powers_off()
{
    QFETCH(QString, entry);
    QFETCH(QString, password);
    QFETCH(QByteArray, mounts);
    QFETCH(QByteArray, udisksctl);
    QFETCH(QList<QStringList>, udisksctl_calls);
    QFETCH(bool, lists_again);

    test::FakeTools tools;
    tools.accept_password(QStringLiteral("pw"));
    tools.script(QStringLiteral("lsblk"), LSBLK_SCRIPT);
    tools.write_file(QStringLiteral("mounts"), mounts);
    tools.script(QStringLiteral("udisksctl"), udisksctl);
    // The store is shared by the whole process, so each row sets it, even to empty; otherwise the
    // password of the row before would still be there.
    set_sudo_password(password);
    VelloraOptions options;
    // /dev/sdb and its partitions exist, /dev/sdX does not; that sends the example entry to the
    // "No drive found" answer.
    options.device_exists = [](const QString &path) { return path.startsWith(QLatin1String("/dev/sdb")); };
    VelloraApp app(options);
    test::widget<QLineEdit>(app, QStringLiteral("unmount_entry"))->setText(entry);
    // Building the window may list volumes already, so the count is taken here and only the
    // difference is checked.
    const int listings = tools.call_count(QStringLiteral("df"));

    // Has to be in place before the press, as it must catch the box that the press leads to.
    test::MessageBoxCatcher dialog;
    vellora::test::press(app, QStringLiteral("unmount_button"));

    QTRY_COMPARE_WITH_TIMEOUT(dialog.seen, 1, 60000);
    // QTEST compares with the named column of the current row, which is why these four are not
    // fetched above.
    QTEST(int(dialog.icon), "icon");
    QTEST(dialog.title, "title");
    QTEST(dialog.text, "text");
    QTEST(dialog.details, "details");
    QList<QStringList> calls;
    for (int call = 1; call <= tools.call_count(QStringLiteral("udisksctl")); ++call)
        calls << tools.args(QStringLiteral("udisksctl"), call);
    QCOMPARE(calls, udisksctl_calls);
    QCOMPARE(tools.call_count(QStringLiteral("df")), listings + (lists_again ? 1 : 0));
    if (lists_again) {
        // The last lsblk call must ask for the mounts of the whole disk, also when a partition was
        // typed; "--" ends the options before the device.
        QCOMPARE(tools.args(QStringLiteral("lsblk"), tools.call_count(QStringLiteral("lsblk"))),
                 (QStringList{"-nrpo", "NAME,MOUNTPOINT", "--", "/dev/sdb"}));
    }
    // An empty password must be noticed before a process starts, not by sudo refusing it.
    if (password.isEmpty())
        QCOMPARE(tools.call_count(QStringLiteral("sudo")), 0);
}

void TestPowerOff::unstartable_sudo_shows_the_failure()
{
    test::FakeTools tools;
    set_sudo_password(QStringLiteral("pw"));
    tools.script(QStringLiteral("lsblk"), LSBLK_SCRIPT);
    tools.write_file(QStringLiteral("mounts"), TWO_MOUNTED);
    VelloraOptions options;
    options.device_exists = [](const QString &path) { return path == QLatin1String("/dev/sdb"); };
    VelloraApp app(options);
    test::widget<QLineEdit>(app, QStringLiteral("unmount_entry"))->setText(QStringLiteral("/dev/sdb"));
    // Stays in scope until the test ends, so it covers the work that goes on during the wait
    // below. lsblk does not need sudo, so the disk is still found and the failure comes at the
    // first unmount.
    const test::UnstartableSudo no_sudo;
    const int listings = tools.call_count(QStringLiteral("df"));

    test::MessageBoxCatcher dialog;
    vellora::test::press(app, QStringLiteral("unmount_button"));

    QTRY_COMPARE_WITH_TIMEOUT(dialog.seen, 1, 60000);
    QCOMPARE(dialog.icon, QMessageBox::Critical);
    QCOMPARE(dialog.title, QStringLiteral("Error"));
    const QString failed = QStringLiteral("Failed to unmount/power-off /dev/sdb\n\n");
    QVERIFY2(dialog.text.startsWith(failed), qPrintable(dialog.text));
    // The rest is the runner's description of why sudo did not start.
    QVERIFY2(dialog.text.mid(failed.size()).contains(QLatin1String("sudo")), qPrintable(dialog.text));
    QCOMPARE(tools.call_count(QStringLiteral("udisksctl")), 0);
    // The disk was found: what it holds is listed afresh all the same.
    QCOMPARE(tools.call_count(QStringLiteral("df")), listings + 1);
}

} // namespace vellora

QTEST_MAIN(vellora::TestPowerOff)
#include "tst_power_off.moc"
