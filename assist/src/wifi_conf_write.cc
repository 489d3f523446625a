// Wi-Fi settings write: one ass_wifi_conf applied to the SSID it names
// through wl_set_ssid, the MAC filter calls and the quick-setup mark.
#include <string.h>

#include "assist.h"
#include "bands.h"
#include "ipc_args.h"
#include "results.h"
#include "security_names.h"
#include "services/wl_ssid_service.h"
#include "tavrin_setup.h"
#include "tavrin_wireless.h"
#include "wiped.h"

namespace {

using namespace set_ass_wifi_conf_result;

// Compared without ext_valid: everything before it.
constexpr size_t BASE_BYTES = offsetof(ass_wifi_conf, ext_valid);

// The switches: exact texts; any other leaves the byte as read.
void apply_switches(const ass_wifi_conf &conf, wl_ssid_cfg &cfg)
{
    using assist::field_is;
    if (field_is(conf.flag_inverse_text, sizeof conf.flag_inverse_text, "yes"))
        cfg.flag_inverse = 0;
    else if (field_is(conf.flag_inverse_text, sizeof conf.flag_inverse_text, "no"))
        cfg.flag_inverse = 1;
    if (field_is(conf.flag_plain_text, sizeof conf.flag_plain_text, "yes"))
        cfg.flag_plain = 1;
    else if (field_is(conf.flag_plain_text, sizeof conf.flag_plain_text, "no"))
        cfg.flag_plain = 0;
    if (field_is(conf.enable_text, sizeof conf.enable_text, "yes"))
        cfg.enable = 1;
    else if (field_is(conf.enable_text, sizeof conf.enable_text, "no"))
        cfg.enable = 0;
}

// Removes every entry of the list of `kind`; never more than the 32 the
// scratch list holds, whatever count the dump answers.
void clear_list(int band, int n, int kind, uint8_t *list)
{
    memset(list, 0, WL_MAC_LIST_BYTES);
    int m = wireless_mac_filter_dump(band, n, kind, WL_MAC_LIST_MAX, list);
    if (m > WL_MAC_LIST_MAX)
        m = WL_MAC_LIST_MAX;
    for (int i = 0; i < m; ++i)
        wireless_mac_filter_set(WL_MAC_OP_REMOVE, band, n, kind, list + 6 * i);
}

int replace_list(const ass_wifi_conf &conf, int band, int kind, uint8_t *list, int failure)
{
    clear_list(band, conf.ssid_index, kind, list);
    for (int i = 0; i < conf.mac_num; ++i)
        if (wireless_mac_filter_set(WL_MAC_OP_ADD, band, conf.ssid_index, kind, conf.mac_list[i]) != 0)
            return failure;
    return 0;
}

int switch_filter_off(int band, int n)
{
    mac_filter_block block;
    memset(&block, 0, sizeof block);
    block.mode = MAC_FILTER_OFF_MODE;
    ipc_arg a1 = ipc_int_arg(static_cast<uint32_t>(band));
    ipc_arg a2 = ipc_int_arg(static_cast<uint32_t>(n));
    ipc_arg a3 = ipc_buffer_arg(&block, sizeof block);
    return ipc_clientcall(WL_SERVICE, WL_CMD_MAC_FILTER_OFF, 3, &a1, &a2, &a3);
}

int apply_filter(const ass_wifi_conf &conf, int band)
{
    if (conf.mac_num > WL_MAC_LIST_MAX)
        return TOO_MANY_MACS;
    uint8_t list[WL_MAC_LIST_BYTES];
    const char *mode = conf.mac_filter_mode;
    const size_t size = sizeof conf.mac_filter_mode;
    if (assist::field_is(mode, size, "black"))
        return replace_list(conf, band, WL_MAC_KIND_BLACK, list, BLACK_ADD_FAILED);
    if (assist::field_is(mode, size, "white"))
        return replace_list(conf, band, WL_MAC_KIND_WHITE, list, WHITE_ADD_FAILED);
    if (assist::field_is(mode, size, "disable")) {
        clear_list(band, conf.ssid_index, WL_MAC_KIND_WHITE, list);
        clear_list(band, conf.ssid_index, WL_MAC_KIND_BLACK, list);
        return switch_filter_off(band, conf.ssid_index) == 0 ? 0 : FILTER_OFF_FAILED;
    }
    return 0;
}

// Whether `conf` differs from what a read into a zeroed record gives; false
// when the read failed.
bool changes_something(const ass_wifi_conf &conf, bool *changed)
{
    assist::wiped<ass_wifi_conf> read; // holds the current key
    ass_wifi_conf &current = read.value;
    if (get_ass_wifi_conf_by_id(&current, conf.ssid_index, conf.band) != 0)
        return false;
    current.ext_valid = conf.ext_valid;
    memcpy(current.hw_addr, conf.hw_addr, sizeof current.hw_addr);
    *changed = memcmp(&conf, &current, conf.ext_valid == 1 ? sizeof current : BASE_BYTES) != 0;
    return true;
}

} // namespace

extern "C" ASS_API int set_ass_wifi_conf(const ass_wifi_conf *conf)
{
    if (!conf)
        return NULL_ARGUMENT;
    if (static_cast<unsigned>(conf->ssid_index) >= 5)
        return BAD_SSID;
    const int band = assist::band_from_text(conf->band);
    if (band < 0)
        return UNKNOWN_BAND;
    bool changed = false;
    if (!changes_something(*conf, &changed))
        return CURRENT_UNREADABLE;
    if (!changed)
        return UNCHANGED;

    assist::wiped<wl_ssid_cfg> record; // the old key, then the new one
    wl_ssid_cfg &cfg = record.value;
    cfg.size = WL_SSID_CFG_SIZE;
    if (wl_get_ssid(band, conf->ssid_index, &cfg) != 0)
        return SSID_UNREADABLE;
    // At most 32 characters and a NUL at record byte 39, whatever the host
    // put in the field.
    memset(cfg.ssid, 0, sizeof cfg.ssid);
    assist::copy_bounded(cfg.ssid, conf->ssid, sizeof cfg.ssid - 1);
    if (conf->key[0] != '\0') {
        cfg.security = static_cast<uint8_t>(security_to_code(conf->security));
        cfg.cipher = static_cast<uint8_t>(cipher_to_code(conf->cipher)); // 255 when unknown: the platform judges
        if (!WL_PSK_SECURITY(cfg.security))
            return KEY_WITHOUT_PSK;
        memset(cfg.key, 0, sizeof cfg.key);
        assist::copy_bounded(cfg.key, conf->key, sizeof cfg.key - 1);
        cfg.key_interval = 3600;
    } else {
        cfg.security = 0;
        cfg.cipher = 0;
    }
    if (conf->ext_valid == 1)
        apply_switches(*conf, cfg);
    if (wl_set_ssid(band, conf->ssid_index, &cfg) != 0)
        return SSID_REFUSED;
    if (conf->ext_valid == 1) {
        const int result = apply_filter(*conf, band);
        if (result != 0)
            return result;
    }
    if (conf->ssid_index == 0 && zel_have_fast_config() != 0 && zel_set_fast_config_done() != 0)
        return SETUP_DONE_FAILED;
    return 0;
}
