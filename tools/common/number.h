// Numbers typed on the tools' command lines, checked where they are typed:
// a value is refused with its name and its range before it reaches a record
// ("--channel: 99999999999 is out of range 0-255"), never cut to fit.
#pragma once

#include <cstdint>
#include <string>

namespace tool {

// The values a field takes.
struct int_range {
    long long min;
    long long max;
};
constexpr int_range BYTE_RANGE{0, 255};
constexpr int_range INT32_RANGE{INT32_MIN, INT32_MAX};
constexpr int_range UINT32_RANGE{0, UINT32_MAX};
// A 32-bit word given as either a signed or an unsigned number.
constexpr int_range WORD32_RANGE{INT32_MIN, UINT32_MAX};
// A count of failures: 0 = every one until withdrawn.
constexpr int_range COUNT_RANGE{0, INT32_MAX};

// Parses a whole decimal or 0x-hexadecimal number; false when it is none.
bool parse_number(const std::string &text, long long *out);

// Parses `text` as a number within `range` into *out. On failure *problem
// says what is wrong, naming the value as `name`: "NAME: 'abc' is not a
// number (0-255)" or "NAME: 99999999999 is out of range 0-255"; *out is
// then left alone.
bool parse_in_range(const std::string &name, const std::string &text, int_range range, long long *out,
                    std::string *problem);

// "MIN-MAX" ("MIN to MAX" when MIN is negative), as the messages write a
// range.
std::string range_text(int_range range);

} // namespace tool
