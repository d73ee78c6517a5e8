/*
 * Turns the raw bytes of a kernel device event into a UEvent and judges whether it concerns a disk
 * or partition. read_uevent checks the header before it looks at any field, so another format ends
 * early; changes_block_devices then compares the strings it stored.
 */
#include "readers/uevent_message.h"

#include <algorithm>

namespace vellora {

namespace {

QString text_of(QByteArrayView bytes)
{
    return QString::fromUtf8(bytes);
}

// The kernel's actions are lower-case words: "add", "remove", "change", ...
bool is_action(QByteArrayView bytes)
{
    return !bytes.isEmpty() && std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

} // namespace

std::optional<UEvent> read_uevent(QByteArrayView message)
{
    // The header is "{action}@{devpath}" up to the first NUL.
    const qsizetype header_end = message.indexOf('\0');
    if (header_end <= 0)
        return std::nullopt;
    const QByteArrayView header = message.first(header_end);
    const qsizetype at = header.indexOf('@');
    // In "add@/devices/x" at is 3 and byte 4 must be '/'. The size test comes first so that at + 1
    // stays inside the header.
    if (at <= 0 || at + 1 >= header.size() || header.at(at + 1) != '/')
        return std::nullopt;
    const QByteArrayView action = header.first(at);
    if (!is_action(action))
        return std::nullopt;

    UEvent event;
    qsizetype start = header_end + 1;
    while (start < message.size()) {
        qsizetype end = message.indexOf('\0', start);
        // A last field without its closing NUL runs to the end of the message and still counts.
        if (end < 0)
            end = message.size();
        const QByteArrayView field = message.sliced(start, end - start);
        const qsizetype equals = field.indexOf('=');
        if (equals > 0) {
            const QByteArrayView key = field.first(equals);
            const QByteArrayView value = field.sliced(equals + 1);
            // A contradiction discards the whole event, including fields already stored.
            if (key == "ACTION" && value != action)
                return std::nullopt;
            if (key == "SUBSYSTEM")
                event.subsystem = text_of(value);
            else if (key == "DEVTYPE")
                event.devtype = text_of(value);
            else if (key == "DEVNAME")
                event.devname = text_of(value);
        }
        start = end + 1;
    }
    event.action = text_of(action);
    return event;
}

bool changes_block_devices(const UEvent &event)
{
    if (event.subsystem != u"block")
        return false;
    // An event without DEVTYPE has an empty devtype and gives false here.
    if (event.devtype != u"disk" && event.devtype != u"partition")
        return false;
    return event.action == u"add" || event.action == u"remove" || event.action == u"change";
}

} // namespace vellora
