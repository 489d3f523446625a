/*
 * Writes a call's records and its result, either as text or as JSON. Text goes to stdout field by
 * field, while JSON is gathered in line_ and printed whole by result, which therefore comes last.
 * Between begin_record and end_record, key places the commas, guided by any_field_; any_record_
 * tells begin_record and result whether a record came before.
 */
#include "output.h"

#include <cstdio>

#include "text_escape.h"

namespace tool {

void output_sink::begin_record()
{
    if (json_) {
        // Only the first record opens the outer object and its array; result closes both.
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
        line_ += "\"" + json_string(value) + "\"";
    else
        std::printf("%-18s %s\n", name, plain_text(value).c_str());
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

void output_sink::confirm(const std::string &line)
{
    if (!json_)
        std::printf("%s\n", line.c_str());
}

void output_sink::result(int value)
{
    const std::string meaning = tool::result_meaning_text(value, results_);
    if (json_) {
        // With no record nothing has been opened yet, so the outer brace comes from here:
        // {"result":0}.
        line_ += any_record_ ? "]," : "{";
        line_ += "\"result\":" + std::to_string(value);
        if (!meaning.empty())
            line_ += ",\"error\":\"" + json_string(meaning) + "\"";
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

} // namespace tool
