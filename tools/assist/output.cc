#include "output.h"

#include <cstdio>
#include <cstring>

namespace tool {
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

// A JSON string's contents. A byte of no valid sequence becomes the
// character of the same number (\u00NN, its Latin-1 reading): any JSON
// reader takes it, and valid UTF-8 passes through unchanged.
std::string json_escape(const std::string &s)
{
    std::string out;
    walk_text(
        s,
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

// The text form: the same, with \xNN for what cannot be shown (and for a
// backslash, so that the form reads back unambiguously).
std::string plain_escape(const std::string &s)
{
    std::string out;
    auto hex = [&out](unsigned char c) {
        char esc[8];
        std::snprintf(esc, sizeof esc, "\\x%02x", c);
        out += esc;
    };
    walk_text(
        s,
        [&out, &hex](const std::string &piece) {
            if (piece == "\\")
                hex('\\');
            else
                out += piece;
        },
        hex);
    return out;
}

} // namespace

std::string field_text(const char *field, size_t size)
{
    const void *nul = std::memchr(field, 0, size);
    return std::string(field, nul ? static_cast<const char *>(nul) - field : size);
}

void output_sink::begin_record()
{
    if (json_) {
        line_ += any_record_ ? ",{" : "{\"records\":[{";
    } else if (any_record_) {
        std::printf("\n");
    }
    any_record_ = true;
    any_field_ = false;
}

void output_sink::key(const char *name)
{
    if (json_) {
        line_ += any_field_ ? ",\"" : "\"";
        line_ += name;
        line_ += "\":";
    }
    any_field_ = true;
}

void output_sink::text(const char *name, const char *field, size_t size)
{
    const std::string value = field_text(field, size);
    key(name);
    if (json_)
        line_ += "\"" + json_escape(value) + "\"";
    else
        std::printf("%-18s %s\n", name, plain_escape(value).c_str());
}

void output_sink::number(const char *name, long long value)
{
    key(name);
    if (json_)
        line_ += std::to_string(value);
    else
        std::printf("%-18s %lld\n", name, value);
}

void output_sink::end_record()
{
    if (json_)
        line_ += "}";
}

void output_sink::result(int value)
{
    const std::string meaning = tool::result_meaning_text(value, results_);
    if (json_) {
        line_ += any_record_ ? "]," : "{";
        line_ += "\"result\":" + std::to_string(value);
        if (!meaning.empty())
            line_ += ",\"error\":\"" + json_escape(meaning) + "\"";
        line_ += "}";
        std::printf("%s\n", line_.c_str());
        line_.clear();
    } else {
        if (any_record_)
            std::printf("\n");
        std::printf("%s\n", tool::result_line(value, results_).c_str());
    }
    std::fflush(stdout);
}

std::string json_string(const std::string &text) { return json_escape(text); }

} // namespace tool
