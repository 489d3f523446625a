// msg_send_once: one event to the subscribers of its group, through the
// bus's one poster (event_bus.cc), which costs a load of thousands of routes
// no system call per route beyond the wake-ups of its readers.
#include <string.h>

#include "event_bus.h"
#include "tavrin_core.h"
#include "tavrin_util.h"

extern "C" int core_msg_send_once(int type, const void *payload, int length)
{
    if (type < 1 || type > 32 || length < 0 || static_cast<uint32_t>(length) > MSG_ONCE_PAYLOAD_MAX ||
        (length > 0 && !payload))
        return -1;
    uint8_t message[MSG_ONCE_PAYLOAD_OFFSET + MSG_ONCE_PAYLOAD_MAX] = {};
    const uint32_t words[3] = {static_cast<uint32_t>(type), static_cast<uint32_t>(length),
                               static_cast<uint32_t>(type)};
    memcpy(message, words, sizeof words);
    if (length > 0)
        memcpy(message + MSG_ONCE_PAYLOAD_OFFSET, payload, static_cast<size_t>(length));
    const size_t size = MSG_ONCE_PAYLOAD_OFFSET + static_cast<size_t>(length);
    return core::bus_post(message, static_cast<uint32_t>(size));
}
