// tavrin stop: the platform's shutdown event, and whether a daemon took it.
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "command.h"
#include "orvane/orvane_ipc.h"
#include "tavrin_event.h"
#include "tavrin_host.h"

namespace {

// Posts one shutdown event on the platform's bus, then polls the daemon's IPC socket until it
// stops listening or this time has passed. Exit code 0 means only that the socket went quiet after
// at least one subscriber took the event.
constexpr int stop_wait_ms = 20000; // the daemon saves its file first

void sleep_ms(long ms)
{
    // nanosleep wants nanoseconds below one second, so whole seconds are split off: 1500 ms
    // becomes 1 s and 500000000 ns.
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

int run(const tool::arg_list &args)
{
    if (!args.empty())
        return tool::usage_error("stop", "takes no arguments");
    // Zeroed first, so the bytes outside the two words copied below are 0.
    unsigned char message[12] = {};
    const uint32_t code = 3, group = 8;
    std::memcpy(message, &code, 4);
    std::memcpy(message + NLK_GROUP_OFFSET, &group, 4);
    // Negative means the bus failed, 0 that nobody subscribes, and a positive number how many took
    // it; only the last is worth waiting for.
    const int reached = tavrin_host::event_post(message, sizeof message);
    if (reached < 0) {
        std::printf("tavrin stop: the event bus could not be reached (result %d)\n", reached);
        return 1;
    }
    if (reached == 0) {
        std::printf("tavrin stop: no daemon took the shutdown event: nothing here subscribes to group 8 (%s)\n",
                    tool::peer_state(ORVANE_IPC_PATH).c_str());
        return 1;
    }
    // At 50 ms a step this makes at most 400 checks, the first without a delay.
    for (int waited = 0; waited < stop_wait_ms; waited += 50) {
        if (!tool::peer_listens(ORVANE_IPC_PATH)) {
            std::printf("tavrin stop: the daemon took the shutdown event and has stopped\n");
            return 0;
        }
        sleep_ms(50);
    }
    std::printf("tavrin stop: the event reached %d subscriber(s), but a server still answers at %s after %d s\n",
                reached, ORVANE_IPC_PATH, stop_wait_ms / 1000);
    return 1;
}

const bool registered = tool::add({"stop", "  stop                     the shutdown event: the daemon saves and exits\n", run,
                                   "Posts the platform's shutdown event (group 8, word 3 at byte 0), which the\n"
                                   "daemon answers by undoing its modules' effects, writing its parameter file and\n"
                                   "exiting 0, then waits until its IPC socket no longer answers. Exits 1 when no\n"
                                   "daemon took the event or it did not stop.\n"});

} // namespace
