// A socket message of any bytes is an event or nothing; an event that can
// change the drive lists is a block device's.
#include "fuzz_input.h"
#include "readers/uevent_message.h"

using vellora::fuzz::broken;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView message(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<vellora::UEvent> event = vellora::read_uevent(message);
    if (!event)
        return 0;
    if (event->action.isEmpty())
        broken("an event without an action");
    if (!message.startsWith(event->action.toUtf8() + '@'))
        broken("an action that is not the header's");
    if (vellora::changes_block_devices(*event) && event->subsystem != u"block")
        broken("a change of the drive lists from another subsystem");
    return 0;
}
