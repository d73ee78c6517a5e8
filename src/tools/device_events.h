#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

class QSocketNotifier;

namespace vellora {

// Tells when block devices come, go or change, from the kernel's own device
// events: no polling, and no udev needed. A burst of events (a disk and its
// partitions) gives one signal.
class DeviceEvents : public QObject {
    Q_OBJECT

public:
    // How long after the first event of a burst the signal comes: enough for
    // udev, where it runs, to have named the new devices.
    static constexpr std::chrono::milliseconds SETTLE{1000};

    // Listens on the kernel's uevent socket. Where there is none (no netlink,
    // as in some containers) it stays silent and listening() is false.
    explicit DeviceEvents(QObject *parent = nullptr);
    // Listens on socket_fd, a datagram socket opened elsewhere, and closes it
    // when it goes; a negative descriptor listens to nothing.
    DeviceEvents(int socket_fd, QObject *parent);
    ~DeviceEvents() override;

    bool listening() const { return socket_fd >= 0; }

signals:
    void block_devices_changed();

private:
    void read_events();

    int socket_fd = -1;
    QSocketNotifier *notifier = nullptr;
    QTimer settle_timer;
};

} // namespace vellora
