// msg_send_once: one event to the subscribers of its group, through the
// bus's one poster (events.cc), which costs a load of thousands of routes no
// system call per route beyond the wake-ups of its readers.
#include <cstring>

#include "event_bus.h"
#include "fake_hooks.h"
#include "tavrin_event.h"
#include "tavrin_util.h"

extern "C" int msg_send_once(int type, const void *payload, int length)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept(
            [&] {
                tavrin_fake::fake_call call{"msg_send_once", {type, length}, {}, {}, {}};
                if (payload && length > 0 && static_cast<uint32_t>(length) <= MSG_ONCE_PAYLOAD_MAX) {
                    const uint8_t *p = static_cast<const uint8_t *>(payload);
                    call.data.assign(p, p + length);
                }
                return call;
            },
            &scripted))
        return scripted;
    if (type < 1 || type > 32 || length < 0 || static_cast<uint32_t>(length) > MSG_ONCE_PAYLOAD_MAX ||
        (length > 0 && !payload))
        return -1;
    uint8_t message[MSG_ONCE_PAYLOAD_OFFSET + MSG_ONCE_PAYLOAD_MAX] = {};
    const uint32_t words[3] = {static_cast<uint32_t>(type), static_cast<uint32_t>(length),
                               static_cast<uint32_t>(type)};
    std::memcpy(message, words, sizeof words);
    if (length > 0)
        std::memcpy(message + MSG_ONCE_PAYLOAD_OFFSET, payload, static_cast<size_t>(length));
    const size_t size = MSG_ONCE_PAYLOAD_OFFSET + static_cast<size_t>(length);

    return tavrin_impl::bus_post(message, static_cast<uint32_t>(size));
}
