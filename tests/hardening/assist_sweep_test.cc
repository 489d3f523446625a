// Every exported function of libassist with each platform call it makes
// failing in turn, one table per family. The services are the simulated
// ones, in-process: the wireless service, the AP timer service and the
// daemon's real control entry.
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "sim/ap_timer_model.h"
#include "assist.h"
#include "control.h"
#include "sim/device_model.h"
#include "services/wisp.h"
#include "sweep.h"
#include "tavrin_fake.h"
#include "tavrin_event.h"
#include "tavrin_host.h"
#include "tavrin_host_lan.h"
#include "tavrin_host_system.h"
#include "sim/wireless_model.h"
#include "sim/wireless_ssids.h"
#include "sim/wisp_model.h"

namespace {

using sweep::outcome;
using sweep::pattern;

tavrin_sim::wireless_model wireless;
tavrin_sim::ap_timer_model ap_timer;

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

// A read of `n` uses of a call of which a failure of any costs one record
// (an SSID skipped, or a list read as the next kind): `each_read(n, r)`.
std::vector<outcome> each_read(size_t n, int result) { return std::vector<outcome>(n, outcome{result}); }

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
                              {"get_ass_wifi_adv_conf_by_mode 2.4G", one, pattern(0xa5), [](uint8_t *r) { return get_ass_wifi_adv_conf_by_mode(adv(r), "2.4G"); }, 0, {{"ipc_clientcall", {{0}, {-5, true}}}}},
                              {"get_ass_wifi_adv_conf_by_mode, a query answering 0", one, pattern(0xa5), [](uint8_t *r) { return get_ass_wifi_adv_conf_by_mode(adv(r), "5G"); }, 0, {{"ipc_clientcall", {{-4, true}, {0}}, 0}}},
                              {"get_all_ass_wifi_adv_conf 2", 2 * one, pattern(0xa5), [](uint8_t *r) { return get_all_ass_wifi_adv_conf(adv(r), 2); }, 2, {{"ipc_clientcall", {{2}, {-3}, {2}, {-3}}}}},
                              {"get_all_ass_wifi_adv_conf, band 0's query answering 0", 2 * one, pattern(0xa5), [](uint8_t *r) { return get_all_ass_wifi_adv_conf(adv(r), 1); }, 1, {{"ipc_clientcall", {{-2, true}, {1}}, 0}}},
                              {"set_ass_wifi_adv_conf", one, new_channel, [](uint8_t *r) { return set_ass_wifi_adv_conf(adv(r)); }, 0, {{"ipc_clientcall", {{0, true}, {-3, true}, {-5, true}, {-6, true}}}}, -4},
                          });
}

