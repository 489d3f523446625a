// tavrin deny: the daemon's web-admin deny list (switch it on with the one
// address left in, off, show it); tavrin webadmin: what the simulated web
// administration refuses now.
#include <cstdio>
#include <cstring>

#include "call_result.h"
#include "command.h"
#include "daemon_call.h"
#include "lan_text.h"
#include "orvane/boa_deny_cfg.h"
#include "system_check.h"
#include "tavrin_host_lan.h"
#include "tavrin_ipc.h"

namespace {

// One record serves both directions: a get fills it in for the caller, a set sends what the caller
// put there.
int request(uint32_t command, boa_deny_cfg *cfg) { return tool::daemon_call(command, cfg); }

int show()
{
    // Zeroed as a whole before the request, so that no field or padding byte goes out with
    // leftover stack contents.
    boa_deny_cfg cfg;
    std::memset(&cfg, 0, sizeof cfg);
    cfg.ugrp_id = BOA_DENY_NO_GROUP;
    const int r = request(BOA_DENY_CMD_GET, &cfg);
    if (r != 0)
        return tool::call_failed("deny", r, tool::daemon_results);
    // An address of 0 stands for no address and is shown as "none".
    std::printf("enable %d\nip     %s\n", cfg.enable, cfg.ip ? lan_text::ipv4(cfg.ip).c_str() : "none");
    return 0;
}

// BOA_DENY_CMD_SET (docs/hosts-and-deny-list.md).
const tool::result_meaning deny_set_results[] = {
    {-1, "the daemon refused the record (on needs an address) or did not answer", ORVANE_IPC_PATH},
    {-2, "the settings are stored, but the group could not be put in force (the same set again retries)"},
    tool::results_end};

// Builds the whole record first and sends it at one place below. The order of the branches
// matters: the complete "on IP" form comes first, so the later "on" branches are left with the
// incomplete or malformed ones and can each name what is wrong.
int deny(const tool::arg_list &args)
{
    if (args.empty() || (args[0] == "show" && args.size() == 1))
        return show();
    // The zeroed record already means off with no address; the branches below change just what
    // differs from that.
    boa_deny_cfg cfg;
    std::memset(&cfg, 0, sizeof cfg);
    cfg.ugrp_id = BOA_DENY_NO_GROUP;
    // The parse is part of the condition and writes cfg.ip as it succeeds. When the text is no
    // address the condition fails, and control reaches the branch that reports it.
    if (args[0] == "on" && args.size() == 2 && lan_text::parse_ipv4(args[1], &cfg.ip)) {
        cfg.enable = 1;
    } else if (args[0] == "off" && args.size() == 1) {
        // A set carries the address along with the switch, so sending 0 would not keep the stored
        // one. It is therefore read first and copied over. If this read fails, cfg.ip stays 0 and
        // the set is still sent.
        boa_deny_cfg now;
        std::memset(&now, 0, sizeof now);
        if (request(BOA_DENY_CMD_GET, &now) == 0)
            cfg.ip = now.ip; // off keeps the address
    } else if (args[0] == "on" && args.size() == 2) {
        // With two arguments and "on", this point is reached only after parse_ipv4 turned the text
        // down.
        return tool::usage_error("deny", "'" + args[1] + "' is not an IPv4 address");
    } else if (args[0] == "on") {
        // Catches "on" with no address as well as with more than one.
        return tool::usage_error("deny", "on needs the one address left in: deny on IP");
    } else {
        return tool::usage_error("deny", "expected show, on IP or off");
    }
    // Every result but 0 exits 1. That includes -2, where the settings are stored already, so a
    // caller must not read the failure as "nothing changed".
    const int r = request(BOA_DENY_CMD_SET, &cfg);
    if (r != 0)
        return tool::call_failed("deny", r, deny_set_results);
    if (cfg.enable)
        std::printf("deny list on: of the LAN hosts seen, only %s may reach the web administration\n",
                    lan_text::ipv4(cfg.ip).c_str());
    else
        std::printf("deny list off: every LAN host may reach the web administration\n");
    return 0;
}

std::string range(const ugrp_entry &e)
{
    return e.first == e.last ? lan_text::ipv4(e.first) : lan_text::ipv4(e.first) + "-" + lan_text::ipv4(e.last);
}

// Asks the simulated platform directly instead of sending the daemon a request, so it can answer
// while no system runs. The notice then tells the user that this is stored state.
int webadmin(const tool::arg_list &args)
{
    tool::note_when_no_system("tavrin webadmin");
    if (args.size() == 2 && args[0] == "check") {
        uint32_t ip = 0;
        if (!lan_text::parse_ipv4(args[1], &ip))
            return tool::usage_error("webadmin", "'" + args[1] + "' is not an IPv4 address");
        // A negative value means that no group refuses the address; 0 and above is the number of
        // the refusing group, so the test must not treat 0 as "let in".
        const int group = tavrin_host::web_admin_refuses(ip);
        if (group < 0)
            std::printf("%s let in\n", args[1].c_str());
        else
            std::printf("%s refused by group %d\n", args[1].c_str(), group);
        // Exit status 0 means that the question was answered, for a refused address too; scripts
        // have to read the text to tell the two apart.
        return 0;
    }
    if (!args.empty())
        return tool::usage_error("webadmin", "expected nothing, or check IP");
    const auto groups = tavrin_host::user_groups();
    std::printf("user groups: %zu of %d\n", groups.size(), tavrin_host::USER_GROUP_MAX);
    for (const auto &g : groups) {
        std::printf("group %d %s%s:", g.id, lan_text::escaped(g.name).c_str(), g.denied ? " (refused)" : "");
        for (const auto &e : g.entries)
            std::printf(" %s", range(e).c_str());
        std::printf("\n");
    }
    return 0;
}

// The platform calls of the network side that the simulation makes fail.
const char *const failing_calls[] = {"dump_host_alive", "dump_host_info", "get_wan_config",
                                     "get_ifip_by_uiname", "qv_get_if", "qv_ifname2if",
                                     "get_device_version", "get_update_model", "register_user_group",
                                     "add_boa_deny_ugrp", "del_boa_deny_ugrp", "unregister_group"};

// Without arguments it lists the switched-on failures; otherwise it checks the numbers, then the
// name, and only then changes the simulation, so a usage error leaves the failures as they were.
int fail(const tool::arg_list &args)
{
    long long result = 0, times = 1;
    std::string problem;
    if (args.empty()) {
        const auto failures = tavrin_host::platform_failures();
        for (const auto &f : failures)
            std::printf("%s\n", tool::failure_text(f.call, f.result, f.times).c_str());
        if (failures.empty())
            std::printf("no failure is switched on\n");
        return 0;
    }
    if (args.size() < 2 || args.size() > 3)
        return tool::usage_error("fail", "CALL RESULT [COUNT] expected");
    // COUNT is parsed only when given, so times otherwise keeps its default of 1. The first number
    // that fails stops the check, and problem describes that one.
    if (!tool::parse_in_range("RESULT", args[1], tool::INT32_RANGE, &result, &problem) ||
        (args.size() == 3 && !tool::parse_in_range("COUNT", args[2], tool::COUNT_RANGE, &times, &problem)))
        return tool::usage_error("fail", problem);
    // The simulation takes any name; a misspelt one would fail nothing.
    bool known = false;
    // The loop runs on after a match because it also collects the names for the error text.
    std::string names;
    for (const char *call : failing_calls) {
        known = known || args[0] == call;
        names += std::string(" ") + call;
    }
    if (!known)
        return tool::usage_error("fail", "'" + args[0] + "' is none of the calls that can fail:" + names);
    // RESULT 0 takes this path too, as a withdrawal. A non-zero return is reported as no room for
    // another failure.
    if (tavrin_host::platform_fail(args[0], static_cast<int>(result), static_cast<int>(times)) != 0) {
        std::fprintf(stderr, "tavrin fail: too many failures are switched on\n");
        return 1;
    }
    // For example, "fail get_wan_config -1 2" prints "get_wan_config fails with -1, the next 2
    // times".
    std::printf("%s\n", tool::failure_text(args[0], static_cast<int>(result), static_cast<int>(times)).c_str());
    return 0;
}

// The result table given here is the one for the set request. A failed show is explained from
// daemon_results instead, which is why the help text describes its -1 separately.
const bool deny_registered = tool::add({"deny",
                                        "  deny [show] | deny on IP | deny off               the daemon's web-admin deny list\n", deny,
                                        "Shows or sets the daemon's web-admin deny list (BOA_DENY_CMD_GET and _SET): on IP\n"
                                        "refuses every other LAN host seen active, off lets them in again and keeps the\n"
                                        "address. A failed show gives -1: the daemon refused the request or did not answer.\n",
                                        deny_set_results});
const bool webadmin_registered = tool::add({"webadmin",
                                            "  webadmin | webadmin check IP                      groups the web administration refuses; one address\n",
                                            webadmin,
                                            "Lists the simulated router's user groups and the ranges the web administration\n"
                                            "refuses, or says whether one address is let in.\n"});
// The help repeats the names in failing_calls by hand, so a call added to or dropped from that
// array has to be changed here as well.
const bool fail_registered = tool::add({"fail",
                                        "  fail [CALL RESULT [COUNT]]                        a platform call fails on request (RESULT 0 withdraws)\n", fail,
                                        "Makes a platform call of the network side (dump_host_alive, dump_host_info,\n"
                                        "get_wan_config, get_ifip_by_uiname, qv_get_if, qv_ifname2if, get_device_version,\n"
                                        "get_update_model, register_user_group, add_boa_deny_ugrp, del_boa_deny_ugrp,\n"
                                        "unregister_group) return RESULT the next COUNT times (default 1; 0: every time\n"
                                        "until withdrawn); RESULT 0 withdraws it. Without arguments lists what is\n"
                                        "switched on.\n"});

} // namespace
