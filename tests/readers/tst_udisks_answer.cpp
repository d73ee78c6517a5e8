/*
 * Table-driven checks of how a udisksctl answer is turned into a reason to show and a flag for a
 * busy device. Qt Test runs the slot once per row, and the same raw answer goes to udisks_reason
 * and udisks_busy, so neither check depends on the other's result.
 */
#include "readers/udisks_answer.h"

#include <QTest>

using namespace vellora;

// udisksctl's answers as the runner passes them on: standard output, then
// standard error, sudo's prompt included when sudo asked for the password.
class TestUdisksAnswer : public QObject {
    Q_OBJECT

private slots:
    void reasons_data();
    void reasons();
};

void TestUdisksAnswer::reasons_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("busy");

    // The lead "Error unmounting /dev/sdb2:" stands both before and after the D-Bus error name.
    // The expected reason keeps one copy and drops the name.
    QTest::newRow("busy file system") << QStringLiteral(
        "Error unmounting /dev/sdb2: GDBus.Error:org.freedesktop.UDisks2.Error.DeviceBusy: Error "
        "unmounting /dev/sdb2: target is busy")
                                      << QStringLiteral("Error unmounting /dev/sdb2: target is busy") << true;
    QTest::newRow("behind sudo's prompt")
        << QStringLiteral("[sudo] password for anna: Error unmounting /dev/sdb2: "
                          "GDBus.Error:org.freedesktop.UDisks2.Error.DeviceBusy: Error unmounting /dev/sdb2: target "
                          "is busy")
        << QStringLiteral("Error unmounting /dev/sdb2: target is busy") << true;
    // Without a D-Bus error name the text must come through whole. Cutting at the last colon would
    // leave just "Operation not permitted".
    QTest::newRow("power-off refused")
        << QStringLiteral("Error powering off drive: Error sending ATA command STANDBY IMMEDIATE to '/dev/sdb': "
                          "Operation not permitted")
        << QStringLiteral("Error powering off drive: Error sending ATA command STANDBY IMMEDIATE to '/dev/sdb': "
                          "Operation not permitted")
        << false;
    // The message after the error name lacks the lead, so both parts are kept: "Error powering off
    // drive: " plus "No usb device".
    QTest::newRow("message that does not repeat the lead")
        << QStringLiteral("Error powering off drive: GDBus.Error:org.freedesktop.UDisks2.Error.Failed: No usb device")
        << QStringLiteral("Error powering off drive: No usb device") << false;
    // Two lines arrive here, and just the second one is the reason.
    QTest::newRow("GLib assertion lines first")
        << QStringLiteral("(udisksctl:4242): GLib-GIO-CRITICAL **: 10:12:01.234: g_dbus_object_get_interface: "
                          "assertion 'G_IS_DBUS_OBJECT (object)' failed\n"
                          "Error looking up object for device /dev/sdq")
        << QStringLiteral("Error looking up object for device /dev/sdq") << false;
    QTest::newRow("no daemon") << QStringLiteral(
        "Error connecting to the udisks daemon: Could not connect: No such file or directory")
                               << QStringLiteral(
                                      "Error connecting to the udisks daemon: Could not connect: No such file or "
                                      "directory")
                               << false;
    QTest::newRow("runner's own text") << QStringLiteral("Root task failed with code -9")
                                       << QStringLiteral("Root task failed with code -9") << false;
    // Nothing follows the prompt, so there is no reason to report. QString compares null and empty
    // as equal, so either result passes.
    QTest::newRow("prompt alone") << QStringLiteral("[sudo] password for anna: ") << QString() << false;
}

void TestUdisksAnswer::reasons()
{
    QFETCH(QString, answer);
    QFETCH(QString, reason);
    QFETCH(bool, busy);
    QCOMPARE(udisks_reason(answer), reason);
    QCOMPARE(udisks_busy(answer), busy);
}

QTEST_GUILESS_MAIN(TestUdisksAnswer)
#include "tst_udisks_answer.moc"
