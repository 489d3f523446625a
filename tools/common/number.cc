/*
 * Turns text typed on a command line into a checked integer or a ready-made message. The internal
 * parse tells malformed text from a value too large for long long, so parse_in_range can word the
 * two differently before it applies its own bounds. Results reach the caller's pointer only on
 * success.
 */
#include "number.h"

#include <cerrno>
#include <cstdlib>

namespace tool {
namespace {

enum class parsed {
    number,
    not_a_number,
    too_large,
};

parsed parse(const std::string &text, long long *out)
{
    // strtoll skips leading blanks itself, so " 5" would get past the end test below.
    if (text.empty() || text.find_first_of(" \t\n") != std::string::npos)
        return parsed::not_a_number;
    char *end = nullptr;
    errno = 0;
    // Base 0 follows the prefix: 0x1f gives 31, and 010 is octal 8.
    const long long v = std::strtoll(text.c_str(), &end, 0);
    if (!end || *end != '\0' || end == text.c_str())
        return parsed::not_a_number;
    // Comes after the end test, so 99999999999999999999x is malformed, not too large.
    if (errno == ERANGE)
        return parsed::too_large;
    if (errno != 0)
        return parsed::not_a_number;
    *out = v;
    return parsed::number;
}

} // namespace

bool parse_number(const std::string &text, long long *out) { return parse(text, out) == parsed::number; }

std::string range_text(int_range range)
{
    // "0-255", but "-1000 to 1000": a dash after a negative bound misreads.
    return std::to_string(range.min) + (range.min < 0 ? " to " : "-") + std::to_string(range.max);
}

bool parse_in_range(const std::string &name, const std::string &text, int_range range, long long *out,
                    std::string *problem)
{
    long long v = 0;
    switch (parse(text, &v)) {
    case parsed::not_a_number:
        *problem = name + ": '" + text + "' is not a number (" + range_text(range) + ")";
        return false;
    case parsed::too_large:
        *problem = name + ": " + text + " is out of range " + range_text(range);
        return false;
    case parsed::number:
        break;
    }
    if (v < range.min || v > range.max) {
        *problem = name + ": " + text + " is out of range " + range_text(range);
        return false;
    }
    *out = v;
    return true;
}

} // namespace tool
