// Stopping a real loop disk with two mounted partitions: lsblk, findmnt and
// the unmounts are real (a fake udisksctl runs umount); the power-off is
// fake, since a loop device has no drive to power off. Needs root and loop
// devices; skipped with a reason otherwise.
#include "message_box_catcher.h"
#include "support/fake_tools.h"
#include "support/loop_disk.h"
#include "tools/password_store.h"
#include "window/vellora_app.h"
#include "window_access.h"

#include <QFile>
#include <QLineEdit>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace vellora {

namespace {

// udisksctl unmount -b DEV / power-off -b DEV.
const QByteArray UDISKSCTL_SCRIPT = "case \"$1\" in\n"
                                    "unmount) umount \"$3\" && echo \"Unmounted $3.\" ;;\n"
                                    "power-off) : ;;\n"
                                    "esac\n";

} // namespace

// One test run over several rows. Each row builds its own loop disk, because a pass leaves the
// partitions unmounted.
class TestRealPowerOff : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void stops_the_whole_disk_data();
    void stops_the_whole_disk();
};

void TestRealPowerOff::initTestCase()
{
    if (const QString reason = test::loop_disks_unavailable(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
}

void TestRealPowerOff::stops_the_whole_disk_data()
{
    QTest::addColumn<int>("typed"); // 0: the disk, N: partition N
    QTest::addColumn<int>("busy");  // partition kept busy, 0: none
    QTest::addColumn<bool>("powered_off");

    QTest::newRow("whole disk typed") << 0 << 0 << true;
    QTest::newRow("partition typed") << 2 << 0 << true;
    // Partition 1 is typed while partition 2 is held, so the failure comes from the one the user
    // did not name.
    QTest::newRow("second partition busy") << 1 << 2 << false;
}

void TestRealPowerOff::stops_the_whole_disk()
{
    QFETCH(int, typed);
    QFETCH(int, busy);
    QFETCH(bool, powered_off);

    // Declared first and so destroyed last: the held file is closed and the app gone before the
    // disk is taken down.
    const test::LoopDisk loop(2);
    QVERIFY2(loop.failure.isEmpty(), qPrintable(loop.failure));
    // An open file keeps its file system from being unmounted.
    std::unique_ptr<QFile> held;
    if (busy) {
        // Numbers count from 1 and the lists from 0: busy 2 opens a file on mount_points[1].
        held = std::make_unique<QFile>(loop.mount_points[busy - 1] + QStringLiteral("/open"));
        QVERIFY(held->open(QIODevice::WriteOnly));
    }
    // The fakes are in place before the app is made, so nothing it starts can reach the real sudo
    // or udisksctl.
    test::FakeTools tools({QStringLiteral("sudo"), QStringLiteral("udisksctl")});
    tools.script(QStringLiteral("udisksctl"), UDISKSCTL_SCRIPT);
    set_sudo_password(QStringLiteral("unused by the fake sudo"));
    VelloraApp app;
    // 0 enters the disk itself, 2 enters partitions[1].
    test::widget<QLineEdit>(app, QStringLiteral("unmount_entry"))
        ->setText(typed ? loop.partitions[typed - 1] : loop.disk);
    const QString disk = loop.disk;
    const QStringList parts = loop.partitions;
    // Reads the shown lines anew on each call, so it can be used before and after the stop. The
    // blank keeps a device from matching a longer name that starts the same way.
    const auto listed = [&app](const QString &device) {
        const QStringList lines = test::shown_lines(app);
        return std::any_of(lines.cbegin(), lines.cend(),
                           [&device](const QString &line) { return line.startsWith(device + QLatin1Char(' ')); });
    };
    // Without both lines at the start, the checks at the end that a line has gone would prove
    // nothing.
    QVERIFY(listed(parts[0]) && listed(parts[1]));

    // Has to exist before the button is pressed, so that it sees the dialog that follows.
    test::MessageBoxCatcher dialog;
    vellora::test::press(app, QStringLiteral("unmount_button"));

    QTRY_COMPARE_WITH_TIMEOUT(dialog.seen, 1, 60000);
    const auto unmount = [](const QString &device) { return QStringList{"unmount", "-b", device}; };
    if (powered_off) {
        QCOMPARE(dialog.title, QStringLiteral("Drive Unmounted"));
        // The outputs follow in the order of the calls. "(no output)" belongs to the power-off,
        // for which the fake script prints nothing.
        QCOMPARE(dialog.text,
                 QStringLiteral("Drive %1 unmounted and powered off.\n\nUnmounted:\n%2 from %3\n%4 from %5"
                                "\n\nUnmounted %2.\nUnmounted %4.\n(no output)")
                     .arg(disk, parts[0], loop.mount_points[0], parts[1], loop.mount_points[1]));
        // Two unmounts and then the power-off, which names the disk and not a partition.
        QCOMPARE(tools.call_count(QStringLiteral("udisksctl")), 3);
        QCOMPARE(tools.args(QStringLiteral("udisksctl"), 3), (QStringList{"power-off", "-b", disk}));
    } else {
        QCOMPARE(dialog.title, QStringLiteral("Error"));
        QCOMPARE(dialog.text,
                 QStringLiteral("Could not unmount %1 from %2: it is in use. Close the files and windows "
                                "that use it, then try again.")
                     .arg(parts[1], loop.mount_points[1]));
        // The details keep the output of the unmount that worked, followed by umount's complaint
        // about the busy one.
        QVERIFY2(dialog.details.startsWith(QStringLiteral("Unmounted %1.\n").arg(parts[0])),
                 qPrintable(dialog.details));
        QVERIFY2(dialog.details.contains(QLatin1String("busy")), qPrintable(dialog.details));
        // Two unmount attempts and no third call: a disk with a partition still mounted is not
        // powered off.
        QCOMPARE(tools.call_count(QStringLiteral("udisksctl")), 2);
    }
    QCOMPARE(tools.args(QStringLiteral("udisksctl"), 1), unmount(parts[0]));
    QCOMPARE(tools.args(QStringLiteral("udisksctl"), 2), unmount(parts[1]));
    QVERIFY(!test::is_mounted(parts[0]));
    // After the failure the first partition stays unmounted; only the busy one is still there.
    QCOMPARE(test::is_mounted(parts[1]), busy == 2);
    // The list was read again: what was unmounted has left it.
    QVERIFY(!listed(parts[0]));
    QCOMPARE(listed(parts[1]), busy == 2);
    set_sudo_password(QString());
}

} // namespace vellora

QTEST_MAIN(vellora::TestRealPowerOff)
#include "tst_real_power_off.moc"
