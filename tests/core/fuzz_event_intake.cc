// The daemon's event intake on messages of any length: a message posted on
// the event bus goes through event_intake, the 8192-byte receive and every
// module's event handler, as in the loop. The modules are set up as at
// start.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "control.h"
#include "main_loop.h"
#include "persistence.h"
#include "tavrin_host.h"

namespace {

nlk_handle g_events{};
uint8_t g_buffer[EVENT_BUFFER_SIZE];

void start_modules()
{
    // A subscriber of every group, so that whatever group a message names,
    // the bus brings it here.
    if (__nlk_msg_init(&g_events, 0xffffffffu, 0, 0) != 0)
        std::abort();
    control_entry(CTRL_INIT, nullptr, 0, 0);
    control_entry(CTRL_SCHEMA, nullptr, 0, 0);
    control_dispatch(CTRL_DEFAULTS, nullptr, 0, 0);
    control_dispatch(CTRL_LOADED, nullptr, 0, 0);
    control_entry(CTRL_START, nullptr, 0, 0);
}

uint32_t word_at(const uint8_t *data, size_t size, size_t offset)
{
    uint32_t word = 0;
    if (offset < size)
        std::memcpy(&word, data + offset, size - offset < 4 ? size - offset : 4);
    return word;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = (start_modules(), true);
    (void)started;
    // The shutdown event ends the process by design.
    if (word_at(data, size, NLK_GROUP_OFFSET) == NLK_GROUP_SYSTEM && word_at(data, size, 0) == 3)
        return 0;
    if (size > NLK_MSG_MAX || tavrin_host::event_post(data, static_cast<uint32_t>(size)) != 1)
        return 0; // no message the bus carries (under 12 bytes, or no group 1-32)
    event_intake(&g_events, g_buffer);
    return 0;
}
