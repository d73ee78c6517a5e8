// The device event watcher: captured kernel events fed through a socket of
// the test's own, and real events of a loop device where one can be made.
#include "support/fake_tools.h"
#include "tools/device_events.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <unistd.h>

using namespace vellora;

namespace {

constexpr int SETTLE_MS = int(DeviceEvents::SETTLE.count());
// Generous: the signal only has to come, and on a busy machine late.
constexpr int ARRIVAL_MS = 20 * SETTLE_MS;

QByteArray captured(const QString &name)
{
    QFile file(QStringLiteral(FIXTURES "/uevents/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// A watcher listening on one end of a datagram pair; the test sends on the
// other.
struct FedWatcher {
    FedWatcher()
    {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
            qFatal("socketpair failed");
        sender = ends[1];
        events = std::make_unique<DeviceEvents>(ends[0], nullptr);
    }
    ~FedWatcher() { close(sender); }

    void send(const QByteArray &message) const
    {
        QCOMPARE_EQ(::send(sender, message.constData(), size_t(message.size()), 0), ssize_t(message.size()));
    }

    int sender = -1;
    std::unique_ptr<DeviceEvents> events;
};

// A loop device attached to an image for as long as it lives.
struct AttachedLoop {
    explicit AttachedLoop(const QString &image)
    {
        QProcess losetup;
        losetup.start(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), image});
        if (losetup.waitForFinished(30000) && losetup.exitCode() == 0)
            device = QString::fromUtf8(losetup.readAllStandardOutput()).trimmed();
    }
    ~AttachedLoop()
    {
        if (!device.isEmpty())
            QProcess::execute(QStringLiteral("losetup"), {QStringLiteral("-d"), device});
    }

    QString device; // empty when none could be attached
};

} // namespace

class TestDeviceEvents : public QObject {
    Q_OBJECT

private slots:
    void disk_event_gives_one_signal()
    {
        FedWatcher watcher;
        QSignalSpy changed(watcher.events.get(), &DeviceEvents::block_devices_changed);
        watcher.send(captured(QStringLiteral("kernel-add-loop0.bin")));
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, ARRIVAL_MS);
    }

    // A disk with its partitions comes as several events, and is one change.
    void burst_gives_one_signal()
    {
        FedWatcher watcher;
        QSignalSpy changed(watcher.events.get(), &DeviceEvents::block_devices_changed);
        watcher.send(captured(QStringLiteral("kernel-add-loop0.bin")));
        watcher.send(captured(QStringLiteral("kernel-change-loop0.bin")));
        watcher.send(captured(QStringLiteral("kernel-remove-loop0.bin")));
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, ARRIVAL_MS);
        QTest::qWait(2 * SETTLE_MS);
        QCOMPARE(changed.count(), 1);
    }

    void other_events_give_none()
    {
        FedWatcher watcher;
        QSignalSpy changed(watcher.events.get(), &DeviceEvents::block_devices_changed);
        watcher.send(captured(QStringLiteral("kernel-change-misc-loop-control.bin")));
        watcher.send(QByteArray("libudev\0\xfe\xed\xca\xfe", 12));
        watcher.send(QByteArray("not an event"));
        QTest::qWait(3 * SETTLE_MS);
        QCOMPARE(changed.count(), 0);
    }

    // The kernel's own events, from a loop device attached for the test.
    void real_loop_device_is_seen()
    {
        if (geteuid() != 0)
            QSKIP("attaching a loop device needs root");
        DeviceEvents events;
        if (!events.listening())
            QSKIP("no kernel uevent socket here");
        QTemporaryDir folder;
        const QString image = folder.filePath(QStringLiteral("disk.img"));
        QFile file(image);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(8 << 20));
        file.close();

        QSignalSpy changed(&events, &DeviceEvents::block_devices_changed);
        const AttachedLoop loop(image);
        if (loop.device.isEmpty())
            QSKIP("no loop device could be attached");
        QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 1, ARRIVAL_MS);
    }
};

QTEST_GUILESS_MAIN(TestDeviceEvents)
#include "tst_device_events.moc"
