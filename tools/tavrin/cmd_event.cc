// tavrin event: posts one message on the platform's event bus and says how
// many subscribers of its group got it.
#include <cstdio>
#include <cstring>

#include "command.h"
#include "daemon_call.h"
#include "system_check.h"
#include "tavrin_event.h"
#include "tavrin_host.h"

namespace {

// tavrin event GROUP [OFFSET=WORD]...: a 12-byte message (larger when a word
// lies further) with the group at byte 8 and each 32-bit WORD at OFFSET.
int run(const tool::arg_list &args)
{
    long long group = 0;
    std::string problem;
    if (args.empty())
        return tool::usage_error("event", "a group number is needed");
    // The range check comes before the cast to 32 bits, so a negative or oversized group never
    // gets into the message.
    if (!tool::parse_in_range("GROUP", args[0], {1, 32}, &group, &problem))
        return tool::usage_error("event", problem);
    // Starts as zeros, so bytes that no argument sets are sent as 0.
    unsigned char message[NLK_MSG_MAX] = {};
    // The shortest message ends right after the group word: bytes 8 to 11, hence 12.
    uint32_t length = 12;
    const uint32_t g = static_cast<uint32_t>(group);
    std::memcpy(message + NLK_GROUP_OFFSET, &g, 4);
    // Words are stored in argument order; where two overlap, the later one wins.
    for (size_t i = 1; i < args.size(); ++i) {
        const size_t eq = args[i].find('=');
        long long offset = 0, word = 0;
        if (eq == std::string::npos)
            return tool::usage_error("event", "'" + args[i] + "' is not OFFSET=WORD");
        // The upper limit leaves room for four bytes, which keeps the copy below inside the buffer
        // even at the largest offset.
        if (!tool::parse_in_range("OFFSET", args[i].substr(0, eq), {0, NLK_MSG_MAX - 4}, &offset, &problem) ||
            !tool::parse_in_range("WORD", args[i].substr(eq + 1), tool::WORD32_RANGE, &word, &problem))
            return tool::usage_error("event", "'" + args[i] + "': " + problem);
        const uint32_t w = static_cast<uint32_t>(word);
        // Copied bytewise because the offset need not be a multiple of 4. The word keeps the
        // machine's own byte order.
        std::memcpy(message + offset, &w, 4);
        // The length only grows: 16=7 fills bytes 16 to 19 and makes it 20, while 0=3 leaves it at
        // 12.
        if (static_cast<uint32_t>(offset + 4) > length)
            length = static_cast<uint32_t>(offset + 4);
    }
    // Taken before the post. A mark taken afterwards could already include the daemon's pass over
    // this message, and the wait would then be for a later one.
    const uint32_t mark = tavrin_host::loop_mark();
    const int reached = tavrin_host::event_post(message, length);
    // A negative result means the bus itself failed, which is kept apart from 0, a post that
    // reached nobody; both exit 1.
    if (reached < 0) {
        std::fprintf(stderr, "tavrin event: the event bus could not be reached (result %d)\n", reached);
        return 1;
    }
    if (reached == 0) {
        // Posted, and nobody had it: no success.
        std::fprintf(stderr, "tavrin event: no subscriber of group %lld got the message (%u bytes)%s\n", group,
                     length, tool::system_runs() ? "" : "; no system runs");
        return 1;
    }
    // Holds the command back until the daemon has had its turn, so the next command can see the
    // effect of the event.
    tool::let_daemon_take_posted(mark);
    std::printf("group %lld: %u bytes, got by %d subscriber%s of the group\n", group, length, reached,
                reached == 1 ? "" : "s");
    return 0;
}

// The group range and default length in this help are written out by hand and must follow the
// checks in run.
const bool registered = tool::add({"event",
                                   "  event GROUP [OFFSET=WORD]...                      post a message (group at byte 8)\n", run,
                                   "Posts one message on the platform's event bus: 12 bytes (more when a word lies\n"
                                   "further) with GROUP (1-32) at byte 8 and each 32-bit WORD at its OFFSET, and says\n"
                                   "how many subscribers of that group got it: the daemon subscribes to groups 5\n"
                                   "(hosts), 6 (Wi-Fi changes) and 8 (system), `assist watch` to 6 and `tavrin\n"
                                   "watch` to the groups it names. Returns once the daemon has handled it; exits 1\n"
                                   "when no subscriber got it. The shutdown event: event 8 0=3 (or tavrin stop).\n"});

} // namespace
