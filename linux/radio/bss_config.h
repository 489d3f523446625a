// One SSID's record (wl_ssid_cfg) as a BSS of hostapd, and back from what
// hostapd reports of it.
//
// Mapping: `ssid` is ssid2 (hex, so no byte of a name can end or add a
// setting); security and cipher by ap_security; the key is wpa_passphrase
// (8-63 printable characters) or wpa_psk (64 hex digits); `flag_inverse` 1
// hides the SSID (ignore_broadcast_ssid=1), the sense in which the app
// reports it ("no" = not broadcast); `hw_addr` is read as the BSSID.
// `flag_plain`, `key_interval` and the bytes without a name are the
// platform's own: stored, not given to hostapd.
#pragma once

#include <stdint.h>

#include "replies.h"
#include "tavrin_wireless.h"
#include "text.h"

namespace radio {

// Whether the wireless service takes `cfg`: 0, or -1 for a record that
// wl_set_ssid refuses (size not 388, name or key without a NUL in its
// field), -2 for one hostapd cannot run (an empty name, a security and
// cipher pair ap_security refuses, a pre-shared-key mode without a key
// hostapd can take).
int bss_check(const wl_ssid_cfg &cfg);

// What a BSS section carries beside the record.
struct bss_place {
    const char *ifname;   // the BSS's interface
    const char *ctrl_dir; // hostapd's ctrl_interface (each BSS names its own)
    bool first;           // the radio's own interface (no "bss=" line)
    const uint8_t *bssid; // null: hostapd chooses
    bool start_disabled;  // the first BSS of a radio whose SSID 0 is off
    int macaddr_acl;      // 0 accept unless denied, 1 deny unless accepted
    const char *accept_file;
    const char *deny_file;
};

// The lines of one BSS (a checked record). They hold the key: the caller
// wipes the buffer.
void out_bss(text_out *out, const wl_ssid_cfg &cfg, const bss_place &place);

// Puts what hostapd reports of a BSS into `cfg`: name, security and cipher
// (255 and 255 when hostapd runs something without a code), and the BSSID
// as `hw_addr`. Every other byte stays.
void bss_overlay(const hostapd_config &running, wl_ssid_cfg *cfg);

// The BSSID of SSID n of a radio whose own address is `base`: SSID 0 is
// the radio's address; SSID n > 0 the address with its last byte plus n and
// the locally administered bit set (the radio's address is globally unique,
// the others are ours to give).
void bssid_for(const uint8_t base[6], int n, uint8_t out[6]);

} // namespace radio
