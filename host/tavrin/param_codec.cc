/*
 * Converts single fields of a binary record to readable text and back. encode and decode both
 * choose by the kind of the key: encode reads straight from the record bytes, while decode checks
 * the text strictly and yields the field's bytes, or false with a reason in why. The two
 * directions share the day names and have to agree on escapes and byte layout, so a change to one
 * usually needs the matching change in the other. No state is kept between calls.
 */
#include "param_codec.h"

#include <cstdio>
#include <cstring>

namespace tavrin_impl {
namespace param {
namespace {

// The index is the bit number in the day mask for both directions, so reordering the names would
// change the meaning of stored masks.
const char *const DAYS[7] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A whole decimal number of at most `max_digits` digits.
bool parse_unsigned(const std::string &s, size_t max_digits, uint64_t *out)
{
    // The digit limit also keeps v from overflowing; the callers here ask for 12 digits at most,
    // far below the range of 64 bits. Signs and blanks fail the digit test, but leading zeros
    // pass.
    if (s.empty() || s.size() > max_digits)
        return false;
    uint64_t v = 0;
    for (char c : s) {
        if (!is_digit(c))
            return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    *out = v;
    return true;
}

// Width has to be at least 1. The result is always printable apart from whole UTF-8 sequences,
// which are copied as they are.
std::string encode_text(const uint8_t *at, uint32_t width)
{
    size_t length = strnlen(reinterpret_cast<const char *>(at), width);
    if (length == width)
        length = width - 1; // no room for the NUL: the record was not terminated
    std::string out = "\"";
    for (size_t i = 0; i < length; ++i) {
        const uint8_t c = at[i];
        char hex[5];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else if (size_t n = c >= 0x80 ? utf8_sequence(at, length, i) : 0) {
            out.append(reinterpret_cast<const char *>(at + i), n);
            // The loop adds the last step itself, so a 3-byte sequence moves i on by 2 here.
            i += n - 1;
        } else {
            // Other control bytes, 0x7f and bytes that form no valid UTF-8 end up here. A stray
            // 0xff is written as \xff, which decode_text turns back into the same byte.
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out + "\"";
}

bool decode_text(const std::string &v, uint32_t width, std::vector<uint8_t> *out, std::string *why)
{
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') {
        *why = "a text must stand in double quotes";
        return false;
    }
    std::vector<uint8_t> text;
    for (size_t i = 1; i + 1 < v.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(v[i]);
        if (c == '"') {
            *why = "a double quote inside a text must be written \\\"";
            return false;
        }
        if (c < 0x20 || c == 0x7f) {
            *why = "a control character inside a text must be escaped";
            return false;
        }
        // Bytes from 0x80 up are taken as they are, without a UTF-8 check.
        if (c != '\\') {
            text.push_back(c);
            continue;
        }
        // True when the character after the backslash is the closing quote, which therefore cannot
        // be escaped away.
        if (i + 2 >= v.size()) {
            *why = "a text ends in a lone backslash";
            return false;
        }
        const char e = v[++i];
        switch (e) {
        case '\\': text.push_back('\\'); break;
        case '"': text.push_back('"'); break;
        case 'n': text.push_back('\n'); break;
        case 't': text.push_back('\t'); break;
        case 'r': text.push_back('\r'); break;
        case 'x': {
            // Both digits must come before the closing quote at v.size() - 1. For \x41 hi is 4 and
            // lo is 1, giving byte 65. 00 is refused because a NUL would end the text when
            // encode_text reads it.
            const int hi = i + 2 < v.size() - 1 ? hex_value(v[i + 1]) : -1;
            const int lo = hi >= 0 ? hex_value(v[i + 2]) : -1;
            if (lo < 0 || (hi == 0 && lo == 0)) {
                *why = "\\x takes two hex digits other than 00";
                return false;
            }
            text.push_back(static_cast<uint8_t>(hi * 16 + lo));
            i += 2;
            break;
        }
        default:
            *why = std::string("unknown escape \\") + e;
            return false;
        }
    }
    // A text of exactly width bytes is refused as well, since one byte is kept for the NUL.
    if (text.size() >= width) {
        *why = "text longer than its field (" + std::to_string(width - 1) + " bytes at most)";
        return false;
    }
    // Zero padding makes the result exactly as wide as the field and supplies the NUL.
    text.resize(width, 0);
    *out = std::move(text);
    return true;
}

bool decode_int(const std::string &v, std::vector<uint8_t> *out, std::string *why)
{
    const bool negative = !v.empty() && v[0] == '-';
    uint64_t magnitude = 0;
    // A lone minus sign leaves an empty string, which is refused. Twelve digits are let through so
    // that a slightly too large number gets the range message below.
    if (!parse_unsigned(negative ? v.substr(1) : v, 12, &magnitude)) {
        *why = "not a whole decimal number";
        return false;
    }
    if (magnitude > (negative ? 2147483648ull : 2147483647ull)) {
        *why = "number outside -2147483648..2147483647";
        return false;
    }
    // Negated in 64 bits because 2147483648, the magnitude of the lowest value, does not fit in an
    // int32_t.
    const int32_t n = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                               : static_cast<int32_t>(magnitude);
    out->resize(4);
    std::memcpy(out->data(), &n, 4);
    return true;
}

bool decode_ipv4(const std::string &v, std::vector<uint8_t> *out, std::string *why)
{
    out->clear();
    size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        // The last part takes the rest of the string, so a further dot lands among its digits and
        // is refused. A missing dot gives an empty part, refused too.
        const size_t end = part < 3 ? v.find('.', start) : v.size();
        uint64_t n = 0;
        const std::string digits = end == std::string::npos ? std::string() : v.substr(start, end - start);
        // A single 0 is fine, but 01 or 010 is not.
        if (!parse_unsigned(digits, 3, &n) || n > 255 || (digits.size() > 1 && digits[0] == '0')) {
            *why = "not an IPv4 address a.b.c.d";
            return false;
        }
        // Bytes are added as the parts are read, so after a failure out may hold the first few;
        // only the return value tells whether it is complete.
        out->push_back(static_cast<uint8_t>(n));
        start = end + 1;
    }
    return true;
}

bool decode_time(const std::string &v, std::vector<uint8_t> *out, std::string *why)
{
    uint64_t hour = 0, minute = 0;
    // The fixed length makes both leading zeros compulsory: 07:30 gives the bytes 7 and 30, while
    // 7:30 is refused.
    if (v.size() != 5 || v[2] != ':' || !parse_unsigned(v.substr(0, 2), 2, &hour) ||
        !parse_unsigned(v.substr(3, 2), 2, &minute) || hour > 23 || minute > 59) {
        *why = "not a time HH:MM from 00:00 to 23:59";
        return false;
    }
    *out = {static_cast<uint8_t>(hour), static_cast<uint8_t>(minute)};
    return true;
}

bool decode_days(const std::string &v, std::vector<uint8_t> *out, std::string *why)
{
    uint8_t mask = 0;
    if (v != "none") {
        size_t start = 0;
        for (;;) {
            const size_t comma = v.find(',', start);
            // Blanks around a name are allowed. An empty name, as after a trailing comma, matches
            // no day and is refused.
            const std::string name = trim(v.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            int day = -1;
            for (int d = 0; d < 7; ++d)
                if (name == DAYS[d])
                    day = d;
            if (day < 0 || (mask >> day) & 1u) {
                *why = "days are \"none\" or distinct names from sun,mon,tue,wed,thu,fri,sat";
                return false;
            }
            // "mon,wed" sets bits 1 and 3, so the mask is 2 + 8 = 10; "none" leaves it 0.
            mask = static_cast<uint8_t>(mask | (1u << day));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    *out = {mask};
    return true;
}

} // namespace

std::string trim(const std::string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

// Returns the byte length of the valid multi-byte sequence starting at i, or 0 if there is none,
// which includes plain ASCII.
size_t utf8_sequence(const uint8_t *text, size_t length, size_t i)
{
    const uint8_t c = text[i];
    size_t n;
    uint32_t cp;
    // Starting at 0xc2 rules out overlong 2-byte forms, which is why the check further down covers
    // only 3 and 4 bytes.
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
    // A sequence cut off by the end of the text does not count.
    if (i + n > length)
        return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((text[i + k] & 0xc0u) != 0x80u)
            return 0;
        // Each following byte adds six bits: e2 82 ac goes from 2 to 130 to 8364, which is U+20AC.
        cp = (cp << 6) | (text[i + k] & 0x3fu);
    }
    const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    const bool surrogate = cp >= 0xd800 && cp <= 0xdfff;
    if (overlong || surrogate || cp > 0x10ffff)
        return 0;
    return n;
}

// The pointer must lead to the key's own field, with as many bytes readable as its kind uses:
// width for a text, four for an address or integer, two for a time.
std::string encode(const key_desc &key, const uint8_t *at)
{
    char buffer[64];
    switch (key.kind) {
    case key_kind::Text:
        return encode_text(at, key.width);
    case key_kind::Ipv4:
        std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", at[0], at[1], at[2], at[3]);
        return buffer;
    case key_kind::Int: {
        int32_t n;
        // Copied rather than cast, so the field needs no alignment; the byte order is the
        // machine's, as in decode_int.
        std::memcpy(&n, at, 4);
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(n));
        return buffer;
    }
    case key_kind::WindowEnabled:
        // Only this one bit counts here, whereas decode returns a byte with all other bits clear.
        return (at[0] & TIME_UNION_ENABLED) ? "yes" : "no";
    case key_kind::WindowDays: {
        std::string days;
        for (int d = 0; d < 7; ++d)
            if ((at[0] >> d) & 1u)
                days += (days.empty() ? "" : ",") + std::string(DAYS[d]);
        // Bit 7 belongs to no day and is ignored, so a mask with only that bit set also reads as
        // none.
        return days.empty() ? "none" : days;
    }
    case key_kind::WindowStart:
    case key_kind::WindowEnd:
        // Values out of range are clamped so that decode_time accepts the result: bytes 24 and 60
        // read as 23:59.
        std::snprintf(buffer, sizeof buffer, "%02u:%02u", at[0] > 23 ? 23u : at[0], at[1] > 59 ? 59u : at[1]);
        return buffer;
    }
    return "";
}

bool decode(const key_desc &key, const std::string &value, std::vector<uint8_t> *out, std::string *why)
{
    switch (key.kind) {
    case key_kind::Text:
        return decode_text(value, key.width, out, why);
    case key_kind::Ipv4:
        return decode_ipv4(value, out, why);
    case key_kind::Int:
        return decode_int(value, out, why);
    case key_kind::WindowEnabled:
        if (value != "yes" && value != "no") {
            *why = "enabled is yes or no";
            return false;
        }
        *out = {static_cast<uint8_t>(value == "yes" ? TIME_UNION_ENABLED : 0u)};
        return true;
    case key_kind::WindowDays:
        return decode_days(value, out, why);
    case key_kind::WindowStart:
    case key_kind::WindowEnd:
        return decode_time(value, out, why);
    }
    return false;
}

} // namespace param
} // namespace tavrin_impl
