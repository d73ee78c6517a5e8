#include "tools/device_events.h"

#include "readers/uevent_message.h"

#include <QSocketNotifier>

#include <cerrno>
#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vellora {

namespace {

// The kernel's multicast group of the uevent socket (udev's own is 2).
constexpr unsigned KERNEL_EVENTS = 1;
// The kernel's messages are at most a few kilobytes.
constexpr size_t MESSAGE_BUFFER = 8192;

int open_kernel_events()
{
    const int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT);
    if (fd < 0)
        return -1;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = KERNEL_EVENTS;
    if (bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

DeviceEvents::DeviceEvents(QObject *parent)
    : DeviceEvents(open_kernel_events(), parent)
{}

DeviceEvents::DeviceEvents(int socket_fd, QObject *parent)
    : QObject(parent)
    , socket_fd(socket_fd)
{
    settle_timer.setSingleShot(true);
    settle_timer.setInterval(SETTLE);
    connect(&settle_timer, &QTimer::timeout, this, &DeviceEvents::block_devices_changed);
    if (socket_fd < 0)
        return;
    notifier = new QSocketNotifier(socket_fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &DeviceEvents::read_events);
}

DeviceEvents::~DeviceEvents()
{
    if (socket_fd >= 0)
        close(socket_fd);
}

void DeviceEvents::read_events()
{
    char buffer[MESSAGE_BUFFER];
    for (;;) {
        sockaddr_nl sender{};
        iovec part{buffer, sizeof buffer};
        msghdr message{};
        message.msg_name = &sender;
        message.msg_namelen = sizeof sender;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        const ssize_t size = recvmsg(socket_fd, &message, MSG_DONTWAIT);
        if (size < 0) {
            // Events were dropped while the queue was full: some may have
            // been about drives.
            if (errno == ENOBUFS && !settle_timer.isActive())
                settle_timer.start();
            if (errno == EINTR || errno == ENOBUFS)
                continue;
            return;
        }
        if (size == 0 || (message.msg_flags & MSG_TRUNC))
            continue;
        // Device events come from the kernel (port 0); anything another
        // process sends to the group is ignored.
        if (message.msg_namelen == sizeof sender && sender.nl_family == AF_NETLINK && sender.nl_pid != 0)
            continue;
        const std::optional<UEvent> event = read_uevent(QByteArrayView(buffer, size));
        if (event && changes_block_devices(*event) && !settle_timer.isActive())
            settle_timer.start();
    }
}

} // namespace vellora
