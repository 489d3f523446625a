#include "local_time.h"

#include <cstdio>

#include <cctype>

namespace tool {
namespace {

// Reads exactly `digits` decimal digits at text[*at].
bool digits_at(const std::string &text, size_t *at, size_t digits, int *value)
{
    // Checked before any character is read; the cursor and the value change only when all the
    // digits are there.
    if (*at + digits > text.size())
        return false;
    int v = 0;
    for (size_t i = 0; i < digits; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[*at + i]);
        if (!std::isdigit(c))
            return false;
        v = v * 10 + (c - '0');
    }
    *at += digits;
    *value = v;
    return true;
}

bool char_at(const std::string &text, size_t *at, char c)
{
    if (*at >= text.size() || text[*at] != c)
        return false;
    ++*at;
    return true;
}

} // namespace

int days_in_month(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    // Century years are leap only when divisible by 400: 2000 is, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return days[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool parse_local_time(const std::string &text, struct tm *out, std::string *problem)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    size_t at = 0;
    // The chain stops at the first mismatch. Seconds may be left out, in which case second stays
    // 0; the last comparison refuses anything after them.
    const bool form = digits_at(text, &at, 4, &year) && char_at(text, &at, '-') &&
                      digits_at(text, &at, 2, &month) && char_at(text, &at, '-') &&
                      digits_at(text, &at, 2, &day) && char_at(text, &at, ' ') &&
                      digits_at(text, &at, 2, &hour) && char_at(text, &at, ':') &&
                      digits_at(text, &at, 2, &minute) &&
                      (at == text.size() || (char_at(text, &at, ':') && digits_at(text, &at, 2, &second))) &&
                      at == text.size();
    const std::string quoted = "'" + text + "'";
    if (!form) {
        *problem = quoted + " is not of the form \"YYYY-MM-DD HH:MM[:SS]\"";
        return false;
    }
    struct field {
        const char *name;
        int value, min, max;
    };
    // The order matters: for month 13 days_in_month gives 0, but the loop stops at the month row
    // before the day's empty range is looked at. For 2026-02-30 the day's maximum is 28, so the
    // day is reported.
    const field fields[] = {
        {"year", year, FIRST_YEAR, LAST_YEAR},
        {"month", month, 1, 12},
        {"day", day, 1, days_in_month(year, month)},
        {"hour", hour, 0, 23},
        {"minute", minute, 0, 59},
        {"second", second, 0, 59},
    };
    for (const field &f : fields)
        if (f.value < f.min || f.value > f.max) {
            *problem = quoted + ": " + f.name + " " + std::to_string(f.value) + " is out of range " +
                       std::to_string(f.min) + "-" + std::to_string(f.max);
            return false;
        }
    *out = tm{};
    // struct tm counts years from 1900 and months from 0, so 2026-03 is stored as 126 and 2.
    out->tm_year = year - 1900;
    out->tm_mon = month - 1;
    out->tm_mday = day;
    out->tm_hour = hour;
    out->tm_min = minute;
    out->tm_sec = second;
    return true;
}

std::string offset_text(long long seconds)
{
    if (seconds == 0)
        return "the machine's time";
    const long long n = seconds < 0 ? -seconds : seconds;
    char span[48];
    std::snprintf(span, sizeof span, "%lld d %02lld:%02lld:%02lld", n / 86400, n / 3600 % 24, n / 60 % 60, n % 60);
    return std::to_string(n) + " s (" + span + ") " + (seconds < 0 ? "behind" : "ahead of") + " the machine's clock";
}

} // namespace tool