TEST(FailureSweep, SwitchesAndSchedules)
{
    const size_t whole = sizeof(ass_switch_conf);
    sweep::run(kServices, {
                              {"set_ass_switch_conf_wifi OFF", 16, [](uint8_t *r) { std::strcpy(reinterpret_cast<char *>(r), "OFF"); }, [](uint8_t *r) { return set_ass_switch_conf_wifi(reinterpret_cast<char *>(r)); }, 0, {{"ipc_clientcall", {{-2, true}, {-3, true}}}}},
                              {"get_ass_wifi_switch_conf", 16, pattern(0xa5), [](uint8_t *r) { return get_ass_wifi_switch_conf(reinterpret_cast<char *>(r)); }, 0, {{"ipc_clientcall", {{-3, true}}}}},
                              {"set_ass_switch_conf_wtimer", whole, two_windows, [](uint8_t *r) { return set_ass_switch_conf_wtimer(conf(r)); }, 0, {{"qv_ipc", {{-2, true}, {-4, true}, {-4, true}}}}},
                              {"get_ass_wifi_timer", whole, pattern(0xa5), [](uint8_t *r) { return get_ass_wifi_timer(conf(r)); }, 0, {{"qv_ipc", {{-1, true}}}}},
                              {"set_ass_switch_conf_led TIMER", whole, two_windows, [](uint8_t *r) { return set_ass_switch_conf_led(conf(r)); }, 0, {{"qv_ipc", {{-3, true}, {-6, true}}}}},
                              {"get_ass_led_timer", whole, pattern(0xa5), [](uint8_t *r) { return get_ass_led_timer(conf(r)); }, 0, {{"qv_ipc", {{-2, true}}}}},
                              {"get_ass_switch_conf", whole, pattern(0xa5), [](uint8_t *r) { return get_ass_switch_conf(conf(r)); }, 0, {{"qv_ipc", {{-2}, {-3}}}, {"ipc_clientcall", {{-4}}}}},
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
                             {"set_ass_wisp_conf", sizeof(ass_wisp_conf), upstream, [](uint8_t *r) { return set_ass_wisp_conf(reinterpret_cast<ass_wisp_conf *>(r)); }, 0, {{"qv_ipc", {{-2, true}}}}},
                             {"get_ass_host_info 4", 4 * sizeof(ass_host_info), pattern(0xa5), [](uint8_t *r) { return get_ass_host_info(reinterpret_cast<ass_host_info *>(r), 4); }, 3, {{"dump_host_alive", {{-2, true}}}}},
                             {"get_ass_dev_info", sizeof(ass_dev_info), pattern(0xa5), [](uint8_t *r) { return get_ass_dev_info(reinterpret_cast<ass_dev_info *>(r)); }, 0, {{"get_wan_config", {{-2, true}}}, {"get_ifip_by_uiname", {{0}, {0}}}, {"qv_get_if", {{0}, {0}}}, {"get_device_version", {{0}}}, {"get_update_model", {{0}}}}},
                         });
}

// The Wi-Fi settings family: SSID 0 of 2.4G on with a black list of two
// addresses (a host-name lookup each), SSID 1 switched off (its schedule
// hold asked of the AP timer service).
void fresh_wifi_settings()
{
    fresh_router();
    wl_ssid_cfg off = tavrin_sim::stored_ssid(wireless, 0, 1);
    off.enable = 0;
    tavrin_sim::put_ssid(wireless, 0, 1, off);
    const uint8_t two[12] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x01, 0x00, 0x11, 0x22, 0x33, 0x44, 0x02};
    tavrin_sim::set_mac_list(wireless, 0, 0, WL_MAC_KIND_BLACK, two, 2);
}

const sweep::family kWifiSettings = {
    {"qv_ipc", "wl_get_ssid", "wl_set_ssid", "wireless_mac_filter_dump", "wireless_mac_filter_set",
     "zel_hostname_action", "zel_have_fast_config", "zel_set_fast_config_done"},
    fresh_wifi_settings};

ass_wifi_conf *wifi(uint8_t *record) { return reinterpret_cast<ass_wifi_conf *>(record); }

// A write of SSID 0 of 2.4G with its switches and a white list of two;
// each fill names the SSID differently, so every call changes something.
void new_ssid(uint8_t *record)
{
    static unsigned turn;
    std::memset(record, 0, sizeof(ass_wifi_conf));
    ass_wifi_conf *c = wifi(record);
    std::strcpy(c->band, "2.4G");
    std::strcpy(c->ssid, (++turn & 1) ? "home-a" : "home-b");
    std::strcpy(c->security, "wpa2psk");
    std::strcpy(c->cipher, "aes");
    std::strcpy(c->key, "a long enough key");
    c->ext_valid = 1;
    std::strcpy(c->enable_text, "yes");
    std::strcpy(c->flag_plain_text, "no");
    std::strcpy(c->flag_inverse_text, "yes");
    std::strcpy(c->mac_filter_mode, "white");
    c->mac_num = 2;
    c->mac_list[0][5] = 0x0a;
    c->mac_list[1][5] = 0x0b;
}

