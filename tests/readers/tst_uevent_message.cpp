// Kernel device events as the uevent socket delivers them: which ones can
// change the drive and volume lists, and which messages are not events.
#include "readers/uevent_message.h"
#include "support/fake_tools.h"

#include <QFile>
#include <QTest>

using namespace vellora;

namespace {

// A message captured from this kernel's uevent socket.
QByteArray captured(const QString &name)
{
    // FIXTURES has to be a string literal, since it is joined with "/uevents/" at compile time.
    QFile file(QStringLiteral(FIXTURES "/uevents/") + name);
    // qFatal ends the whole test program, so a missing capture cannot be mistaken for a message
    // that read_uevent refused.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Builds a message in the kernel's layout, a header followed by KEY=value fields. Each part ends
// in a NUL, the last one too: "add@" and "ACTION=add" give 5 + 11 = 16 bytes.
QByteArray fields(std::initializer_list<const char *> parts)
{
    QByteArray message;
    // The NUL is added as a char, so it counts towards the size of the array. A part cannot hold a
    // NUL itself, because it is read as a C string.
    for (const char *part : parts)
        message += QByteArray(part) + '\0';
    return message;
}

} // namespace

class TestUEventMessage : public QObject {
    Q_OBJECT

private slots:
    void captured_events_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("subsystem");
        QTest::addColumn<QString>("devname");
        QTest::addColumn<bool>("changes");
        QTest::newRow("disk added") << "kernel-add-loop0.bin"
                                    << "add"
                                    << "block"
                                    << "loop0" << true;
        QTest::newRow("disk removed") << "kernel-remove-loop0.bin"
                                      << "remove"
                                      << "block"
                                      << "loop0" << true;
        QTest::newRow("disk changed") << "kernel-change-loop0.bin"
                                      << "change"
                                      << "block"
                                      << "loop0" << true;
        // The action is the same as in the row above, which does count. The refusal therefore has
        // to come from what kind of device the event describes.
        QTest::newRow("not a block device") << "kernel-change-misc-loop-control.bin"
                                            << "change"
                                            << "misc"
                                            << "loop-control" << false;
    }

    void captured_events()
    {
        QFETCH(QString, file);
        QFETCH(QString, action);
        QFETCH(QString, subsystem);
        QFETCH(QString, devname);
        QFETCH(bool, changes);
        const std::optional<UEvent> event = read_uevent(captured(file));
        // QVERIFY leaves the slot on failure, so the optional is dereferenced below just when it
        // holds an event.
        QVERIFY(event);
        QCOMPARE(event->action, action);
        QCOMPARE(event->subsystem, subsystem);
        QCOMPARE(event->devname, devname);
        QCOMPARE(changes_block_devices(*event), changes);
    }

    void which_block_events_count_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("changes");
        QTest::newRow("partition added") << fields(
            {"add@/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb/sdb1",
             "ACTION=add", "SUBSYSTEM=block", "DEVNAME=sdb1", "DEVTYPE=partition"})
                                         << true;
        // Subsystem and type describe a block disk, yet the event does not count: the action has
        // to be a relevant one as well.
        QTest::newRow("disk bound") << fields(
            {"bind@/devices/virtual/block/loop0", "ACTION=bind", "SUBSYSTEM=block", "DEVNAME=loop0", "DEVTYPE=disk"})
                                    << false;
        // The message still has to be read as a valid event, because the test verifies that before
        // it asks whether the event counts. A missing DEVTYPE or DEVNAME makes it irrelevant, not
        // malformed.
        QTest::newRow("block device without a type")
            << fields({"change@/devices/virtual/bdi/7:0", "ACTION=change", "SUBSYSTEM=block"}) << false;
        // Here the action is relevant and a type is present, but the subsystem is not block.
        QTest::newRow("USB interface added") << fields({"add@/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0",
                                                        "ACTION=add", "SUBSYSTEM=usb", "DEVTYPE=usb_interface"})
                                             << false;
    }

    void which_block_events_count()
    {
        QFETCH(QByteArray, message);
        QFETCH(bool, changes);
        const std::optional<UEvent> event = read_uevent(message);
        QVERIFY(event);
        QCOMPARE(changes_block_devices(*event), changes);
    }

    // Other senders' messages, damaged ones and forged headers are no events.
    void not_events_data()
    {
        // There is no column for a result, as each row expects read_uevent to return nothing.
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("empty") << QByteArray();
        // The length must be given because a NUL follows the seven letters: 7 + 1 + 4 = 12 bytes.
        // Built from the literal alone, the array would end after "libudev".
        QTest::newRow("udev's format") << QByteArray("libudev\0\xfe\xed\xca\xfe", 12);
        QTest::newRow("header without a path") << fields({"add@", "ACTION=add", "SUBSYSTEM=block"});
        // The row has no ACTION field, so the header's action is the one thing that can be
        // refused. The byte 0xC2 is not an ASCII letter.
        QTest::newRow("action that is no word") << fields({"ch\xc2ne@/devices/virtual/block/loop0", "SUBSYSTEM=block"});
        QTest::newRow("header without an action") << fields({"@/devices/virtual/block/loop0", "SUBSYSTEM=block"});
        // Header and field each name an acceptable action. When they disagree the message is
        // refused, rather than one of them being preferred.
        QTest::newRow("ACTION contradicts the header")
            << fields({"change@/devices/virtual/block/loop0", "ACTION=add", "SUBSYSTEM=block", "DEVTYPE=disk"});
        // A QByteArray made from a literal leaves the terminator out of its size, so this header
        // really ends without a NUL.
        QTest::newRow("no NUL at all") << QByteArray("add@/devices/virtual/block/loop0");
    }

    void not_events()
    {
        QFETCH(QByteArray, message);
        QVERIFY(!read_uevent(message));
    }
};

QTEST_GUILESS_MAIN(TestUEventMessage)
#include "tst_uevent_message.moc"
