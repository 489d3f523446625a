// Every command of the daemon (the core's control types and the modules'
// commands) through the real control entry, with each platform call it
// makes failing in turn. The platform's LED calls are not looked at by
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

// A control type with no data.
std::function<int(uint8_t *)> type(uint32_t t)
{
    return [t](uint8_t *) { return control_entry(t, nullptr, 0, 0); };
}

std::function<int(uint8_t *)> command(uint32_t c)
{
    return [c](uint8_t *record) { return control_entry(c, record, 0, 0); };
}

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

TEST(FailureSweep, CoreControlTypes)
{
    sweep::run(kDaemon, {
                            // A broadcast answers with the last module's result: only the root
                            // section and the deny list's (the last module) show.
                            {"CTRL_SCHEMA", 0, pattern(0), type(CTRL_SCHEMA), 0, {{"txt_head_add", {{-1}, {0}, {0}, {0}, {0}, {-1}}}, {"txt_add", each(9, 0)}, {"igd_time_union_param_init", each(2, 0)}}},
                            {"CTRL_LOAD", 0, pattern(0), type(CTRL_LOAD), 0, {{"load_openparamefile", each(1, 0), 0}, {"txt_read_parame", each(1, 0), -4}, {"call_cgi", each(2, 0)}}},
                            {"CTRL_SAVE", 0, pattern(0), type(CTRL_SAVE), 0, {{"save_openparamefile", each(1, -1), 0}, {"txt_write_parame", each(1, -1), -3}, {"save_param", each(1, 0)}}},
                            {"CTRL_INIT", 0, pattern(0), type(CTRL_INIT), 0, {{"led_add_set", each(1, 0)}, {"zel_del_led_set", each(1, 0)}}},
                            {"CTRL_START", 0, pattern(0), type(CTRL_START), 0, {{"dump_host_alive", each(1, 0)}}},
                            {"CTRL_DEFAULTS", 0, pattern(0), type(CTRL_DEFAULTS), 0, {{"led_add_set", each(1, 0)}, {"zel_del_led_set", each(1, 0)}}},
                            {"CTRL_LOADED", 0, pattern(0), type(CTRL_LOADED), 0, {{"call_cgi", each(2, 0)}}},
                            {"CTRL_PRESAVE", 0, pattern(0), type(CTRL_PRESAVE), 0, {}},
                            {"CTRL_TICK an hour on", 0, pattern(0), [](uint8_t *) {
                                 uptime_now += 3600;
                                 return control_entry(CTRL_TICK, nullptr, 0, 0);
                             },
                             0,
                             {{"led_add_set", each(5, 0)}, {"zel_del_led_set", each(1, 0)}, {"dump_host_info", each(3, 0)}}},
                            {"CTRL_STOP", 0, pattern(0), type(CTRL_STOP), 0, {}},
                        });
}

TEST(FailureSweep, LedCommands)
{
    const size_t record = sizeof(led_ctrl_cfg);
    sweep::run(kDaemon, {
                            {"256 a schedule that darkens now", record, all_day, command(LED_CMD_SET), 0, {{"get_now_tm", each(1, 0, true)}, {"led_add_set", each(1, 0, true)}, {"zel_set_led", each(1, 0, true)}}},
                            {"257", record, pattern(0xa5), command(LED_CMD_GET), 0, {}},
                            {"258", 4, pattern(0xa5), command(LED_CMD_WIRED_GET), 0, {}},
                            {"259 darken the wired ports", 0, pattern(0), [](uint8_t *) {
                                 return control_entry(LED_CMD_WIRED_SET, nullptr, 0, 0);
                             },
                             0,
                             {{"led_add_set", each(5, 0)}, {"zel_set_led", each(1, 0)}}},
                            {"259 light them", 0, pattern(0), [](uint8_t *) {
                                 return control_entry(LED_CMD_WIRED_SET, reinterpret_cast<void *>(1), 0, 0);
                             },
                             0,
                             {{"led_add_set", each(5, 0)}, {"zel_del_led_set", each(1, 0)}}},
                        });
}

