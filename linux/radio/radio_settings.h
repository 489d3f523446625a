// Where the radio services find hostapd, wpa_supplicant, their control
// sockets and the interfaces of each band: one record, filled with the
// defaults for a typical router and then, key by key, from the platform's
// configuration file (radio_settings_set takes the same keys).
#pragma once

#include <stddef.h>

namespace radio {

constexpr int BANDS = 2;
constexpr size_t PATH_MAX_LEN = 96; // every path field, with its NUL
constexpr size_t IFNAME_LEN = 16;   // IFNAMSIZ
constexpr size_t COUNTRY_LEN = 3;

struct radio_settings {
    // Owner-only directory of the services' own state (the SSID records with
    // their keys, the MAC lists, the radio blocks, the schedule, the uplink).
    char state_dir[PATH_MAX_LEN];
    // Owner-only directory of the files made for hostapd (one configuration
    // and two MAC list files per band) and of the uplink's wpa_supplicant
    // configuration; rewritten from the state at every start.
    char run_dir[PATH_MAX_LEN];
    // Where our own control-interface client sockets are bound (owner-only).
    char client_dir[PATH_MAX_LEN];
    // hostapd's ctrl_interface directory; one socket per BSS interface.
    char hostapd_ctrl_dir[PATH_MAX_LEN];
    char hostapd_program[PATH_MAX_LEN];
    char hostapd_driver[IFNAME_LEN]; // "nl80211" on a router
    // The AP interface of each band, "" when the router has no such radio.
    // SSID 0 is that interface; SSID n (1-4) is the BSS "IFACE-n".
    char band_iface[BANDS][IFNAME_LEN];
    // ISO country for hostapd's country_code ("" = the kernel's own domain).
    char country[COUNTRY_LEN];
    // The wireless service's socket: where ipc_clientcall(1, ...) of the
    // platform library connects.
    char wireless_socket[PATH_MAX_LEN];
    // The uplink (WISP) station: its interface, wpa_supplicant's program
    // ("" = one started by someone else already serves the interface), its
    // driver and ctrl_interface directory.
    char uplink_iface[IFNAME_LEN];
    char supplicant_program[PATH_MAX_LEN];
    char supplicant_driver[IFNAME_LEN];
    char supplicant_ctrl_dir[PATH_MAX_LEN];
};

// The defaults for a typical router (see docs/radios.md).
void radio_settings_default(radio_settings *s);

// Sets one field by its key ("state_dir", "band0_iface", ...). 0 = set;
// -1 = no such key; -2 = the value does not fit its field or holds a
// character that no path or interface name may hold.
int radio_settings_set(radio_settings *s, const char *key, const char *value);

// Reads "key=value" lines (blank lines and lines starting with '#' are
// skipped) from `text` into `s`. 0 = every line was taken; otherwise the
// number of the first line refused (1 = the first), the lines before it
// applied.
int radio_settings_parse(radio_settings *s, const char *text, size_t length);

// Reads a settings file with radio_settings_parse: 0, a line number, or -1
// when the file cannot be read (or is larger than 8 KiB).
int radio_settings_load(radio_settings *s, const char *path);

} // namespace radio