// A failing host-name lookup or filter dump is no failure of the read: the
// name stays empty, the list reads as the next kind or "disable". The
// records are compared byte for byte, never printed (they hold keys).
TEST(FailureSweep, WifiSettings)
{
    const size_t one = sizeof(ass_wifi_conf);
    sweep::run(kWifiSettings, {
                                  {"get_ass_wifi_conf_by_id 0 2.4G", one, pattern(0xa5), [](uint8_t *r) { return get_ass_wifi_conf_by_id(wifi(r), 0, "2.4G"); }, 0, {{"wl_get_ssid", {{-5, true}}}, {"wireless_mac_filter_dump", {{0}}}, {"zel_hostname_action", {{0}, {0}}}}},
                                  {"get_ass_wifi_conf_by_id 1 2.4G, switched off", one, pattern(0xa5), [](uint8_t *r) { return get_ass_wifi_conf_by_id(wifi(r), 1, "2.4G"); }, 0, {{"wl_get_ssid", {{-5, true}}}, {"qv_ipc", {{-6}}}, {"wireless_mac_filter_dump", {{0}, {0}}}}},
                                  {"get_all_ass_wifi_conf_by_mode 5 2.4G", 5 * one, pattern(0xa5), [](uint8_t *r) { return get_all_ass_wifi_conf_by_mode(wifi(r), 5, "2.4G"); }, 5, {{"wl_get_ssid", each_read(5, 4)}, {"qv_ipc", each_read(4, -4)}, {"wireless_mac_filter_dump", each_read(9, 5)}, {"zel_hostname_action", {{5}, {5}}}}},
                                  {"get_all_ass_wifi_conf 10", 10 * one, pattern(0xa5), [](uint8_t *r) { return get_all_ass_wifi_conf(wifi(r), 10); }, 10, {{"wl_get_ssid", each_read(10, 9)}, {"qv_ipc", each_read(8, -2)}, {"wireless_mac_filter_dump", each_read(19, 10)}, {"zel_hostname_action", {{10}, {10}}}}},
                                  {"set_ass_wifi_conf 0 2.4G, white list of two", one, new_ssid, [](uint8_t *r) { return set_ass_wifi_conf(wifi(r)); }, 0, {{"wl_get_ssid", {{-5}, {-7}}}, {"wl_set_ssid", {{-10}}}, {"wireless_mac_filter_dump", {{0}, {0}}}, {"wireless_mac_filter_set", {{-13}, {-13}}}, {"zel_hostname_action", {{0}, {0}}}, {"zel_have_fast_config", {{0}}}, {"zel_set_fast_config_done", {{-15}}}}},
                              });
}

// The account family: an administrator among the accounts, the device
// service in-process and one Wi-Fi change waiting on the event socket.
tavrin_sim::device_model devices("/tmp/sweep-devices");
int events_fd = -1;

void fresh_account()
{
    fresh_router();
    tavrin_host::system_reset();
    tavrin_host::account_set("guest", "not the one");
    tavrin_host::account_set("admin", "the admin's secret");
    devices.reset();
    tavrin_sim::route_in_process(devices);
    if (events_fd > 0)
        del_nlk_grp_socket(events_fd);
    events_fd = create_nlk_grp_socket();
}

const sweep::family kAccount = {
    {"ipc_clientcall", "qv_ipc", "get_login_config", "mod_login_config", "get_dhcp_config", "set_dhcp_config",
     "zel_set_ass_mode", "zel_have_fast_config", "__nlk_msg_init", "nlk_msg_recv"},
    fresh_account};

// A Wi-Fi change of band 1 waiting on the socket, and the caller's record.
void change_waiting(uint8_t *record)
{
    std::memset(record, 0xa5, sizeof(wifi_change_info));
    uint8_t message[WIFI_EVENT_SIZE] = {};
    const uint32_t group = NLK_GROUP_WIFI, code = WIFI_EVENT_BAND1, payload = 3;
    std::memcpy(message + NLK_GROUP_OFFSET, &group, 4);
    std::memcpy(message + WIFI_EVENT_CODE_OFFSET, &code, 4);
    std::memcpy(message + WIFI_EVENT_PAYLOAD_OFFSET, &payload, 4);
    tavrin_host::event_post(message, sizeof message);
}

