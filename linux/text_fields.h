// Words of outside text (a configuration line, a lease, a DHCP server's
// setting) as pointer and length, never assumed to be terminated.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace tavrin_linux {

struct text_span {
    const char *data;
    size_t size;
};

// The span equals the terminated `word`.
bool span_is(const text_span &span, const char *word);
// The span holds the byte `c`.
bool span_has(const text_span &span, char c);
// Copies the span into `field` of `size` bytes with its NUL; false (field
// emptied) when it does not fit.
bool span_copy(const text_span &span, char *field, size_t size);
// The same, cut to fit; control bytes shown as '?'.
void span_copy_cut(const text_span &span, char *field, size_t size);
// A decimal number without sign of at most 10 digits within [low, high].
bool span_number(const text_span &span, uint32_t low, uint32_t high, uint32_t *out);
// A strict dotted IPv4 quad, in network order (the first octet in the
// lowest-addressed byte).
bool span_ipv4(const text_span &span, uint32_t *out);
// Writes `ip` (network order) as a dotted quad into `out` (16 bytes).
void ipv4_text(uint32_t ip, char out[16]);
// "aa:bb:cc:dd:ee:ff" (exactly 17 characters, either case) into six bytes;
// `mac` untouched when false.
bool mac_parse(const char *text, size_t length, uint8_t mac[6]);

} // namespace tavrin_linux
