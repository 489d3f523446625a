/*
 * Turns pairs of security and cipher codes into a wpa_security, and back. ap_security and
 * station_security share security_of and differ only in whether cipher none is accepted with a
 * pre-shared-key mode. out_ap_security writes such a result as configuration lines, while
 * security_codes goes the other way, from a running state to codes. No state is kept between
 * calls.
 */
#include "security_map.h"

namespace radio {
namespace {

// Security codes (services/wl_security_names.h).
constexpr uint8_t OPEN = 0;
// The two EAP codes serve only security_codes: wpa_bits gives 0 for them, so security_of refuses
// them.
constexpr uint8_t WPA_EAP = 3;
constexpr uint8_t WPA2_EAP = 4;
constexpr uint8_t WPA_PSK = 6;
constexpr uint8_t WPA2_PSK = 7;
constexpr uint8_t MIXED_PSK = 8;
// Cipher codes.
constexpr uint8_t NONE = 0;
constexpr uint8_t TKIP = 2;
constexpr uint8_t AES = 3;
constexpr uint8_t AES_TKIP = 4;

uint8_t wpa_bits(uint8_t security)
{
    switch (security) {
    case WPA_PSK: return 1;
    case WPA2_PSK: return 2;
    case MIXED_PSK: return 3;
    default: return 0;
    }
}

uint8_t pairwise_of(uint8_t cipher)
{
    switch (cipher) {
    case TKIP: return PAIR_TKIP;
    case AES: return PAIR_CCMP;
    case AES_TKIP: return PAIR_CCMP | PAIR_TKIP;
    default: return 0;
    }
}

int security_of(uint8_t security, uint8_t cipher, bool any_cipher, wpa_security *out)
{
    // Open is settled first because wpa_bits gives 0 for it, which further down means refusal.
    if (security == OPEN) {
        if (cipher != NONE)
            return -1;
        *out = wpa_security{0, 0, 0};
        return 0;
    }
    const uint8_t wpa = wpa_bits(security);
    uint8_t pairwise = pairwise_of(cipher);
    // A station with security 7 and cipher 0 gets both ciphers, {2, MGMT_PSK, 3}; an unknown
    // cipher such as 9 also maps to 0 but is still refused.
    if (!pairwise && any_cipher && cipher == NONE)
        pairwise = PAIR_CCMP | PAIR_TKIP;
    if (!wpa || !pairwise)
        return -1;
    *out = wpa_security{wpa, MGMT_PSK, pairwise};
    return 0;
}

} // namespace

int ap_security(uint8_t security, uint8_t cipher, wpa_security *out)
{
    return security_of(security, cipher, false, out);
}

int station_security(uint8_t security, uint8_t cipher, wpa_security *out)
{
    return security_of(security, cipher, true, out);
}

// The outputs are written only on success. key_mgmt and pairwise are compared whole, so an
// additional bit leaves no code: {3, MGMT_PSK, 3} gives 8 and 4, but {3, MGMT_PSK | MGMT_OTHER, 3}
// gives -1.
int security_codes(const wpa_security &running, uint8_t *security, uint8_t *cipher)
{
    if (running.wpa == 0) {
        *security = OPEN;
        *cipher = NONE;
        return 0;
    }
    uint8_t code = 0;
    if (running.key_mgmt == MGMT_PSK)
        code = running.wpa == 1 ? WPA_PSK : running.wpa == 2 ? WPA2_PSK
                                        : running.wpa == 3   ? MIXED_PSK
                                                             : 0;
    else if (running.key_mgmt == MGMT_EAP)
        code = running.wpa == 1 ? WPA_EAP : running.wpa == 2 ? WPA2_EAP
                                                             : 0;
    uint8_t cipher_code = 0;
    switch (running.pairwise) {
    case PAIR_TKIP: cipher_code = TKIP; break;
    case PAIR_CCMP: cipher_code = AES; break;
    case PAIR_CCMP | PAIR_TKIP: cipher_code = AES_TKIP; break;
    default: break;
    }
    if (!code || !cipher_code)
        return -1;
    *security = code;
    *cipher = cipher_code;
    return 0;
}

void out_pairwise(text_out *out, uint8_t pairwise)
{
    const char *sep = "";
    if (pairwise & PAIR_CCMP) {
        out_str(out, "CCMP");
        sep = " ";
    }
    if (pairwise & PAIR_TKIP) {
        out_str(out, sep);
        out_str(out, "TKIP");
    }
}

void out_ap_security(text_out *out, const wpa_security &sec)
{
    out_str(out, "auth_algs=1\nwpa=");
    out_uint(out, sec.wpa);
    out_str(out, "\n");
    if (sec.wpa == 0)
        return;
    out_str(out, "wpa_key_mgmt=WPA-PSK\n");
    // Bits, not values: wpa 3 passes both tests and gets both lists, with the same ciphers.
    if (sec.wpa & 1) {
        out_str(out, "wpa_pairwise=");
        out_pairwise(out, sec.pairwise);
        out_str(out, "\n");
    }
    if (sec.wpa & 2) {
        out_str(out, "rsn_pairwise=");
        out_pairwise(out, sec.pairwise);
        out_str(out, "\n");
    }
}

psk_form psk_form_of(const char *key, size_t length)
{
    // Length alone picks the form, so 64 characters with one that is no hex digit are invalid,
    // never a passphrase.
    if (length == 64) {
        for (size_t i = 0; i < length; ++i) {
            const char c = key[i];
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
                return PSK_INVALID;
        }
        return PSK_HEX;
    }
    if (length < 8 || length > 63)
        return PSK_INVALID;
    // Bytes from 128 up fail whether char is signed or not: they read as below 32 or above 126.
    for (size_t i = 0; i < length; ++i)
        if (key[i] < 32 || key[i] > 126)
            return PSK_INVALID;
    return PSK_PASSPHRASE;
}

} // namespace radio
