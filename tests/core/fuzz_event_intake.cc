// The daemon's event intake on messages of any length: a message arrives on
// the event socket as one datagram and goes through event_intake, the
// 8192-byte receive and every module's event handler, as in the loop. The
// modules are set up as at start.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "control.h"
#include "main_loop.h"
#include "persistence.h"

namespace {

int g_post_fd = -1;
nlk_handle g_events{};
uint8_t g_buffer[EVENT_BUFFER_SIZE];

void start_modules()
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, pair) != 0)
        std::abort();
    int size = 1 << 20;
    setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    setsockopt(pair[1], SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    g_post_fd = pair[0];
    g_events.fd = pair[1];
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
    if (send(g_post_fd, data, size, 0) != static_cast<ssize_t>(size))
        return 0; // larger than a datagram may be
    event_intake(&g_events, g_buffer);
    return 0;
}
