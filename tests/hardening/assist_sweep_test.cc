// Every exported function of libassist with each platform call it makes
// failing in turn, one table per family. The services are the simulated
// ones, in-process: the wireless service, the AP timer service and the
// daemon's real control entry.
#include <cstring>
#include <string>

#include "ap_timer_model.h"
#include "assist.h"
#include "control.h"
#include "sweep.h"
#include "tavrin_fake.h"
#include "tavrin_host_lan.h"
#include "wireless_model.h"
#include "wisp_model.h"

namespace {

using sweep::outcome;
using sweep::pattern;

tavrin_sim::WirelessModel wireless;
tavrin_sim::ApTimerModel ap_timer;

void fresh_router()
{
    tavrin_fake::reset();
    wireless.reset();
    ap_timer.reset();
    tavrin_sim::route_in_process(wireless);
    tavrin_sim::route_in_process(ap_timer);
    control_entry(CTRL_INIT, nullptr, 0, 0);
    tavrin_fake::route("/tmp/.orvane.ipc", [](uint32_t command, ipc_arg *args) {
        return control_entry(command, reinterpret_cast<void *>(static_cast<uintptr_t>(args[0].value)),
                             static_cast<int32_t>(args[1].value), static_cast<int32_t>(args[2].value));
    });
}

const sweep::family kServices = {{"ipc_clientcall", "qv_ipc"}, fresh_router};

ass_wifi_adv_conf *adv(uint8_t *record) { return reinterpret_cast<ass_wifi_adv_conf *>(record); }
ass_switch_conf *conf(uint8_t *record) { return reinterpret_cast<ass_switch_conf *>(record); }

void new_channel(uint8_t *record)
{
    std::memset(record, 0, sizeof(ass_wifi_adv_conf));
    std::strcpy(adv(record)->band, "2.4G");
    adv(record)->channel = 11;
    std::strcpy(adv(record)->bandwidth, "20");
}

void put_item(ass_timer_item *item, const char *day, const char *time, const char *onoff)
{
    std::strcpy(item->day, day);
    std::strcpy(item->time, time);
    std::strcpy(item->onoff, onoff);
}

// Two windows on two days.
void two_windows(uint8_t *record)
{
    std::memset(record, 0, sizeof(ass_switch_conf));
    ass_switch_conf *c = conf(record);
    std::strcpy(c->led_mode, "TIMER");
    put_item(&c->wifi_timer[0], "1", "22:00", "0");
    put_item(&c->wifi_timer[1], "1", "06:00", "1");
    put_item(&c->wifi_timer[2], "6", "01:00", "0");
    put_item(&c->wifi_timer[3], "6", "09:00", "1");
    c->wifi_timer_num = 4;
    std::memcpy(c->led_timer, c->wifi_timer, sizeof c->led_timer);
    c->led_timer_num = 4;
}

// The band query's result is an answer, not a status: a non-zero one (a
// failing call too) lets the read go on, 0 stops it. A read answering 0
// without data is a success.
TEST(FailureSweep, AdvancedRadioSettings)
{
    const size_t one = sizeof(ass_wifi_adv_conf);
    sweep::run(kServices, {
        {"get_ass_wifi_adv_conf_by_mode 2.4G", one, pattern(0xa5),
         [](uint8_t *r) { return get_ass_wifi_adv_conf_by_mode(adv(r), "2.4G"); }, 0,
         {{"ipc_clientcall", {{0}, {-5, true}}}}},
        {"get_ass_wifi_adv_conf_by_mode, a query answering 0", one, pattern(0xa5),
         [](uint8_t *r) { return get_ass_wifi_adv_conf_by_mode(adv(r), "5G"); }, 0,
         {{"ipc_clientcall", {{-4, true}, {0}}, 0}}},
        {"get_all_ass_wifi_adv_conf 2", 2 * one, pattern(0xa5),
         [](uint8_t *r) { return get_all_ass_wifi_adv_conf(adv(r), 2); }, 2,
         {{"ipc_clientcall", {{2}, {-3}, {2}, {-3}}}}},
        {"get_all_ass_wifi_adv_conf, band 0's query answering 0", 2 * one, pattern(0xa5),
         [](uint8_t *r) { return get_all_ass_wifi_adv_conf(adv(r), 1); }, 1,
         {{"ipc_clientcall", {{-2, true}, {1}}, 0}}},
        {"set_ass_wifi_adv_conf", one, new_channel,
         [](uint8_t *r) { return set_ass_wifi_adv_conf(adv(r)); }, 0,
         {{"ipc_clientcall", {{0, true}, {-3, true}, {-5, true}, {-6, true}}}}, -4},
    });
}

TEST(FailureSweep, SwitchesAndSchedules)
{
    const size_t whole = sizeof(ass_switch_conf);
    sweep::run(kServices, {
        {"set_ass_switch_conf_wifi OFF", 16, [](uint8_t *r) { std::strcpy(reinterpret_cast<char *>(r), "OFF"); },
         [](uint8_t *r) { return set_ass_switch_conf_wifi(reinterpret_cast<char *>(r)); }, 0,
         {{"ipc_clientcall", {{-2, true}, {-3, true}}}}},
        {"get_ass_wifi_switch_conf", 16, pattern(0xa5),
         [](uint8_t *r) { return get_ass_wifi_switch_conf(reinterpret_cast<char *>(r)); }, 0,
         {{"ipc_clientcall", {{-3, true}}}}},
        {"set_ass_switch_conf_wtimer", whole, two_windows,
         [](uint8_t *r) { return set_ass_switch_conf_wtimer(conf(r)); }, 0,
         {{"qv_ipc", {{-2, true}, {-4, true}, {-4, true}}}}},
        {"get_ass_wifi_timer", whole, pattern(0xa5),
         [](uint8_t *r) { return get_ass_wifi_timer(conf(r)); }, 0,
         {{"qv_ipc", {{-1, true}}}}},
        {"set_ass_switch_conf_led TIMER", whole, two_windows,
         [](uint8_t *r) { return set_ass_switch_conf_led(conf(r)); }, 0,
         {{"qv_ipc", {{-3, true}, {-6, true}}}}},
        {"get_ass_led_timer", whole, pattern(0xa5),
         [](uint8_t *r) { return get_ass_led_timer(conf(r)); }, 0,
         {{"qv_ipc", {{-2, true}}}}},
        {"get_ass_switch_conf", whole, pattern(0xa5),
         [](uint8_t *r) { return get_ass_switch_conf(conf(r)); }, 0,
         {{"qv_ipc", {{-2}, {-3}}}, {"ipc_clientcall", {{-4}}}}},
    });
}

tavrin_sim::wisp_model wisp;

// The wireless family's services, the WISP service and three LAN hosts.
void fresh_network()
{
    fresh_router();
    wisp.reset();
    tavrin_sim::route_in_process(wisp);
    tavrin_host::lan_hosts_clear();
    for (uint8_t n = 0; n < 3; ++n) {
        tavrin_host::lan_host_record h;
        h.name = "host" + std::to_string(n);
        h.mac[5] = static_cast<uint8_t>(n + 1);
        h.ip = 0x0a00a8c0u + (static_cast<uint32_t>(n) << 24);
        h.state_bits = 1u << 3;
        tavrin_host::lan_host_add(h);
    }
}

const sweep::family kNetwork = {
    {"ipc_clientcall", "qv_ipc", "dump_host_alive", "dump_host_info", "get_wan_config", "get_ifip_by_uiname",
     "qv_get_if", "qv_ifname2if", "get_device_version", "get_update_model"},
    fresh_network};

void upstream(uint8_t *record)
{
    std::memset(record, 0, sizeof(ass_wisp_conf));
    auto *c = reinterpret_cast<ass_wisp_conf *>(record);
    std::strcpy(c->ssid, "upstream");
    std::strcpy(c->key, "a long enough key");
    std::strcpy(c->security, "wpa2psk");
    std::strcpy(c->cipher, "aes");
    c->channel = 6;
    std::strcpy(c->bandwidth, "20");
}

// A field of the device record that a call cannot fill keeps the caller's
// bytes; only the WAN configuration is needed.
TEST(FailureSweep, UplinkDeviceAndHosts)
{
    sweep::run(kNetwork, {
        {"set_ass_wisp_conf", sizeof(ass_wisp_conf), upstream,
         [](uint8_t *r) { return set_ass_wisp_conf(reinterpret_cast<ass_wisp_conf *>(r)); }, 0,
         {{"qv_ipc", {{-2, true}}}}},
        {"get_ass_host_info 4", 4 * sizeof(ass_host_info), pattern(0xa5),
         [](uint8_t *r) { return get_ass_host_info(reinterpret_cast<ass_host_info *>(r), 4); }, 3,
         {{"dump_host_alive", {{-2, true}}}}},
        {"get_ass_dev_info", sizeof(ass_dev_info), pattern(0xa5),
         [](uint8_t *r) { return get_ass_dev_info(reinterpret_cast<ass_dev_info *>(r)); }, 0,
         {{"get_wan_config", {{-2, true}}}, {"get_ifip_by_uiname", {{0}, {0}}}, {"qv_get_if", {{0}, {0}}},
          {"get_device_version", {{0}}}, {"get_update_model", {{0}}}}},
    });
}

} // namespace
