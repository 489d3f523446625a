#include "hostapd_radio.h"

#include <string.h>
#include <unistd.h>

#include "bss_config.h"
#include "ctrl_client.h"
#include "file_io.h"
#include "radio_plan.h"
#include "secret_wipe.h"
#include "text_fields.h"

namespace radio {
namespace {

constexpr int CALL_TIMEOUT_MS = 1000;
constexpr int START_TIMEOUT_MS = 3000;
constexpr int STOP_GRACE_MS = 1000;

// The file being made: static, as it is too large for a request's stack and
// holds keys (wiped after every use).
char g_conf[RADIO_CONF_MAX];

bool conf_path(const radio_settings &s, int band, char *out, size_t cap)
{
    char name[IFNAME_LEN + 16];
    text_out o;
    out_init(&o, name, sizeof name);
    out_str(&o, "hostapd-");
    out_str(&o, s.band_iface[band]);
    out_str(&o, ".conf");
    return out_ok(&o) && tavrin_linux::join_path(out, cap, s.run_dir, name);
}

bool list_path(const radio_settings &s, int band, int n, const char *suffix, char *out, size_t cap)
{
    char ifname[IFNAME_LEN];
    bss_ifname(s, band, n, ifname);
    char name[IFNAME_LEN + 8];
    text_out o;
    out_init(&o, name, sizeof name);
    out_str(&o, ifname);
    out_str(&o, suffix);
    return ifname[0] && out_ok(&o) && tavrin_linux::join_path(out, cap, s.run_dir, name);
}

// The radio's own address, from the kernel; false when it has none (no such
// interface, or hostapd runs without a radio).
bool radio_address(const char *iface, uint8_t mac[6])
{
    char path[64];
    text_out o;
    out_init(&o, path, sizeof path);
    out_str(&o, "/sys/class/net/");
    out_str(&o, iface);
    out_str(&o, "/address");
    char text[32];
    if (!out_ok(&o))
        return false;
    const long n = tavrin_linux::read_whole_file(path, text, sizeof text - 1);
    return n >= 17 && tavrin_linux::mac_parse(text, 17, mac);
}

bool enabled(const wl_ssid_cfg &cfg) { return cfg.enable == 1; }

// The whole file for the band into g_conf; false when it cannot be made.
bool build_conf(const radio_settings &s, int band, const band_records &r, text_out *out)
{
    radio_plan plan;
    if (radio_plan_make(band, r.radio->channel, r.radio->bandwidth_code, &plan) != 0)
        return false;
    out_str(out, "# Made by the wireless service from its records; a change here is lost.\ninterface=");
    out_str(out, s.band_iface[band]);
    out_str(out, "\ndriver=");
    out_str(out, s.hostapd_driver);
    out_str(out, "\n");
    if (s.country[0]) {
        out_str(out, "country_code=");
        out_str(out, s.country);
        out_str(out, "\nieee80211d=1\n");
    }
    out_radio_plan(out, plan);
    uint8_t base[6];
    const bool have_base = radio_address(s.band_iface[band], base);
    for (int n = 0; n < SSIDS; ++n) {
        if (n > 0 && !enabled(r.ssid[n]))
            continue;
        if (bss_check(r.ssid[n]) != 0)
            return false;
        char ifname[IFNAME_LEN], accept[PATH_MAX_LEN + 24], deny[PATH_MAX_LEN + 24];
        bss_ifname(s, band, n, ifname);
        if (!ifname[0] || !list_path(s, band, n, ".accept", accept, sizeof accept) ||
            !list_path(s, band, n, ".deny", deny, sizeof deny))
            return false;
        uint8_t bssid[6];
        if (have_base)
            bssid_for(base, n, bssid);
        const bss_place place = {ifname, s.hostapd_ctrl_dir, n == 0, have_base && n > 0 ? bssid : nullptr,
                                 !enabled(r.ssid[0]) && n == 0, acl_plan_of(r.lists[n]).macaddr_acl,
                                 accept, deny};
        out_bss(out, r.ssid[n], place);
    }
    return out_ok(out);
}

bool ready(const radio_settings &s, hostapd_band *h)
{
    const long long deadline = tavrin_linux::monotonic_ms() + START_TIMEOUT_MS;
    hostapd_status status;
    bool answered = false;
    while (tavrin_linux::monotonic_ms() < deadline) {
        if (!band_running(h))
            return false;
        if (band_status(s, h->band, &status) == 0) {
            answered = true;
            if (strcmp(status.state, "ENABLED") == 0)
                return true;
            if (strcmp(status.state, "DISABLED") == 0)
                return false;
        }
        tavrin_linux::sleep_ms(50);
    }
    // Still scanning or waiting for the regulatory domain: it runs the file.
    return answered;
}

int call_ok(const radio_settings &s, int band, int n, const char *command)
{
    char reply[64];
    const int r = hostapd_call(s, band, n, command, reply, sizeof reply);
    return r >= 0 && reply_is(reply, static_cast<size_t>(r), "OK") ? 0 : -1;
}

int mac_command(const radio_settings &s, int band, int n, const char *list, const char *op, const uint8_t mac[6])
{
    char command[64];
    text_out o;
    out_init(&o, command, sizeof command);
    out_str(&o, list);
    out_str(&o, op);
    out_mac(&o, mac);
    return call_ok(s, band, n, command);
}

// Makes hostapd's list `list` ("ACCEPT_ACL" or "DENY_ACL") hold `want`.
int sync_list(const radio_settings &s, int band, int n, const char *list, const mac_list *want)
{
    char command[32], reply[CTRL_REPLY_MAX + 1];
    text_out o;
    out_init(&o, command, sizeof command);
    out_str(&o, list);
    out_str(&o, " SHOW");
    const int r = hostapd_call(s, band, n, command, reply, sizeof reply);
    if (r < 0)
        return -1;
    uint8_t current[WL_MAC_LIST_MAX][6];
    int count = parse_acl_show(reply, static_cast<size_t>(r), current, WL_MAC_LIST_MAX);
    if (count < 0) { // not a list of ours: start it afresh
        out_init(&o, command, sizeof command);
        out_str(&o, list);
        out_str(&o, " CLEAR");
        if (call_ok(s, band, n, command) != 0)
            return -1;
        count = 0;
    }
    for (int i = 0; i < count; ++i)
        if (!mac_list_has(want, current[i]) && mac_command(s, band, n, list, " DEL_MAC ", current[i]) != 0)
            return -1;
    mac_list have = {};
    have.count = static_cast<uint8_t>(count);
    memcpy(have.mac, current, sizeof(uint8_t[6]) * static_cast<size_t>(count));
    for (int i = 0; want && i < want->count && i < WL_MAC_LIST_MAX; ++i)
        if (!mac_list_has(&have, want->mac[i]) && mac_command(s, band, n, list, " ADD_MAC ", want->mac[i]) != 0)
            return -1;
    return 0;
}

// Disconnects the stations of the BSS that `plan` refuses.
int kick_refused(const radio_settings &s, int band, int n, const acl_plan &plan)
{
    constexpr int MAX_STATIONS = 64;
    uint8_t refused[MAX_STATIONS][6];
    int count = 0;
    char command[48], reply[CTRL_REPLY_MAX + 1];
    uint8_t mac[6];
    int r = hostapd_call(s, band, n, "STA-FIRST", reply, sizeof reply);
    for (int seen = 0; r >= 0 && parse_sta_address(reply, static_cast<size_t>(r), mac) == 0 && seen < 256; ++seen) {
        const bool out = plan.macaddr_acl == 1 ? !mac_list_has(plan.accept, mac) : mac_list_has(plan.deny, mac);
        if (out && count < MAX_STATIONS)
            memcpy(refused[count++], mac, 6);
        text_out o;
        out_init(&o, command, sizeof command);
        out_str(&o, "STA-NEXT ");
        out_mac(&o, mac);
        r = hostapd_call(s, band, n, command, reply, sizeof reply);
    }
    int result = r >= 0 || r == CTRL_TOO_LONG ? 0 : -1;
    for (int i = 0; i < count; ++i) {
        text_out o;
        out_init(&o, command, sizeof command);
        out_str(&o, "DEAUTHENTICATE ");
        out_mac(&o, refused[i]);
        if (call_ok(s, band, n, command) != 0)
            result = -1;
    }
    return result;
}

} // namespace

void bss_ifname(const radio_settings &s, int band, int n, char out[IFNAME_LEN])
{
    text_out o;
    out_init(&o, out, IFNAME_LEN);
    out_str(&o, s.band_iface[band]);
    if (n > 0) {
        const char suffix[3] = {'-', static_cast<char>('0' + n), '\0'};
        out_str(&o, suffix);
    }
    if (!out_ok(&o) || !s.band_iface[band][0])
        out[0] = '\0';
}

int hostapd_call(const radio_settings &s, int band, int n, const char *command, char *reply, size_t cap)
{
    char ifname[IFNAME_LEN], path[PATH_MAX_LEN + IFNAME_LEN];
    bss_ifname(s, band, n, ifname);
    if (!ifname[0] || !tavrin_linux::join_path(path, sizeof path, s.hostapd_ctrl_dir, ifname))
        return CTRL_NO_PEER;
    return ctrl_request(path, s.client_dir, command, strlen(command), reply, cap, CALL_TIMEOUT_MS);
}

int band_status(const radio_settings &s, int band, hostapd_status *out)
{
    char reply[CTRL_REPLY_MAX + 1];
    const int r = hostapd_call(s, band, 0, "STATUS", reply, sizeof reply);
    return r >= 0 ? parse_hostapd_status(reply, static_cast<size_t>(r), out) : -1;
}

bool band_wanted(const radio_settings &s, int band, const band_records &r)
{
    if (!s.band_iface[band][0] || r.radio->radio_on != 1)
        return false;
    for (int n = 0; n < SSIDS; ++n)
        if (enabled(r.ssid[n]))
            return true;
    return false;
}

bool band_running(hostapd_band *h)
{
    if (h->proc.pid > 0 && tavrin_linux::child_reap(&h->proc)) {
        secret_wipe(h->conf, sizeof h->conf);
        h->conf_length = 0;
    }
    return h->proc.pid > 0;
}

void band_stop(hostapd_band *h)
{
    tavrin_linux::child_stop(&h->proc, STOP_GRACE_MS);
    secret_wipe(h->conf, sizeof h->conf);
    h->conf_length = 0;
}

bool write_mac_files(const radio_settings &s, int band, int n, const mac_lists &lists)
{
    char path[PATH_MAX_LEN + 24], text[WL_MAC_LIST_MAX * 18 + 1];
    const acl_plan plan = acl_plan_of(lists);
    const char *suffix[2] = {".accept", ".deny"};
    const mac_list *list[2] = {plan.accept, plan.deny};
    for (int i = 0; i < 2; ++i) {
        text_out o;
        out_init(&o, text, sizeof text);
        out_mac_file(&o, list[i]);
        if (!list_path(s, band, n, suffix[i], path, sizeof path) || !(tavrin_linux::write_file_atomic(path, text, o.len, 0600) == 0))
            return false;
    }
    return true;
}

int band_apply(const radio_settings &s, hostapd_band *h, const band_records &r)
{
    const int band = h->band;
    if (!band_wanted(s, band, r)) {
        band_stop(h);
        return 0;
    }
    text_out out;
    out_init(&out, g_conf, sizeof g_conf);
    char path[PATH_MAX_LEN + 32];
    if (!build_conf(s, band, r, &out) || !conf_path(s, band, path, sizeof path) || tavrin_linux::own_dir(s.run_dir, 0700) != 0) {
        secret_wipe(g_conf, sizeof g_conf);
        return -1; // what runs goes on running
    }
    if (band_running(h) && out.len == h->conf_length && memcmp(g_conf, h->conf, out.len) == 0) {
        secret_wipe(g_conf, sizeof g_conf);
        return 0; // it runs this file already
    }
    bool ok = true;
    for (int n = 0; ok && n < SSIDS; ++n)
        if (n == 0 || enabled(r.ssid[n]))
            ok = write_mac_files(s, band, n, r.lists[n]);
    ok = ok && (tavrin_linux::write_file_atomic(path, g_conf, out.len, 0600) == 0);
    band_stop(h);
    if (ok) {
        const char *argv[] = {s.hostapd_program, path, nullptr};
        ok = tavrin_linux::child_start(&h->proc, argv) && ready(s, h);
    }
    if (ok) {
        memcpy(h->conf, g_conf, out.len);
        h->conf_length = out.len;
    } else {
        band_stop(h);
    }
    secret_wipe(g_conf, sizeof g_conf);
    return ok ? 0 : -1;
}

int bss_sync_acl(const radio_settings &s, int band, int n, const mac_lists &lists)
{
    const acl_plan plan = acl_plan_of(lists);
    if (plan.macaddr_acl == 1) {
        if (sync_list(s, band, n, "ACCEPT_ACL", plan.accept) != 0 || call_ok(s, band, n, "SET macaddr_acl 1") != 0 ||
            sync_list(s, band, n, "DENY_ACL", nullptr) != 0)
            return -1;
    } else if (call_ok(s, band, n, "SET macaddr_acl 0") != 0 || sync_list(s, band, n, "ACCEPT_ACL", nullptr) != 0 ||
               sync_list(s, band, n, "DENY_ACL", plan.deny) != 0) {
        return -1;
    }
    return kick_refused(s, band, n, plan);
}

} // namespace radio
