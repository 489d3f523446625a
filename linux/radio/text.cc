/*
 * Builds text in a caller's buffer and decodes escaped text. The writers all end in out_bytes, the
 * one place that checks for room, so its overflow flag covers them all: after out_init a chain of
 * calls can run and out_ok be asked once.
 */
#include "text.h"

#include <string.h>

#include "hex_digit.h"
#include "text_fields.h"

namespace radio {
namespace {

const char HEX[] = "0123456789abcdef";

} // namespace

void out_init(text_out *out, char *buf, size_t cap)
{
    out->buf = buf;
    out->cap = cap;
    out->len = 0;
    // With no room even for the terminator the writer starts overflowed, so out_bytes never
    // touches buf.
    out->overflow = cap == 0;
    if (cap)
        buf[0] = '\0';
}

void out_bytes(text_out *out, const char *bytes, size_t length)
{
    if (out->overflow)
        return;
    // Equal is too long because the terminator needs a byte: with cap 8 and len 5, two bytes fit
    // and three do not. len stays below cap, so the subtraction cannot wrap.
    if (length >= out->cap - out->len) {
        out->overflow = true;
        return;
    }
    memcpy(out->buf + out->len, bytes, length);
    out->len += length;
    out->buf[out->len] = '\0';
}

void out_str(text_out *out, const char *text) { out_bytes(out, text, strlen(text)); }

void out_uint(text_out *out, unsigned long value)
{
    char digits[24];
    size_t n = 0;
    // Digits fill the array from its end, lowest first; the body runs at least once, so 0 gives
    // "0".
    do {
        digits[sizeof digits - 1 - n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value && n < sizeof digits);
    out_bytes(out, digits + sizeof digits - n, n);
}

void out_int(text_out *out, long value)
{
    if (value < 0) {
        out_bytes(out, "-", 1);
        // Negated as unsigned, since the lowest long has no positive counterpart.
        out_uint(out, 0ul - static_cast<unsigned long>(value));
    } else {
        out_uint(out, static_cast<unsigned long>(value));
    }
}

void out_hex(text_out *out, const uint8_t *bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        const char pair[2] = {HEX[bytes[i] >> 4], HEX[bytes[i] & 15]};
        out_bytes(out, pair, 2);
    }
}

void out_mac(text_out *out, const uint8_t mac[6])
{
    for (int i = 0; i < 6; ++i) {
        if (i)
            out_bytes(out, ":", 1);
        out_hex(out, mac + i, 1);
    }
}

bool mac_is_zero(const uint8_t mac[6])
{
    for (int i = 0; i < 6; ++i)
        if (mac[i])
            return false;
    return true;
}

int escaped_decode(const char *text, size_t length, uint8_t *out, size_t cap)
{
    size_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        uint8_t byte = static_cast<uint8_t>(text[i]);
        if (byte == '\\') {
            if (++i >= length)
                return -1;
            switch (text[i]) {
            case '\\': byte = '\\'; break;
            case '"': byte = '"'; break;
            case 'e': byte = 27; break;
            case 'n': byte = '\n'; break;
            case 'r': byte = '\r'; break;
            case 't': byte = '\t'; break;
            case 'x': {
                // i stands on the x: in \x41 that is 1, and 1 + 2 is below the length 4, so the
                // byte is 0x41.
                if (i + 2 >= length)
                    return -1;
                const int hi = hex_digit(text[i + 1]);
                const int lo = hex_digit(text[i + 2]);
                if (hi < 0 || lo < 0)
                    return -1;
                byte = static_cast<uint8_t>(hi << 4 | lo);
                i += 2;
                break;
            }
            default: return -1;
            }
        }
        // Counts decoded bytes, so 128 characters of \xNN fit a cap of 32. On -1, out may already
        // hold the bytes decoded so far.
        if (n >= cap)
            return -1;
        out[n++] = byte;
    }
    return static_cast<int>(n);
}

size_t bounded_length(const char *text, size_t cap)
{
    const void *nul = memchr(text, '\0', cap);
    return nul ? static_cast<size_t>(static_cast<const char *>(nul) - text) : cap;
}

} // namespace radio