// The daemon as above, its schedule holding the LEDs dark.
void fresh_dark_daemon()
{
    fresh_daemon();
    uint8_t record[sizeof(led_ctrl_cfg)];
    all_day(record);
    control_entry(LED_CMD_SET, record, 0, 0);
}

TEST(FailureSweep, StopWithTheLedsDark)
{
    sweep::run({kDaemon.platform_calls, fresh_dark_daemon}, {
                                                                {"CTRL_STOP", 0, pattern(0), type(CTRL_STOP), 0, {{"led_add_set", each(1, 0)}, {"zel_del_led_set", each(1, 0)}}},
                                                            });
}

void deny_on_with_a(uint8_t *record)
{
    const boa_deny_cfg on = {1, BOA_DENY_NO_GROUP, HOST_A};
    std::memcpy(record, &on, sizeof on);
}

// A set that cannot put the group in force says so (-2); the same set
// again retries.
TEST(FailureSweep, DenyListCommands)
{
    const size_t record = sizeof(boa_deny_cfg);
    sweep::run(kDaemon, {
                            {"1024 on with host A", record, deny_on_with_a, command(BOA_DENY_CMD_SET), 0, {{"register_user_group", each(1, -2)}, {"add_boa_deny_ugrp", each(1, -2)}}},
                            {"1025", record, pattern(0xa5), command(BOA_DENY_CMD_GET), 0, {}},
                        });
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

// A switch-on saves the file whether the child started or not; a set leaves
// the caller's record as it was.
TEST(FailureSweep, BroadcasterAndVpnRouteCommands)
{
    sweep::run(kDaemon, {
                            {"512 on", sizeof(skyvane_cfg), broadcast_to, command(SKYVANE_CMD_SET), 0, {{"get_run_time", each(1, 0, true)}, {"wl_get_ssid", each(1, 0, true)}, {"save_openparamefile", each(1, 0, true)}, {"txt_write_parame", each(1, 0, true)}, {"save_param", each(1, 0, true)}}},
                            {"513", sizeof(skyvane_cfg), pattern(0xa5), command(SKYVANE_CMD_GET), 0, {}},
                            {"768 both on", sizeof(vpn_route_cfg), both_routes_on, command(VPN_ROUTE_CMD_SET), 0, {{"call_cgi", each(2, 0, true)}}},
                            {"769", sizeof(vpn_route_cfg), pattern(0xa5), command(VPN_ROUTE_CMD_GET), 0, {}},
                        });
}

} // namespace

extern "C" int rules_c_rows(void);

// The rules an outside client compiles in C are the daemon's.
TEST(CommandRules, OneRowPerCommandInCAndCpp)
{
    EXPECT_EQ(rules_c_rows(), static_cast<int>(ORVANE_COMMAND_RULE_COUNT));
    const uint32_t commands[] = {LED_CMD_SET, LED_CMD_GET, LED_CMD_WIRED_GET, LED_CMD_WIRED_SET,
                                 SKYVANE_CMD_SET, SKYVANE_CMD_GET, VPN_ROUTE_CMD_SET, VPN_ROUTE_CMD_GET,
                                 BOA_DENY_CMD_SET, BOA_DENY_CMD_GET};
    for (uint32_t c = ORVANE_REQ_INIT; c <= ORVANE_REQ_TICK; ++c)
        EXPECT_EQ(std::count_if(std::begin(orvane_command_rules), std::end(orvane_command_rules),
                                [c](const ipc_command_rule &r) { return r.command == c; }),
                  1)
            << c;
    for (uint32_t c : commands)
        EXPECT_EQ(std::count_if(std::begin(orvane_command_rules), std::end(orvane_command_rules),
                                [c](const ipc_command_rule &r) { return r.command == c; }),
                  1)
            << c;
}
