/*
 * Lets one sequence of calls produce a status report either as text or as JSON, chosen by json_.
 * Text is printed as each call comes, while JSON collects in j_ and is printed by end(). The calls
 * therefore have to nest: begin, then each section with its fields and end_section, then end.
 * Fields carry a raw value for JSON and a readable form for text.
 */
#include "status_report.h"

#include <cstdio>

namespace tool {

void status_report::begin()
{
    if (json_)
        j_.open();
}

void status_report::end()
{
    if (json_) {
        j_.close();
        std::printf("%s\n", j_.str().c_str());
    }
    std::fflush(stdout);
}

void status_report::section(const char *key, const char *title)
{
    if (json_)
        j_.open(key);
    else
        std::printf("%s\n", title);
}

void status_report::end_section()
{
    if (json_)
        j_.close();
}

void status_report::label(const char *key) { std::printf("  %-18s ", key); }

// `shown` is for the text form only, and an empty one means that the value itself is printed.
void status_report::text(const char *key, const std::string &value, const std::string &shown)
{
    if (json_) {
        j_.text(key, value);
        return;
    }
    label(key);
    std::printf("%s\n", (shown.empty() ? value : shown).c_str());
}

void status_report::number(const char *key, long long value, const std::string &shown)
{
    if (json_) {
        j_.number(key, value);
        return;
    }
    label(key);
    std::printf("%s\n", shown.empty() ? std::to_string(value).c_str() : shown.c_str());
}

// There is no fallback here as in text() and number(): an empty `shown` leaves the column blank.
void status_report::boolean(const char *key, bool value, const std::string &shown)
{
    if (json_) {
        j_.boolean(key, value);
        return;
    }
    label(key);
    std::printf("%s\n", shown.c_str());
}

// Continues the field above under its value column; JSON leaves the line out.
void status_report::more(const std::string &line)
{
    if (!json_)
        std::printf("  %-18s %s\n", "", line.c_str());
}

void status_report::unavailable(const std::string &why)
{
    // Set in both forms. In JSON the reason becomes an "error" member of whichever object is open,
    // so this belongs between section and end_section.
    unavailable_ = true;
    if (json_)
        j_.text("error", why);
    else
        std::printf("  (%s)\n", why.c_str());
}

} // namespace tool