// The password travels in the record and is compared, never printed.
TEST(FailureSweep, AccountModeAndNotifications)
{
    sweep::run(kAccount, {
                             {"set_login_passwd", 0, pattern(0), [](uint8_t *) { return set_login_passwd("a new secret"); }, 0, {{"get_login_config", {{-2}}}, {"mod_login_config", {{-4}}}}},
                             {"get_login_passwd 65", 65, pattern(0xa5), [](uint8_t *r) { return get_login_passwd(reinterpret_cast<char *>(r), 65); }, 0, {{"get_login_config", {{-2, true}}}}},
                             {"set_ass_mode 1", 0, pattern(0), [](uint8_t *) { return set_ass_mode(1); }, 0, {{"get_dhcp_config", {{-1}}}, {"set_dhcp_config", {{-2}}}, {"zel_set_ass_mode", {{-3}}}}},
                             // The first mode-0 call finds the server on: nothing to switch.
                             {"set_ass_mode 0", 0, pattern(0), [](uint8_t *) { return set_ass_mode(0); }, 0, {{"get_dhcp_config", {{-4}}}, {"zel_set_ass_mode", {{-6}}}}},
                             {"get_ass_fast_config_flag", 4, pattern(0xa5), [](uint8_t *r) { return get_ass_fast_config_flag(reinterpret_cast<int *>(r)); }, 0, {{"zel_have_fast_config", {{0}}}, {"ipc_clientcall", {{0}}}}},
                             {"set_ass_wifi_apply_immediately 5G", 0, pattern(0), [](uint8_t *) { return set_ass_wifi_apply_immediately("5G"); }, 0, {{"ipc_clientcall", {{-3}}}}},
                             {"set_ass_wifi_defer_timer_period 2.4G 30", 0, pattern(0), [](uint8_t *) { return set_ass_wifi_defer_timer_period("2.4G", 30); }, 0, {{"ipc_clientcall", {{-3}}}}},
                             // A failed call gives what the service gave.
                             {"set_T5_info", 6, pattern(0x42), [](uint8_t *r) { return set_T5_info(r, 7, -3); }, 0, {{"qv_ipc", {{-1, true}}}}},
                             {"create_nlk_grp_socket", 0, pattern(0), [](uint8_t *) {
                                  const int fd = create_nlk_grp_socket();
                                  if (fd <= 0)
                                      return fd;
                                  del_nlk_grp_socket(fd);
                                  return 0;
                              },
                              0,
                              {{"__nlk_msg_init", {{-1}}}}},
                             {"wifi_change_msg_recv", sizeof(wifi_change_info), change_waiting, [](uint8_t *r) { return wifi_change_msg_recv(events_fd, reinterpret_cast<wifi_change_info *>(r)); }, 1, {{"nlk_msg_recv", {{-1, true}}}}},
                             {"del_nlk_grp_socket", 0, pattern(0), [](uint8_t *) {
                                  int ends[2];
                                  if (pipe(ends) != 0)
                                      return -9;
                                  close(ends[1]);
                                  return del_nlk_grp_socket(ends[0]);
                              },
                              0,
                              {}},
                         });
    del_nlk_grp_socket(events_fd);
    events_fd = -1;
}

void wisp_enabled(uint8_t *record)
{
    std::memset(record, 0xa5, 6);
    FILE *out = std::fopen(WISP_CONFIG_PATH, "w");
    ASSERT_NE(out, nullptr);
    std::fputs("enable=1;;bssid=00:11:22:aa:bb:cc;;\n", out);
    std::fclose(out);
}

// The BSSID is read from the service's file: no platform call to fail.
TEST(FailureSweep, WispBssid)
{
    sweep::run(kNetwork, {
                             {"get_ass_wisp_bssid", 6, wisp_enabled, [](uint8_t *r) { return get_ass_wisp_bssid(r); }, 0, {}},
                         });
}

} // namespace
