// tavrin watch: prints the event messages of some groups as they come; the
// route events (29 added, 30 removed) with their three addresses.
#include <arpa/inet.h>
#include <poll.h>

#include <cstdio>
#include <cstring>

#include "command.h"
#include "tavrin_event.h"
#include "tavrin_host.h"
#include "tavrin_util.h"

namespace {

// Prints one message of `length` bytes. The caller passes on only messages of at least 12 bytes.
void print_message(const uint8_t *m, int length)
{
    uint32_t group = 0;
    // Words are copied out with memcpy because the message is a plain byte buffer, which need not
    // be read through a uint32_t pointer.
    std::memcpy(&group, m + NLK_GROUP_OFFSET, 4);
    // A route event too short to be decoded is not dropped: it takes the other branch and is
    // printed as raw words.
    if ((group == 29 || group == 30) && length >= 24) {
        char text[3][INET_ADDRSTRLEN] = {};
        // The three addresses lie one after the other, 4 bytes each, and inet_ntop takes them in
        // network byte order straight from the message.
        for (int i = 0; i < 3; ++i)
            inet_ntop(AF_INET, m + MSG_ONCE_PAYLOAD_OFFSET + 4 * i, text[i], sizeof text[i]);
        std::printf("event %u %s dst %s mask %s gw %s\n", group, group == 29 ? "route added" : "route removed",
                    text[0], text[1], text[2]);
    } else {
        std::printf("event %u length %d words", group, length);
        // Prints whole words only, and 16 of them at most. A length of 22 shows the words at 0, 4,
        // 8, 12 and 16 and leaves out the last two bytes.
        for (int at = 0; at + 4 <= length && at < 64; at += 4) {
            uint32_t w = 0;
            std::memcpy(&w, m + at, 4);
            std::printf(" %u=0x%x", at, w);
        }
        std::printf("\n");
    }
    // Output to a pipe is buffered in blocks; without the flush a reader would see events late.
    std::fflush(stdout);
}

// tavrin watch GROUP... [--count N] [--seconds S]
int run(const tool::arg_list &args)
{
    uint32_t mask = 0;
    // -1 stands for "not given": no limit on the messages, and no end to the wait.
    long long count = -1, seconds = -1;
    for (size_t i = 0; i < args.size(); ++i) {
        long long v = 0;
        // An option without a valid number after it falls through to the group test, fails there
        // too and ends in the usage error.
        if ((args[i] == "--count" || args[i] == "--seconds") && i + 1 < args.size() &&
            tool::parse_number(args[i + 1], &v) && v >= 0) {
            (args[i] == "--count" ? count : seconds) = v;
            ++i;
        } else if (tool::parse_number(args[i], &v) && v >= 1 && v <= 32) {
            // Each group is one bit of the mask, so naming a group twice changes nothing.
            mask |= NLK_GROUP_BIT(static_cast<uint32_t>(v));
        } else {
            return tool::usage_error("watch", "bad group or option '" + args[i] + "' (groups are 1-32)");
        }
    }
    if (mask == 0)
        return tool::usage_error("watch", "name at least one group");
    nlk_handle handle{};
    if (__nlk_msg_init(&handle, mask, 0, 0) != 0) {
        std::fprintf(stderr, "tavrin watch: cannot subscribe to the event bus\n");
        return 1;
    }
    // Printed and flushed only once the subscription stands, so a script can wait for this line
    // before it causes events.
    std::printf("watching\n");
    std::fflush(stdout);
    static uint8_t message[NLK_MSG_MAX];
    long long seen = 0;
    while (count < 0 || seen < count) {
        pollfd p{handle.fd, POLLIN, 0};
        // The timeout starts afresh on each pass, so S counts the silence since the last wake-up
        // and not the whole running time.
        int ready = poll(&p, 1, seconds < 0 ? -1 : static_cast<int>(seconds * 1000));
        if (ready == 0)
            break;
        // A poll interrupted by a signal also returns a negative value; the wait then starts over.
        if (ready < 0)
            continue;
        int n = nlk_msg_recv(&handle, message, sizeof message);
        if (n == NLK_MSG_LOST) {
            // The notice does not count as a message, so --count still waits for its full number
            // of events.
            std::printf("missed messages: the bus dropped %u in all while this watch fell behind\n",
                        tavrin_host::event_missed(handle.fd));
            std::fflush(stdout);
        } else if (n >= 12) {
            print_message(message, n);
            ++seen;
        }
    }
    nlk_msg_close(&handle);
    return 0;
}

const bool registered = tool::add({"watch",
                                   "  watch GROUP... [--count N] [--seconds S]          print events of the groups (29, 30: routes)\n", run,
                                   "Subscribes to the platform's event bus for the groups (1-32) and prints each\n"
                                   "message as it comes, the route events 29 and 30 with their three addresses;\n"
                                   "ends after N messages or S seconds without one. When the bus had to drop\n"
                                   "messages for it (it fell a whole queue behind), it says so in a line\n"
                                   "\"missed messages: ...\" before the messages that followed.\n"});

} // namespace
