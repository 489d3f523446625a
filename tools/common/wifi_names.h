// The Wi-Fi names and values as libassist and the radios take them, so that
// a tool refuses, where it is typed, a value the system would store as
// something else: a security or cipher name outside libassist's table
// (stored as code 255, or an open network), a channel the band has not, a
// bandwidth the call maps to nothing.
#pragma once

#include <string>

namespace tool {

// One name a field takes: its text and the code the platform stores.
struct wifi_name {
    const char *text;
    int code;
};

// libassist's security names ("wpa2psk" is 7) and cipher names ("aes" is 3),
// lower case, exact: the platform's lists (services/wl_security_names.h).
extern const wifi_name *const SECURITY_NAMES;
extern const wifi_name *const CIPHER_NAMES;
// Bandwidths of the radio settings and of the WISP uplink.
extern const wifi_name RADIO_BANDWIDTHS[];
extern const wifi_name WISP_BANDWIDTHS[];
// The MAC filter's modes.
extern const wifi_name MAC_MODES[];

// The entry of `text` in `names` (ended by a null text), or null.
const wifi_name *find_name(const wifi_name *names, const std::string &text);
// The name of `code`, or null.
const char *name_of(const wifi_name *names, int code);
// "open, share, wpa, ..." as a message lists them.
std::string name_list(const wifi_name *names);
// Whether the security name is a key mode (wpapsk, wpa2psk, wpapskwpa2psk):
// the only ones in which libassist stores a key; an SSID written without a
// key becomes open whatever its names say.
bool is_key_mode(const std::string &security);

// The channels of a band (0 = "2.4G", 1 = "5G"); 0 is automatic choice.
bool channel_of_band(int band, long long channel);
// "0 (automatic), 1-14" as a message writes a band's channels.
std::string band_channels(int band);

} // namespace tool
