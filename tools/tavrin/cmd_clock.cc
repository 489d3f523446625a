// tavrin clock: reads and sets the simulated router's clocks.
#include <cstdio>
#include <ctime>

#include "command.h"
#include "tavrin_host.h"
#include "tavrin_time.h"

namespace {

void show()
{
    struct tm now {};
    get_now_tm(&now);
    std::printf("local %04d-%02d-%02d %02d:%02d:%02d wday %d%s\n", now.tm_year + 1900,
                now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec, now.tm_wday,
                tavrin_host::clock_is_unset() ? " (unset)" : "");
    std::printf("uptime %u\n", get_run_time());
    std::printf("wall-offset %lld\n", static_cast<long long>(tavrin_host::clock_wall_offset()));
}

int run(const tool::arg_list &args)
{
    long long n = 0;
    if (args.empty()) {
    } else if (args[0] == "set" && args.size() == 2) {
        struct tm when {};
        int year, mon, day, hour, min, sec = 0;
        if (std::sscanf(args[1].c_str(), "%d-%d-%d %d:%d:%d", &year, &mon, &day, &hour, &min, &sec) < 5) {
            return tool::usage_error("clock", "set wants \"YYYY-MM-DD HH:MM[:SS]\", not '" + args[1] + "'");
        }
        when.tm_year = year - 1900;
        when.tm_mon = mon - 1;
        when.tm_mday = day;
        when.tm_hour = hour;
        when.tm_min = min;
        when.tm_sec = sec;
        tavrin_host::clock_set_local(when);
    } else if (args[0] == "unset" && args.size() == 1) {
        tavrin_host::clock_unset();
    } else if (args[0] == "hold" && args.size() == 1) {
        tavrin_host::clock_hold(true);
    } else if (args[0] == "run" && args.size() == 1) {
        tavrin_host::clock_hold(false);
    } else if (args[0] == "real" && args.size() == 1) {
        tavrin_host::clock_follow_real();
    } else if (args[0] == "shift" && args.size() == 2 && tool::parse_number(args[1], &n)) {
        tavrin_host::clock_shift_wall(n);
    } else if (args[0] == "uptime" && args.size() == 2 && tool::parse_number(args[1], &n) && n >= 0) {
        tavrin_host::clock_advance_uptime(static_cast<uint32_t>(n));
    } else {
        return tool::usage_error("clock", "unknown form '" + args[0] + "' or a wrong number of arguments");
    }
    show();
    return 0;
}

const bool registered = tool::add({"clock",
                                   "  clock [set \"YYYY-MM-DD HH:MM[:SS]\" | unset | real | shift SECONDS | uptime SECONDS | hold | run]\n",
                                   run,
                                   "Reads or moves the simulated router's clocks, shared by every program of the\n"
                                   "system: set the local time, unset it (reads 1970), follow the machine's clock\n"
                                   "again (real), shift the wall clock, let uptime pass, hold the wall clock at its\n"
                                   "current second or let it run again. Prints the clocks afterwards.\n"});

} // namespace
