#include "hex_digit.h"
#include "param_codec.h"

#include <stdio.h>
#include <string.h>

namespace core {
namespace param {
namespace {

const char *const DAYS[7] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

void refuse(char *why, const char *text) { snprintf(why, WHY_MAX, "%s", text); }

// A whole decimal number of at most `max_digits` digits.
bool parse_unsigned(const char *s, size_t length, size_t max_digits, uint64_t *out)
{
    if (length == 0 || length > max_digits)
        return false;
    uint64_t v = 0;
    for (size_t i = 0; i < length; ++i) {
        if (!is_digit(s[i]))
            return false;
        v = v * 10 + static_cast<uint64_t>(s[i] - '0');
    }
    *out = v;
    return true;
}

void encode_text(const uint8_t *at, uint32_t width, text_out *out)
{
    size_t length = strnlen(reinterpret_cast<const char *>(at), width);
    if (length == width)
        length = width - 1; // no room for the NUL: the record was not terminated
    out->add('"');
    for (size_t i = 0; i < length; ++i) {
        const uint8_t c = at[i];
        if (c == '"' || c == '\\') {
            out->add('\\');
            out->add(static_cast<char>(c));
        } else if (c == '\n') {
            out->add("\\n");
        } else if (c == '\t') {
            out->add("\\t");
        } else if (c == '\r') {
            out->add("\\r");
        } else if (c >= 0x20 && c < 0x7f) {
            out->add(static_cast<char>(c));
        } else if (size_t n = c >= 0x80 ? utf8_sequence(at, length, i) : 0) {
            out->add(reinterpret_cast<const char *>(at + i), n);
            i += n - 1;
        } else {
            out->add_format("\\x%02x", c);
        }
    }
    out->add('"');
}

// The text between the quotes of `v`, unescaped into `out` (`width` bytes
// with the NUL and the padding) when it is not null.
bool decode_text(const char *v, size_t size, uint32_t width, uint8_t *out, char *why)
{
    if (size < 2 || v[0] != '"' || v[size - 1] != '"') {
        refuse(why, "a text must stand in double quotes");
        return false;
    }
    size_t n = 0; // bytes of the text so far
    const auto put = [&](uint8_t c) {
        if (out && n < width)
            out[n] = c;
        ++n;
    };
    for (size_t i = 1; i + 1 < size; ++i) {
        const uint8_t c = static_cast<uint8_t>(v[i]);
        if (c == '"') {
            refuse(why, "a double quote inside a text must be written \\\"");
            return false;
        }
        if (c < 0x20 || c == 0x7f) {
            refuse(why, "a control character inside a text must be escaped");
            return false;
        }
        if (c != '\\') {
            put(c);
            continue;
        }
        if (i + 2 >= size) {
            refuse(why, "a text ends in a lone backslash");
            return false;
        }
        const char e = v[++i];
        switch (e) {
        case '\\': put('\\'); break;
        case '"': put('"'); break;
        case 'n': put('\n'); break;
        case 't': put('\t'); break;
        case 'r': put('\r'); break;
        case 'x': {
            const int hi = i + 2 < size - 1 ? hex_digit(v[i + 1]) : -1;
            const int lo = hi >= 0 ? hex_digit(v[i + 2]) : -1;
            if (lo < 0 || (hi == 0 && lo == 0)) {
                refuse(why, "\\x takes two hex digits other than 00");
                return false;
            }
            put(static_cast<uint8_t>(hi * 16 + lo));
            i += 2;
            break;
        }
        default:
            snprintf(why, WHY_MAX, "unknown escape \\%c", e);
            return false;
        }
    }
    if (n >= width) {
        snprintf(why, WHY_MAX, "text longer than its field (%u bytes at most)", width - 1);
        return false;
    }
    if (out)
        memset(out + n, 0, width - n);
    return true;
}

bool decode_int(const char *v, size_t size, uint8_t *out, char *why)
{
    const bool negative = size > 0 && v[0] == '-';
    uint64_t magnitude = 0;
    if (!parse_unsigned(v + (negative ? 1 : 0), size - (negative ? 1 : 0), 12, &magnitude)) {
        refuse(why, "not a whole decimal number");
        return false;
    }
    if (magnitude > (negative ? 2147483648ull : 2147483647ull)) {
        refuse(why, "number outside -2147483648..2147483647");
        return false;
    }
    const int32_t n = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                               : static_cast<int32_t>(magnitude);
    if (out)
        memcpy(out, &n, 4);
    return true;
}

bool decode_ipv4(const char *v, size_t size, uint8_t *out, char *why)
{
    uint8_t parts[4];
    size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        size_t end = size;
        if (part < 3) {
            const void *dot = start <= size ? memchr(v + start, '.', size - start) : nullptr;
            end = dot ? static_cast<size_t>(static_cast<const char *>(dot) - v) : size + 1;
        }
        uint64_t n = 0;
        const size_t digits = end <= size ? end - start : 0;
        if (!parse_unsigned(v + start, digits, 3, &n) || n > 255 || (digits > 1 && v[start] == '0')) {
            refuse(why, "not an IPv4 address a.b.c.d");
            return false;
        }
        parts[part] = static_cast<uint8_t>(n);
        start = end + 1;
    }
    if (out)
        memcpy(out, parts, 4);
    return true;
}

bool decode_time(const char *v, size_t size, uint8_t *out, char *why)
{
    uint64_t hour = 0, minute = 0;
    if (size != 5 || v[2] != ':' || !parse_unsigned(v, 2, 2, &hour) || !parse_unsigned(v + 3, 2, 2, &minute) ||
        hour > 23 || minute > 59) {
        refuse(why, "not a time HH:MM from 00:00 to 23:59");
        return false;
    }
    if (out) {
        out[0] = static_cast<uint8_t>(hour);
        out[1] = static_cast<uint8_t>(minute);
    }
    return true;
}

bool decode_days(const char *v, size_t size, uint8_t *out, char *why)
{
    uint8_t mask = 0;
    if (!(size == 4 && memcmp(v, "none", 4) == 0)) {
        size_t start = 0;
        for (;;) {
            const void *comma = memchr(v + start, ',', size - start);
            const size_t end = comma ? static_cast<size_t>(static_cast<const char *>(comma) - v) : size;
            size_t length = end - start;
            const char *name = trim(v + start, &length);
            int day = -1;
            for (int d = 0; d < 7; ++d)
                if (length == 3 && memcmp(name, DAYS[d], 3) == 0)
                    day = d;
            if (day < 0 || (mask >> day) & 1u) {
                refuse(why, "days are \"none\" or distinct names from sun,mon,tue,wed,thu,fri,sat");
                return false;
            }
            mask = static_cast<uint8_t>(mask | (1u << day));
            if (!comma)
                break;
            start = end + 1;
        }
    }
    if (out)
        out[0] = mask;
    return true;
}

bool is_word(const char *v, size_t size, const char *word)
{
    return size == strlen(word) && memcmp(v, word, size) == 0;
}

bool decode_checked(const key_desc &key, const char *v, size_t size, uint8_t *out, char *why)
{
    switch (key.kind) {
    case key_kind::Text:
        return decode_text(v, size, key.width, out, why);
    case key_kind::Ipv4:
        return decode_ipv4(v, size, out, why);
    case key_kind::Int:
        return decode_int(v, size, out, why);
    case key_kind::WindowEnabled:
        if (!is_word(v, size, "yes") && !is_word(v, size, "no")) {
            refuse(why, "enabled is yes or no");
            return false;
        }
        if (out)
            out[0] = static_cast<uint8_t>(is_word(v, size, "yes") ? TIME_UNION_ENABLED : 0u);
        return true;
    case key_kind::WindowDays:
        return decode_days(v, size, out, why);
    case key_kind::WindowStart:
    case key_kind::WindowEnd:
        return decode_time(v, size, out, why);
    }
    return false;
}

} // namespace

const char *trim(const char *text, size_t *length)
{
    size_t b = 0, e = *length;
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    *length = e - b;
    return text + b;
}

size_t utf8_sequence(const uint8_t *text, size_t length, size_t i)
{
    const uint8_t c = text[i];
    size_t n;
    uint32_t cp;
    if (c >= 0xc2 && c <= 0xdf) {
        n = 2;
        cp = c & 0x1fu;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        cp = c & 0x0fu;
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        cp = c & 0x07u;
    } else {
        return 0;
    }
    if (i + n > length)
        return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((text[i + k] & 0xc0u) != 0x80u)
            return 0;
        cp = (cp << 6) | (text[i + k] & 0x3fu);
    }
    const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    const bool surrogate = cp >= 0xd800 && cp <= 0xdfff;
    if (overlong || surrogate || cp > 0x10ffff)
        return 0;
    return n;
}

