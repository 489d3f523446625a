// Parsers of the control-interface replies of hostapd and wpa_supplicant
// (2.10). A reply is text of at most CTRL_REPLY_MAX bytes, "key=value"
// lines for the status commands; every parser takes the bytes as they came
// (not terminated) and refuses what it cannot read whole.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "security_map.h"

namespace radio {

constexpr size_t CTRL_REPLY_MAX = 4096; // both programs answer in one datagram of this size
constexpr int MAX_BSS = 5;              // SSIDs 0-4 of a band
constexpr size_t SSID_MAX = 32;

// The reply is exactly `word` ("OK", "PONG", "FAIL"), with or without its
// line end.
bool reply_is(const char *reply, size_t length, const char *word);

// The value of the first line "key=value"; false when there is none.
bool reply_value(const char *reply, size_t length, const char *key, const char **value, size_t *value_length);

// hostapd's STATUS.
struct hostapd_status {
    char state[24]; // "ENABLED", "DISABLED", "HT_SCAN", "DFS", ...
    int channel;
    int secondary_channel; // 0, 1 (HT40+) or -1 (HT40-)
    bool ieee80211n;
    bool ieee80211ac;
    int vht_chwidth; // 0: 20/40, 1: 80
    int vht_seg0;    // the centre channel of an 80 MHz channel
    int bss_count;   // how many of bss[] hold a BSS (those numbered 0-4)
    struct {
        char ifname[16];
        uint8_t bssid[6];
    } bss[MAX_BSS];
};
// 0, or -1 when the reply has no state or a number or address is malformed.
int parse_hostapd_status(const char *reply, size_t length, hostapd_status *out);

// hostapd's GET_CONFIG of one BSS.
struct hostapd_config {
    uint8_t bssid[6];
    uint8_t ssid[SSID_MAX];
    uint8_t ssid_length;
    wpa_security security;
};
// 0, or -1 when bssid or ssid is missing or malformed.
int parse_hostapd_config(const char *reply, size_t length, hostapd_config *out);

// ACCEPT_ACL SHOW / DENY_ACL SHOW: one address a line, each perhaps followed
// by " VLAN_ID=n". Returns the count (at most `max` are written), -1 for a
// malformed line, -2 when the list holds more than `max`.
int parse_acl_show(const char *reply, size_t length, uint8_t (*out)[6], int max);

// STA-FIRST / STA-NEXT: the station's address is the first line; 0 and the
// address, -1 when the reply names none (no more stations, or FAIL).
int parse_sta_address(const char *reply, size_t length, uint8_t mac[6]);

// wpa_supplicant's STATUS.
struct supplicant_status {
    char wpa_state[24]; // "COMPLETED" once associated
    bool has_bssid;
    uint8_t bssid[6];
    uint8_t ssid[SSID_MAX];
    uint8_t ssid_length;
    int freq;
};
// 0, or -1 when wpa_state is missing or a value is malformed.
int parse_supplicant_status(const char *reply, size_t length, supplicant_status *out);

// wpa_supplicant's SCAN_RESULTS: a header line, then a line per network:
// bssid, frequency, signal level, flags, ssid, separated by tabs.
struct scan_entry {
    uint8_t bssid[6];
    int freq;
    int signal;
    uint8_t ssid[SSID_MAX];
    uint8_t ssid_length;
};
// The count (at most `max` written; the rest are counted, not kept), or -1
// when the header or a line is malformed.
int parse_scan_results(const char *reply, size_t length, scan_entry *out, int max);

} // namespace radio
