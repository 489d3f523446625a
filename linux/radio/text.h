// Small text tools of the radio services: a bounded writer for the commands
// and files made for hostapd and wpa_supplicant, hardware addresses, hex,
// and the escaped form in which both programs print an SSID.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace radio {

// Text written into a fixed buffer, always terminated. A write that does not
// fit sets `overflow` and writes nothing more, so a caller checks once at
// the end instead of after every piece.
struct text_out {
    char *buf;
    size_t cap;
    size_t len;
    bool overflow;
};

void out_init(text_out *out, char *buf, size_t cap);
void out_str(text_out *out, const char *text);
void out_bytes(text_out *out, const char *bytes, size_t length);
void out_uint(text_out *out, unsigned long value);
void out_int(text_out *out, long value);
// Each byte as two lower-case hex digits.
void out_hex(text_out *out, const uint8_t *bytes, size_t length);
// "aa:bb:cc:dd:ee:ff"
void out_mac(text_out *out, const uint8_t mac[6]);
// False when something did not fit.
inline bool out_ok(const text_out *out) { return !out->overflow; }

bool mac_is_zero(const uint8_t mac[6]);

// Undoes the escaping hostapd and wpa_supplicant apply to an SSID in their
// replies (\\ \" \e \n \r \t and \xNN for other bytes). Writes at most `cap`
// bytes; returns how many, or -1 for a malformed escape or one that would
// not fit.
int escaped_decode(const char *text, size_t length, uint8_t *out, size_t cap);

// The length of `text` up to its NUL, at most `cap`.
size_t bounded_length(const char *text, size_t cap);

} // namespace radio
