#include "bss_config.h"

#include <string.h>

namespace radio {

int bss_check(const wl_ssid_cfg &cfg)
{
    if (cfg.size != WL_SSID_CFG_SIZE || !memchr(cfg.ssid, 0, sizeof cfg.ssid) || !memchr(cfg.key, 0, sizeof cfg.key))
        return -1;
    wpa_security sec;
    if (cfg.ssid[0] == '\0' || ap_security(cfg.security, cfg.cipher, &sec) != 0)
        return -2;
    if (sec.wpa && psk_form_of(cfg.key, strlen(cfg.key)) == PSK_INVALID)
        return -2;
    return 0;
}

void out_bss(text_out *out, const wl_ssid_cfg &cfg, const bss_place &place)
{
    if (!place.first) {
        out_str(out, "bss=");
        out_str(out, place.ifname);
        out_str(out, "\n");
    }
    if (place.bssid) {
        out_str(out, "bssid=");
        out_mac(out, place.bssid);
        out_str(out, "\n");
    }
    out_str(out, "ctrl_interface=");
    out_str(out, place.ctrl_dir);
    out_str(out, "\n");
    if (place.start_disabled)
        out_str(out, "start_disabled=1\n");
    out_str(out, "ssid2=");
    out_hex(out, reinterpret_cast<const uint8_t *>(cfg.ssid), strlen(cfg.ssid));
    out_str(out, cfg.flag_inverse == 1 ? "\nignore_broadcast_ssid=1\n" : "\nignore_broadcast_ssid=0\n");
    wpa_security sec;
    if (ap_security(cfg.security, cfg.cipher, &sec) != 0)
        return;
    out_ap_security(out, sec);
    if (sec.wpa) {
        const size_t length = strlen(cfg.key);
        out_str(out, psk_form_of(cfg.key, length) == PSK_HEX ? "wpa_psk=" : "wpa_passphrase=");
        out_bytes(out, cfg.key, length);
        out_str(out, "\n");
    }
    out_str(out, "macaddr_acl=");
    out_uint(out, static_cast<unsigned long>(place.macaddr_acl));
    out_str(out, "\naccept_mac_file=");
    out_str(out, place.accept_file);
    out_str(out, "\ndeny_mac_file=");
    out_str(out, place.deny_file);
    out_str(out, "\n");
}

void bss_overlay(const hostapd_config &running, wl_ssid_cfg *cfg)
{
    memset(cfg->ssid, 0, sizeof cfg->ssid);
    // A name with a NUL byte is cut there: the record's name is a C text.
    const size_t n = bounded_length(reinterpret_cast<const char *>(running.ssid), running.ssid_length);
    memcpy(cfg->ssid, running.ssid, n);
    uint8_t security = 255, cipher = 255;
    if (security_codes(running.security, &security, &cipher) != 0)
        security = cipher = 255;
    cfg->security = security;
    cfg->cipher = cipher;
    memcpy(cfg->hw_addr, running.bssid, 6);
}

void bssid_for(const uint8_t base[6], int n, uint8_t out[6])
{
    memcpy(out, base, 6);
    if (n == 0)
        return;
    out[0] |= 0x02;
    out[5] = static_cast<uint8_t>(out[5] + n);
}

} // namespace radio