void encode(const key_desc &key, const uint8_t *at, text_out *out)
{
    switch (key.kind) {
    case key_kind::Text:
        encode_text(at, key.width, out);
        return;
    case key_kind::Ipv4:
        out->add_format("%u.%u.%u.%u", at[0], at[1], at[2], at[3]);
        return;
    case key_kind::Int: {
        int32_t n;
        memcpy(&n, at, 4);
        out->add_format("%d", static_cast<int>(n));
        return;
    }
    case key_kind::WindowEnabled:
        out->add((at[0] & TIME_UNION_ENABLED) ? "yes" : "no");
        return;
    case key_kind::WindowDays: {
        bool any = false;
        for (int d = 0; d < 7; ++d)
            if ((at[0] >> d) & 1u) {
                if (any)
                    out->add(',');
                out->add(DAYS[d]);
                any = true;
            }
        if (!any)
            out->add("none");
        return;
    }
    case key_kind::WindowStart:
    case key_kind::WindowEnd:
        out->add_format("%02u:%02u", at[0] > 23 ? 23u : at[0], at[1] > 59 ? 59u : at[1]);
        return;
    }
}

bool decode(const key_desc &key, const char *value, size_t length, uint8_t *out, char *why)
{
    // Checked whole before a byte goes to `out`.
    if (!decode_checked(key, value, length, nullptr, why))
        return false;
    return !out || decode_checked(key, value, length, out, why);
}

} // namespace param
} // namespace core
