// Every command of the daemon (the core's control types and the modules'
// commands, as orvane_commands.h lists them) through the real control entry,
// with each platform call it makes failing in turn. The platform's LED calls are not looked at by
// design: their failure leaves the result 0; nor are the VPN clients'
// programs (call_cgi) nor a failed broadcaster launch, which the tick
// retries. The broadcaster's processes go through the recording seam.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <ctime>
#include <string>

#include "control.h"
#include "module_api.h"
#include "orvane/boa_deny_cfg.h"
#include "orvane/led_ctrl_cfg.h"
#include "orvane/orvane_commands.h"
#include "orvane/orvane_rules.h"
#include "orvane/skyvane_cfg.h"
#include "orvane/vpn_route_cfg.h"
#include "seam_double.h"
#include "sweep.h"
#include "tavrin_fake.h"
#include "tavrin_host.h"
#include "tavrin_host_lan.h"
#include "sim/wireless_model.h"

namespace {

using sweep::outcome;
using sweep::pattern;

// Noon on a Wednesday.
void clock_at_noon()
{
    struct tm when {};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 4;
    when.tm_hour = 12;
    tavrin_host::clock_set_local(when);
}

constexpr uint32_t HOST_A = 0x0a00a8c0; // 192.168.0.10, network order

// The broadcaster reads SSID 0's record from the wireless service.
tavrin_sim::wireless_model wireless;

// A daemon as after its start, with a saved file, and three active LAN
// hosts.
void fresh_daemon()
{
    tavrin_fake::reset();
    wireless.reset();
    tavrin_sim::route_in_process(wireless);
    seam_double::install();
    clock_at_noon();
    tavrin_host::lan_hosts_clear();
    for (uint8_t n = 0; n < 3; ++n) {
        tavrin_host::lan_host_record h;
        h.name = "host" + std::to_string(n);
        h.mac[5] = static_cast<uint8_t>(n + 1);
        h.ip = HOST_A + (static_cast<uint32_t>(n) << 24);
        h.state_bits = 1u << 3;
        tavrin_host::lan_host_add(h);
    }
    control_entry(CTRL_INIT, nullptr, 0, 0);
    control_entry(CTRL_SCHEMA, nullptr, 0, 0);
    control_entry(CTRL_LOAD, nullptr, 0, 0);
    control_entry(CTRL_START, nullptr, 0, 0);
    control_entry(CTRL_SAVE, nullptr, 0, 0);
}

const sweep::family kDaemon = {
    {"txt_head_add", "txt_add", "igd_time_union_param_init", "load_openparamefile", "txt_read_parame",
     "save_openparamefile", "txt_write_parame", "save_param", "led_add_set", "zel_set_led", "zel_del_led_set",
     "get_now_tm", "get_run_time", "process_timer", "register_user_group", "add_boa_deny_ugrp",
     "del_boa_deny_ugrp", "unregister_group", "dump_host_alive", "dump_host_info", "call_cgi", "wl_get_ssid"},
    fresh_daemon};

// A schedule that holds the LEDs dark all day, every day.
void all_day(uint8_t *record)
{
    led_ctrl_cfg cfg;
    std::memset(&cfg, 0, sizeof cfg);
    cfg.enable = 1;
    cfg.action = 2;
    time_union &w = cfg.timers[0].window;
    w.flags = TIME_UNION_ENABLED;
    w.week_mask = 0x7f;
    w.end_hour = 23;
    w.end_min = 59;
    std::memcpy(record, &cfg, sizeof cfg);
}

// n uses, each failure giving `result`.
std::vector<outcome> each(size_t n, int result, bool untouched = false)
{
    return std::vector<outcome>(n, outcome{result, untouched});
}

void deny_on_with_a(uint8_t *record)
{
    const boa_deny_cfg on = {1, BOA_DENY_NO_GROUP, HOST_A};
    std::memcpy(record, &on, sizeof on);
}

void broadcast_to(uint8_t *record)
{
    skyvane_cfg on;
    std::memset(&on, 0, sizeof on);
    on.enable = 1;
    std::strcpy(on.quid, "phone-7");
    std::memcpy(record, &on, sizeof on);
}

void both_routes_on(uint8_t *record)
{
    const vpn_route_cfg on = {0, 1, 1};
    std::memcpy(record, &on, sizeof on);
}

// The daemon's commands by number and name, from the list.
struct listed_command {
    uint32_t number;
    const char *name;
};
const listed_command listed[] = {
#define LISTED(module, n, name, arg, what) {name, #name},
    ORVANE_COMMANDS(LISTED)
#undef LISTED
};

// One case of a command: what its argument 1 carries (the record a kind-5
// command's rule asks for, filled by `fill`; the value of a kind-4 one) and
// what a failure of each platform call it makes gives. Every command
// succeeds when nothing fails.
struct command_case {
    uint32_t command;
    const char *what;
    std::vector<sweep::step> steps;
    std::function<void(uint8_t *)> fill = pattern(0xa5);
    uintptr_t value = 0;
    std::function<void()> before = [] {}; // ahead of each call
};

// The sweep's row of a case: named after the command, its record as long as
// the command's rule.
std::vector<sweep::row> rows(const std::vector<command_case> &cases)
{
    std::vector<sweep::row> out;
    for (const command_case &c : cases) {
        std::string name = std::to_string(c.command);
        for (const listed_command &l : listed)
            if (l.number == c.command)
                name = l.name;
        size_t record = 0;
        for (const ipc_command_rule &r : orvane_command_rules)
            if (r.command == c.command && r.args[0].kind == IPC_KIND_BUFFER)
                record = r.args[0].least;
        const uint32_t number = c.command;
        const uintptr_t value = c.value;
        const std::function<void()> before = c.before;
        auto call = [number, record, value, before](uint8_t *data) {
            before();
            return control_entry(number, record ? data : reinterpret_cast<void *>(value), 0, 0);
        };
        out.push_back({name + (*c.what ? " " : "") + c.what, record, record ? c.fill : pattern(0), call, 0,
                       c.steps});
    }
    return out;
}

std::vector<command_case> control_type_cases()
{
    return {
        // A broadcast answers with the last module's result: only the root
        // section and the deny list's (the last module) show.
        {CTRL_SCHEMA, "", {{"txt_head_add", {{-1}, {0}, {0}, {0}, {0}, {-1}}}, {"txt_add", each(9, 0)}, {"igd_time_union_param_init", each(2, 0)}}},
        {CTRL_LOAD, "", {{"load_openparamefile", each(1, 0), 0}, {"txt_read_parame", each(1, 0), -4}, {"call_cgi", each(2, 0)}}},
        {CTRL_SAVE, "", {{"save_openparamefile", each(1, -1), 0}, {"txt_write_parame", each(1, -1), -3}, {"save_param", each(1, 0)}}},
        {CTRL_INIT, "", {{"led_add_set", each(1, 0)}, {"zel_del_led_set", each(1, 0)}}},
        {CTRL_START, "", {{"dump_host_alive", each(1, 0)}}},
        {CTRL_DEFAULTS, "", {{"led_add_set", each(1, 0)}, {"zel_del_led_set", each(1, 0)}}},
        {CTRL_LOADED, "", {{"call_cgi", each(2, 0)}}},
        {CTRL_PRESAVE, "", {}},
        {CTRL_TICK, "an hour on", {{"led_add_set", each(5, 0)}, {"zel_del_led_set", each(1, 0)}, {"dump_host_info", each(3, 0)}}, pattern(0), 0, [] { uptime_now += 3600; }},
        {CTRL_STOP, "", {}},
    };
}

std::vector<command_case> led_cases()
{
    return {
        {LED_CMD_SET, "a schedule that darkens now", {{"get_now_tm", each(1, 0, true)}, {"led_add_set", each(1, 0, true)}, {"zel_set_led", each(1, 0, true)}}, all_day},
        {LED_CMD_GET, "", {}},
        {LED_CMD_WIRED_GET, "", {}},
        {LED_CMD_WIRED_SET, "darken the wired ports", {{"led_add_set", each(5, 0)}, {"zel_set_led", each(1, 0)}}, pattern(0), 0},
        {LED_CMD_WIRED_SET, "light them", {{"led_add_set", each(5, 0)}, {"zel_del_led_set", each(1, 0)}}, pattern(0), 1},
    };
}

// The daemon as after its start, its schedule holding the LEDs dark.
void fresh_dark_daemon()
{
    fresh_daemon();
    uint8_t record[sizeof(led_ctrl_cfg)];
    all_day(record);
    control_entry(LED_CMD_SET, record, 0, 0);
}

std::vector<command_case> dark_cases()
{
    return {
        {CTRL_STOP, "with the LEDs dark", {{"led_add_set", each(1, 0)}, {"zel_del_led_set", each(1, 0)}}},
    };
}

// A set that cannot put the group in force says so (-2); the same set
// again retries.
std::vector<command_case> deny_cases()
{
    return {
        {BOA_DENY_CMD_SET, "on with host A", {{"register_user_group", each(1, -2)}, {"add_boa_deny_ugrp", each(1, -2)}}, deny_on_with_a},
        {BOA_DENY_CMD_GET, "", {}},
    };
}

// A switch-on saves the file whether the child started or not; a set leaves
// the caller's record as it was.
std::vector<command_case> broadcaster_and_vpn_cases()
{
    return {
        {SKYVANE_CMD_SET, "on", {{"get_run_time", each(1, 0, true)}, {"wl_get_ssid", each(1, 0, true)}, {"save_openparamefile", each(1, 0, true)}, {"txt_write_parame", each(1, 0, true)}, {"save_param", each(1, 0, true)}}, broadcast_to},
        {SKYVANE_CMD_GET, "", {}},
        {VPN_ROUTE_CMD_SET, "both on", {{"call_cgi", each(2, 0, true)}}, both_routes_on},
        {VPN_ROUTE_CMD_GET, "", {}},
    };
}

TEST(FailureSweep, CoreControlTypes) { sweep::run(kDaemon, rows(control_type_cases())); }

TEST(FailureSweep, LedCommands) { sweep::run(kDaemon, rows(led_cases())); }

TEST(FailureSweep, StopWithTheLedsDark)
{
    sweep::run({kDaemon.platform_calls, fresh_dark_daemon}, rows(dark_cases()));
}

TEST(FailureSweep, DenyListCommands) { sweep::run(kDaemon, rows(deny_cases())); }

TEST(FailureSweep, BroadcasterAndVpnRouteCommands) { sweep::run(kDaemon, rows(broadcaster_and_vpn_cases())); }

// A command added to the list without a case here fails.
TEST(FailureSweep, EveryCommandOfTheListHasACase)
{
    std::vector<command_case> all;
    for (const auto &cases : {control_type_cases(), led_cases(), deny_cases(), broadcaster_and_vpn_cases()})
        all.insert(all.end(), cases.begin(), cases.end());
    for (const listed_command &l : listed)
        EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                                [&l](const command_case &c) { return c.command == l.number; }))
            << l.name;
}

} // namespace

extern "C" int rules_c_rows(void);

// The rules an outside client compiles in C are the daemon's, one row for
// each command of the list.
TEST(CommandRules, OneRowPerCommandInCAndCpp)
{
    EXPECT_EQ(rules_c_rows(), static_cast<int>(ORVANE_COMMAND_RULE_COUNT));
    EXPECT_EQ(ORVANE_COMMAND_RULE_COUNT, std::size(listed));
    for (const listed_command &l : listed)
        EXPECT_EQ(std::count_if(std::begin(orvane_command_rules), std::end(orvane_command_rules),
                                [&l](const ipc_command_rule &r) { return r.command == l.number; }),
                  1)
            << l.name;
}
