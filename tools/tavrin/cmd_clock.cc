// tavrin clock: reads and moves the simulated router's clocks. A move
// returns once the running daemon has run a tick that saw it, so that what
// the next command shows is what the daemon made of the new time.
#include <cstdio>
#include <ctime>

#include "command.h"
#include "daemon_call.h"
#include "led_module.h"
#include "orvane/led_ctrl_cfg.h"
#include "local_time.h"
#include "orvane/orvane_ipc.h"
#include "system_check.h"
#include "tavrin_host.h"
#include "tavrin_time.h"

namespace {

// Longer than any pass of the daemon's loop takes, a CGI program's 3 s
// included.
constexpr int TICK_WAIT_MS = 5000;

const char *const WEEKDAYS[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

void show()
{
    struct tm now {};
    get_now_tm(&now);
    std::printf("local  %04d-%02d-%02d %02d:%02d:%02d %s%s\n", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
                now.tm_hour, now.tm_min, now.tm_sec, WEEKDAYS[now.tm_wday % 7],
                tavrin_host::clock_is_unset() ? " (unset: the router has no time)" : "");
    std::printf("uptime %u\n", get_run_time());
    std::printf("wall   %s, %s\n", tavrin_host::clock_is_held() ? "held (tavrin clock run lets it run on)" : "running",
                tool::offset_text(tavrin_host::clock_wall_offset()).c_str());
}

// After a move made while the wall clock read `before`: waits for the
// daemon's tick, or says why there is none.
// The LED schedule acts on the clock at its evaluations, every
// LED_EVAL_INTERVAL seconds of uptime, not at every tick: after a move the
// LEDs may keep their state until the next one, so a move says when that
// comes while a schedule is on.
void led_evaluation_note()
{
    led_ctrl_cfg led{};
    if (tool::daemon_call(LED_CMD_GET, &led) != 0 || !led.enable)
        return;
    std::printf("the LED schedule is evaluated every %u s of uptime: next by uptime %u at the latest "
                "(tavrin clock pass %u lets that time pass)\n",
                LED_EVAL_INTERVAL, get_run_time() + LED_EVAL_INTERVAL, LED_EVAL_INTERVAL);
}

int after_move(time_t before)
{
    const uint32_t mark = tavrin_host::loop_mark();
    if (!tool::system_runs()) {
        show();
        tool::note_when_no_system("tavrin clock", "the clocks moved, and nothing acts on them now");
        return 0;
    }
    if (time(nullptr) == before && tavrin_host::clock_is_held()) {
        // The loop ticks when the wall clock's second changes; held, it does not.
        show();
        std::printf("daemon waits: it ticks when the wall clock's second changes, and the wall clock is held "
                    "(tavrin clock run)\n");
        return 0;
    }
    const bool ticked = tavrin_host::loop_wait_tick(mark, TICK_WAIT_MS);
    show();
    if (!ticked) {
        std::fprintf(stderr, "tavrin clock: the daemon at %s ran no tick within %d s of the change (the clocks "
                             "moved all the same)\n",
                     ORVANE_IPC_PATH, TICK_WAIT_MS / 1000);
        return 1;
    }
    std::printf("daemon ticked at this time\n");
    led_evaluation_note();
    return 0;
}

int set(const std::string &text)
{
    struct tm when {};
    std::string problem;
    if (!tool::parse_local_time(text, &when, &problem))
        return tool::usage_error("clock", problem);
    const time_t before = time(nullptr);
    tavrin_host::clock_set_local(when);
    return after_move(before);
}

int run(const tool::arg_list &args)
{
    long long n = 0;
    std::string problem;
    const std::string form = args.empty() ? "" : args[0];
    if (args.empty()) {
        tool::note_when_no_system("tavrin clock", "these are the stored clocks");
        show();
        return 0;
    }
    if (form == "set" && args.size() == 2)
        return set(args[1]);
    if ((form == "shift" || form == "uptime" || form == "pass") && args.size() == 2) {
        const tool::int_range range = form == "shift"  ? tool::INT32_RANGE
                                      : form == "pass" ? tool::int_range{0, INT32_MAX}
                                                       : tool::UINT32_RANGE;
        if (!tool::parse_in_range(form + " SECONDS", args[1], range, &n, &problem))
            return tool::usage_error("clock", problem);
        const time_t before = time(nullptr);
        // pass: time goes by as a person means it, on the wall clock and
        // in uptime alike; shift and uptime move one clock alone.
        if (form == "shift" || form == "pass")
            tavrin_host::clock_shift_wall(n);
        if (form == "uptime" || form == "pass")
            tavrin_host::clock_advance_uptime(static_cast<uint32_t>(n));
        return after_move(before);
    }
    if (args.size() == 1 && (form == "unset" || form == "real")) {
        const time_t before = time(nullptr);
        if (form == "unset")
            tavrin_host::clock_unset();
        else
            tavrin_host::clock_follow_real();
        return after_move(before);
    }
    if (args.size() == 1 && (form == "hold" || form == "run")) {
        // The second stands still or runs on from where it stood: no tick
        // is due at once.
        tavrin_host::clock_hold(form == "hold");
        tool::note_when_no_system("tavrin clock", "the clock is changed, and nothing acts on it now");
        show();
        return 0;
    }
    if (form == "set" || form == "shift" || form == "uptime" || form == "pass" || form == "unset" || form == "real" ||
        form == "hold" || form == "run")
        return tool::usage_error("clock", "'" + form + "' takes " +
                                              (form == "set"                                           ? "one date, \"YYYY-MM-DD HH:MM[:SS]\""
                                               : form == "shift" || form == "uptime" || form == "pass" ? "one number of seconds"
                                                                                                       : "no argument"));
    return tool::usage_error("clock", "unknown form '" + form + "'");
}

const bool registered = tool::add(
    {"clock",
     "  clock [set \"YYYY-MM-DD HH:MM[:SS]\" | pass SECONDS | unset | real | hold | run]\n"
     "  clock shift SECONDS | uptime SECONDS            the wall clock alone; uptime alone\n",
     run,
     "Reads or moves the simulated router's clocks, shared by every program of the\n"
     "system: set the local time, unset it (reads 1970), follow the machine's clock\n"
     "again (real), let time pass (pass: the wall clock and uptime together), move the\n"
     "wall clock alone (shift) or uptime alone (uptime), hold the wall clock at its\n"
     "current second or let it run on from there. A move returns once the running\n"
     "daemon has run a tick at the new time (at most 5 s; exit 1 when it ran none),\n"
     "so the next command sees what the daemon made of it; the daemon ticks when the\n"
     "wall clock's second changes, so while the wall clock is held an uptime or unset\n"
     "move waits for nothing and says so. Prints the clocks afterwards: the local\n"
     "time, uptime, and whether the wall clock runs or is held; while an LED schedule\n"
     "is on, when the module evaluates it next (every 30 s of uptime: the LEDs keep\n"
     "their state until then).\n"
     "Dates are checked: month 1-12, the month's days, hour 0-23, minute and second\n"
     "0-59, years 1970-2037.\n"});

} // namespace
