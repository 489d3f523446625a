// tavrin system: the simulated router's LAN DHCP switch, assistant mode,
// quick-setup mark and the wireless service's apply state; failures of the
// account, DHCP and mode calls.
#include <cstdio>
#include <string>

#include "bands.h"
#include "call_result.h"
#include "command.h"
#include "system_check.h"
#include "tavrin_host_system.h"
#include "tavrin_setup.h"

namespace {

// Prints the platform's system state and changes it on request. run picks the action: with no
// arguments it only shows, dhcp and reset change the host's state and then come through here, so
// the user sees the result, and fail arms failures for a named call and prints a confirmation
// instead. The state lives in tavrin_host, so nothing is kept here between calls.
int show()
{
    std::printf("dhcp server        %s\n", tavrin_host::dhcp_server_enabled() ? "on" : "off");
    std::printf("assistant mode     %d (%u calls)\n", tavrin_host::ass_mode(), tavrin_host::ass_mode_calls());
    // Any value other than 0 counts as pending.
    std::printf("quick setup        %s\n", zel_have_fast_config() != 0 ? "pending" : "done");
    for (int band = 0; band < 2; ++band) {
        const tavrin_host::band_apply a = tavrin_host::wireless_apply(band);
        std::printf("%-18s applied %u, deferral period %d (set %u times)\n",
                    (std::string("wireless ") + tool::band_name(band)).c_str(), a.applies, a.period, a.defers);
    }
    return 0;
}

int fail(const tool::arg_list &args)
{
    // One failure is the default, kept when COUNT is not given.
    long long result = 0, times = 1;
    std::string problem;
    // args still begins with the word "fail", so CALL, the result and the count are at 1, 2 and 3.
    if (args.size() < 3 || args.size() > 4)
        return tool::usage_error("system", "fail needs CALL RESULT [COUNT]");
    // COUNT is parsed only when it was given and RESULT was good, so problem describes the first
    // value that is wrong.
    if (!tool::parse_in_range("RESULT", args[2], tool::INT32_RANGE, &result, &problem) ||
        (args.size() == 4 && !tool::parse_in_range("COUNT", args[3], tool::COUNT_RANGE, &times, &problem)))
        return tool::usage_error("system", problem);
    // False means the call's name is not known; the known ones are then listed on stderr and the
    // exit code is 2.
    if (!tavrin_host::system_fail(args[1], static_cast<int>(result), static_cast<int>(times))) {
        std::fprintf(stderr, "tavrin system fail: unknown call '%s'; known:", args[1].c_str());
        for (const std::string &name : tavrin_host::system_calls())
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    std::printf("%s\n", tool::failure_text(args[1], static_cast<int>(result), static_cast<int>(times)).c_str());
    return 0;
}

int run(const tool::arg_list &args)
{
    if (args.empty()) {
        tool::note_when_no_system("tavrin system");
        return show();
    }
    // Tested before any count of arguments, so that a malformed fail gets its own usage message
    // and not the general one.
    if (args[0] == "fail")
        return fail(args);
    // Only the exact words on and off are taken; anything else falls through to the usage error at
    // the end.
    if (args.size() == 2 && args[0] == "dhcp" && (args[1] == "on" || args[1] == "off")) {
        tavrin_host::dhcp_server_set(args[1] == "on");
        return show();
    }
    if (args.size() == 1 && args[0] == "reset") {
        tavrin_host::system_reset();
        return show();
    }
    return tool::usage_error("system", "expected nothing, dhcp on|off, fail CALL RESULT [COUNT] or reset");
}

const bool registered = tool::add(
    {"system",
     "  system                                            DHCP switch, assistant mode, quick setup, Wi-Fi apply state\n"
     "  system dhcp on|off\n"
     "  system fail CALL RESULT [COUNT]                   the next COUNT calls (default 1, 0 = every one) return RESULT\n"
     "  system reset                                      no accounts, DHCP on, mode 0, no failures\n",
     run,
     "The simulated router's LAN DHCP switch, assistant mode, quick-setup mark and the\n"
     "wireless service's apply state; fail makes the account, DHCP and mode calls fail.\n"});

} // namespace
