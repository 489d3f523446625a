// The platform's security and cipher codes (the phone app's names, indexed
// in services/wl_security_names.h) in the terms of hostapd (the access
// points) and wpa_supplicant (the uplink station), both ways.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "text.h"

namespace radio {

// Bits of wpa_security.pairwise.
constexpr uint8_t PAIR_TKIP = 1;
constexpr uint8_t PAIR_CCMP = 2;
constexpr uint8_t PAIR_OTHER = 4; // a cipher without a code (GCMP, ...)
// Bits of wpa_security.key_mgmt.
constexpr uint8_t MGMT_PSK = 1;
constexpr uint8_t MGMT_EAP = 2;
constexpr uint8_t MGMT_OTHER = 4; // SAE, FT, ...

// What hostapd's wpa=, wpa_key_mgmt= and wpa_pairwise= / rsn_pairwise=
// (the same set for both) say; wpa 0 is an open network.
struct wpa_security {
    uint8_t wpa; // bit 0 WPA, bit 1 RSN (WPA2)
    uint8_t key_mgmt;
    uint8_t pairwise;
};

// The security an access point of ours runs for a code pair: 0, or -1 for a
// pair it cannot run, which the wireless service refuses: a code without a
// name, "share" (WEP: no WEP key can be given, and hostapd 2.10 builds
// leave WEP out), "wpa"/"wpa2" (802.1X needs a RADIUS server the platform
// has no settings for), a pre-shared-key mode whose cipher is not "tkip",
// "aes" or "aestkip", and "open" with any cipher but "none".
int ap_security(uint8_t security, uint8_t cipher, wpa_security *out);

// The codes of what hostapd reports it runs; -1 when that has no code (an
// unknown key management or cipher, or WPA and WPA2 with different ciphers).
int security_codes(const wpa_security &running, uint8_t *security, uint8_t *cipher);

// hostapd's lines for `sec`: auth_algs and, unless open, wpa, wpa_key_mgmt
// and the pairwise list of each protocol in use.
void out_ap_security(text_out *out, const wpa_security &sec);

// The security the uplink station uses to join a network named by a code
// pair: as ap_security, but a pre-shared-key mode with cipher "none" takes
// whatever the network offers (the app may not know its cipher).
int station_security(uint8_t security, uint8_t cipher, wpa_security *out);

// A pre-shared key as both programs take it.
enum psk_form { PSK_INVALID,
                PSK_PASSPHRASE,
                PSK_HEX };
// 8-63 printable ASCII characters (a passphrase) or 64 hex digits (the key
// itself); anything else, which neither program could take, is invalid.
psk_form psk_form_of(const char *key, size_t length);

// The names of the pairwise bits, hostapd's and wpa_supplicant's spelling
// ("CCMP TKIP").
void out_pairwise(text_out *out, uint8_t pairwise);

} // namespace radio
