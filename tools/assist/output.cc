#include "output.h"

#include <cstdio>
#include <cstring>

namespace cli {
namespace {

std::string json_escape(const std::string &s)
{
    std::string out;
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Non-printable bytes of a text field shown as \xNN in the text form.
std::string plain_escape(const std::string &s)
{
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 || c >= 0x7f || c == '\\') {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02x", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace

std::string field_text(const char *field, size_t size)
{
    const void *nul = std::memchr(field, 0, size);
    return std::string(field, nul ? static_cast<const char *>(nul) - field : size);
}

void Output::begin_record()
{
    if (json_) {
        line_ += any_record_ ? ",{" : "{\"records\":[{";
    } else if (any_record_) {
        std::printf("\n");
    }
    any_record_ = true;
    any_field_ = false;
}

void Output::key(const char *name)
{
    if (json_) {
        line_ += any_field_ ? ",\"" : "\"";
        line_ += name;
        line_ += "\":";
    }
    any_field_ = true;
}

void Output::text(const char *name, const char *field, size_t size)
{
    const std::string value = field_text(field, size);
    key(name);
    if (json_)
        line_ += "\"" + json_escape(value) + "\"";
    else
        std::printf("%-18s %s\n", name, plain_escape(value).c_str());
}

void Output::number(const char *name, long long value)
{
    key(name);
    if (json_)
        line_ += std::to_string(value);
    else
        std::printf("%-18s %lld\n", name, value);
}

void Output::end_record()
{
    if (json_)
        line_ += "}";
}

void Output::result(int value)
{
    if (json_) {
        line_ += any_record_ ? "]," : "{";
        line_ += "\"result\":" + std::to_string(value) + "}";
        std::printf("%s\n", line_.c_str());
        line_.clear();
    } else {
        if (any_record_)
            std::printf("\n");
        std::printf("result %d\n", value);
    }
    std::fflush(stdout);
}

} // namespace cli
