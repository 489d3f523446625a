// Wi-Fi settings read: each SSID's wl_ssid_cfg, its schedule hold (only for a
// switched-off SSID) and its MAC filter with host names, as ass_wifi_conf.
#include <string.h>

#include "assist.h"
#include "bands.h"
#include "ipc_args.h"
#include "results.h"
#include "security_names.h"
#include "services/ap_timer_table.h"
#include "services/wl_ssid_service.h"
#include "tavrin_wireless.h"
#include "wiped.h"

namespace {

using assist::put_text;

constexpr int SKIPPED = 1; // wl_get_ssid failed for this SSID

// Everything one exported call works with; nothing outlives the call. It is
// zeroed once per call (the table is not zeroed again before each request)
// and wiped at its end: the record holds the SSID's key.
struct read_scratch {
    wl_ssid_cfg cfg;
    ap_timer_table timers;
    uint8_t list[WL_MAC_LIST_BYTES];
    host_name_query query;
};

// Whether the schedule holds SSID n of band b off (its hold byte is 1);
// false when the schedule service failed.
bool ap_timer_held(read_scratch &s, int band, int n, bool *held)
{
    if (assist::local_call(AP_TIMER_PATH, AP_TIMER_CMD_READ, ipc_int_arg(0),
                           ipc_buffer_arg(&s.timers, sizeof s.timers), ipc_int_arg(0)) != 0)
        return false;
    *held = s.timers.head.ssid_held[band][n] == 1;
    return true;
}

void read_filter(read_scratch &s, int band, int n, ass_wifi_conf *out)
{
    const char *mode = "black";
    memset(s.list, 0, sizeof s.list);
    int m = wireless_mac_filter_dump(band, n, WL_MAC_KIND_BLACK, WL_MAC_LIST_MAX, s.list);
    if (m < 1 || m > WL_MAC_LIST_MAX) {
        mode = "white";
        memset(s.list, 0, sizeof s.list);
        m = wireless_mac_filter_dump(band, n, WL_MAC_KIND_WHITE, WL_MAC_LIST_MAX, s.list);
    }
    if (m < 1 || m > WL_MAC_LIST_MAX) {
        put_text(out->mac_filter_mode, "disable");
        return;
    }
    out->mac_num = m;
    put_text(out->mac_filter_mode, mode);
    for (int i = 0; i < m; ++i) {
        memcpy(out->mac_list[i], s.list + 6 * i, 6);
        memset(&s.query, 0, sizeof s.query);
        s.query.action = HOST_NAME_ACTION_BY_MAC;
        memcpy(s.query.mac, s.list + 6 * i, 6);
        zel_hostname_action(&s.query);
        memcpy(out->host_names[i], s.query.name, sizeof s.query.name);
        out->host_names[i][32] = '\0'; // a 32-byte name still ends in its slot
    }
}

// Fills `out` for SSID n of band b. 0, SKIPPED when the SSID cannot be
// read (nothing written), or `ap_failure` when the schedule service failed.
int fill_one(read_scratch &s, int band, int n, ass_wifi_conf *out, int ap_failure)
{
    memset(&s.cfg, 0, sizeof s.cfg);
    s.cfg.size = WL_SSID_CFG_SIZE;
    if (wl_get_ssid(band, n, &s.cfg) != 0)
        return SKIPPED;
    const wl_ssid_cfg &cfg = s.cfg;

    put_text(out->band, assist::band_text(band));
    out->ssid_index = n;
    // The platform's field may hold no NUL: the name ends at byte 32.
    memset(out->ssid, 0, sizeof out->ssid);
    memcpy(out->ssid, cfg.ssid, sizeof out->ssid);
    out->ssid[sizeof out->ssid - 1] = '\0';
    code_to_security(cfg.security, out->security);
    code_to_cipher(cfg.cipher, out->cipher);
    if (WL_PSK_SECURITY(cfg.security)) {
        if (cfg.key[0] != '\0') {
            memset(out->key, 0, sizeof out->key);
            assist::copy_bounded(out->key, cfg.key, sizeof out->key - 1);
        } else {
            put_text(out->security, "open");
            put_text(out->cipher, "none");
        }
    }

    if (cfg.enable == 1) {
        put_text(out->enable_text, "yes");
    } else if (cfg.enable == 0) {
        bool held = false;
        if (!ap_timer_held(s, band, n, &held))
            return ap_failure;
        put_text(out->enable_text, held ? "yes" : "no");
    }
    if (cfg.flag_plain <= 1)
        put_text(out->flag_plain_text, cfg.flag_plain == 1 ? "yes" : "no");
    if (cfg.flag_inverse <= 1)
        put_text(out->flag_inverse_text, cfg.flag_inverse == 0 ? "yes" : "no");
    memcpy(out->hw_addr, cfg.hw_addr, sizeof out->hw_addr);
    read_filter(s, band, n, out);
    put_text(out->fixed_text, "no");
    out->fixed_value = 1;
    return 0;
}

// Visits SSIDs [first, last) of the bands' joint numbering (band * 5 + n),
// filling out[] without gaps until `count` records are filled.
int fill_list(ass_wifi_conf *out, int count, int first, int last, int ap_failure)
{
    assist::wiped<read_scratch> s;
    int filled = 0;
    for (int at = first; at < last && filled < count; ++at) {
        const int result = fill_one(s.value, at / WL_SSIDS_PER_BAND, at % WL_SSIDS_PER_BAND, &out[filled], ap_failure);
        if (result == SKIPPED)
            continue;
        if (result != 0)
            return result;
        ++filled;
    }
    return filled;
}

} // namespace

extern "C" ASS_API int get_ass_wifi_conf_by_id(ass_wifi_conf *out, int ssid_index, const char *band)
{
    using namespace get_ass_wifi_conf_by_id_result;
    if (!out || ssid_index < 0 || !band)
        return BAD_ARGUMENT;
    const int b = assist::band_from_text(band);
    if (b < 0)
        return UNKNOWN_BAND;
    if (ssid_index >= WL_SSIDS_PER_BAND)
        return BAD_SSID;
    assist::wiped<read_scratch> s;
    const int result = fill_one(s.value, b, ssid_index, out, AP_TIMER_FAILED);
    return result == SKIPPED ? SSID_UNREADABLE : result;
}

extern "C" ASS_API int get_all_ass_wifi_conf_by_mode(ass_wifi_conf *out, int count, const char *band)
{
    using namespace get_all_ass_wifi_conf_by_mode_result;
    if (count <= 0 || !out || !band)
        return BAD_ARGUMENT;
    const int b = assist::band_from_text(band);
    if (b < 0)
        return UNKNOWN_BAND;
    return fill_list(out, count, b * WL_SSIDS_PER_BAND, (b + 1) * WL_SSIDS_PER_BAND, AP_TIMER_FAILED);
}

extern "C" ASS_API int get_all_ass_wifi_conf(ass_wifi_conf *out, int count)
{
    using namespace get_all_ass_wifi_conf_result;
    if (count <= 0 || !out)
        return BAD_ARGUMENT;
    return fill_list(out, count, 0, assist::BANDS * WL_SSIDS_PER_BAND, AP_TIMER_FAILED);
}
