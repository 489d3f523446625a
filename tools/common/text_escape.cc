#include "text_escape.h"

#include <cstdio>
#include <cstring>

namespace tool {

std::string field_text(const char *field, size_t size)
{
    const void *nul = std::memchr(field, 0, size);
    return std::string(field, nul ? static_cast<const char *>(nul) - field : size);
}

namespace {

// The length of the well-formed UTF-8 sequence at `s` (of `n` bytes), or 0:
// no overlong forms, no surrogates, nothing past U+10FFFF.
size_t utf8_length(const unsigned char *s, size_t n)
{
    const unsigned char c = s[0];
    size_t length;
    unsigned char low = 0x80, high = 0xbf; // range of the second byte
    if (c >= 0xc2 && c <= 0xdf) {
        length = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        length = 3;
        low = c == 0xe0 ? 0xa0 : 0x80;
        high = c == 0xed ? 0x9f : 0xbf;
    } else if (c >= 0xf0 && c <= 0xf4) {
        length = 4;
        low = c == 0xf0 ? 0x90 : 0x80;
        high = c == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    if (n < length || s[1] < low || s[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (s[i] < 0x80 || s[i] > 0xbf)
            return 0;
    return length;
}

// Walks `s`: printable ASCII and well-formed UTF-8 go to `keep`, every other
// byte (controls, DEL, bytes of no valid sequence) to `escape`.
template <typename Keep, typename Escape>
void walk_text(const std::string &s, Keep keep, Escape escape)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s.data());
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        if (p[i] >= 0x20 && p[i] < 0x7f) {
            keep(s.substr(i, 1));
            ++i;
        } else if (const size_t length = p[i] >= 0x80 ? utf8_length(p + i, n - i) : 0) {
            keep(s.substr(i, length));
            i += length;
        } else {
            escape(p[i]);
            ++i;
        }
    }
}

} // namespace

std::string json_string(const std::string &text)
{
    std::string out;
    walk_text(
        text,
        [&out](const std::string &piece) {
            if (piece == "\"" || piece == "\\")
                out += '\\';
            out += piece;
        },
        [&out](unsigned char c) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        });
    return out;
}

std::string plain_text(const std::string &text)
{
    std::string out;
    auto hex = [&out](unsigned char c) {
        char esc[8];
        std::snprintf(esc, sizeof esc, "\\x%02x", c);
        out += esc;
    };
    walk_text(
        text,
        [&out, &hex](const std::string &piece) {
            if (piece == "\\")
                hex('\\');
            else
                out += piece;
        },
        hex);
    return out;
}

} // namespace tool
