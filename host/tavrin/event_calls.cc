// The event bus calls of the host platform: the shared core's bus
// (tavrin_core.h), journalled and scriptable through the test double; the
// daemon's reads are counted for tools that watch it.
#include <stdint.h>

#include "fake_hooks.h"
#include "router_state.h"
#include "tavrin_core.h"
#include "tavrin_host.h"
#include "tavrin_util.h"

// kind and flags reach only the journal; the core call takes neither.
extern "C" int nlk_start_msg(int kind, int flags)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"nlk_start_msg", {kind, flags}, {}, {}, {}}; }, &scripted))
        return scripted;
    return core_nlk_start_msg();
}

// a and b are journalled but not passed on: the core subscribes with the handle and the mask
// alone.
extern "C" int __nlk_msg_init(struct nlk_handle *handle, uint32_t group_mask, int a, int b)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"__nlk_msg_init", {group_mask, a, b}, {}, {}, {handle}}; }, &scripted))
        return scripted;
    return core_nlk_msg_init(handle, group_mask);
}

extern "C" int nlk_msg_recv(struct nlk_handle *handle, void *buffer, uint32_t size)
{
    // Counted ahead of the intercept, so a receive answered by a script counts too.
    tavrin_impl::count_call(tavrin_impl::COUNT_EVENT_RECEIVE);
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"nlk_msg_recv", {size}, {}, {}, {handle, buffer}}; }, &scripted))
        return scripted;
    return core_nlk_msg_recv(handle, buffer, size);
}

// Goes straight to the core: unlike the calls around it, a close is neither journalled nor
// scriptable here.
extern "C" int nlk_msg_close(struct nlk_handle *handle) { return core_nlk_msg_close(handle); }

extern "C" int msg_send_once(int type, const void *payload, int length)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept(
            [&] {
                tavrin_fake::fake_call call{"msg_send_once", {type, length}, {}, {}, {}};
                // The payload is copied only when it is present and its length lies between 1 and
                // MSG_ONCE_PAYLOAD_MAX. Otherwise the journal entry keeps the type and the length
                // as passed, with empty data.
                if (payload && length > 0 && static_cast<uint32_t>(length) <= MSG_ONCE_PAYLOAD_MAX) {
                    const uint8_t *p = static_cast<const uint8_t *>(payload);
                    call.data.assign(p, p + length);
                }
                return call;
            },
            &scripted))
        return scripted;
    // The core gets the arguments unchanged, including a payload the journal left out, and decides
    // itself what to do with them.
    return core_msg_send_once(type, payload, length);
}

namespace tavrin_host {

int event_post(const void *message, uint32_t length) { return core_event_post(message, length); }

uint32_t event_missed(int fd) { return core_event_missed(fd); }

uint32_t event_dropped_all() { return core_event_dropped_all(); }

} // namespace tavrin_host
