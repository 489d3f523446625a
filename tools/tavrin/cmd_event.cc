// tavrin event: posts one message on the platform's event bus.
#include <cstdio>
#include <cstring>

#include "command.h"
#include "tavrin_event.h"
#include "tavrin_host.h"

namespace {

// tavrin event GROUP [OFFSET=WORD]...: a 12-byte message (larger when a word
// lies further) with the group at byte 8 and each 32-bit WORD at OFFSET.
int run(const tool::arg_list &args)
{
    long long group = 0;
    if (args.empty() || !tool::parse_number(args[0], &group)) {
        return tool::usage_error("event", args.empty() ? "a group number is needed" : "'" + args[0] + "' is not a group number");
    }
    unsigned char message[NLK_MSG_MAX] = {};
    uint32_t length = 12;
    uint32_t g = static_cast<uint32_t>(group);
    std::memcpy(message + NLK_GROUP_OFFSET, &g, 4);
    for (size_t i = 1; i < args.size(); ++i) {
        size_t eq = args[i].find('=');
        long long offset = 0, word = 0;
        if (eq == std::string::npos || !tool::parse_number(args[i].substr(0, eq), &offset) ||
            !tool::parse_number(args[i].substr(eq + 1), &word) || offset < 0 ||
            offset + 4 > static_cast<long long>(NLK_MSG_MAX)) {
            return tool::usage_error("event", "bad word '" + args[i] + "': want OFFSET=WORD, OFFSET 0-" +
                                                  std::to_string(NLK_MSG_MAX - 4));
        }
        uint32_t w = static_cast<uint32_t>(word);
        std::memcpy(message + offset, &w, 4);
        if (static_cast<uint32_t>(offset + 4) > length)
            length = static_cast<uint32_t>(offset + 4);
    }
    int reached = tavrin_host::event_post(message, length);
    if (reached < 0) {
        std::printf("reached %d: the event bus could not be reached\n", reached);
        return 1;
    }
    std::printf("reached %d\n", reached);
    return 0;
}

const bool registered = tool::add({"event",
                                   "  event GROUP [OFFSET=WORD]...                      post a message (group at byte 8)\n", run,
                                   "Posts one message on the platform's event bus: 12 bytes (more when a word lies\n"
                                   "further) with GROUP at byte 8 and each 32-bit WORD at its OFFSET, and prints how\n"
                                   "many subscribers of that group it reached. The shutdown event: event 8 0=3.\n"});

} // namespace
