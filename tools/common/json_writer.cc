/*
 * Builds JSON text by appending to out_, with a stack of flags in first_ that says for each open
 * level whether a comma is due. The value writers and both kinds of opening bracket go through
 * put, so separators and key escaping are decided in one place.
 */
#include "json_writer.h"

#include "text_escape.h"

namespace tool {

json_writer &json_writer::put(const char *key, const std::string &raw)
{
    if (!first_.empty()) {
        if (!first_.back())
            out_ += ',';
        first_.back() = false;
    }
    if (key)
        out_ += "\"" + json_string(key) + "\":";
    out_ += raw;
    return *this;
}

json_writer &json_writer::begin(const char *key, char bracket)
{
    // The bracket is put before the new level is pushed, so it counts as an element of the
    // enclosing level. After the matching end, the next sibling gets its comma.
    put(key, std::string(1, bracket));
    first_.push_back(true);
    return *this;
}

json_writer &json_writer::end(char bracket)
{
    out_ += bracket;
    first_.pop_back();
    return *this;
}

json_writer &json_writer::open(const char *key) { return begin(key, '{'); }

json_writer &json_writer::close() { return end('}'); }

json_writer &json_writer::open_array(const char *key) { return begin(key, '['); }

json_writer &json_writer::close_array() { return end(']'); }

json_writer &json_writer::text(const char *key, const std::string &value)
{
    return put(key, "\"" + json_string(value) + "\"");
}

json_writer &json_writer::number(const char *key, long long value) { return put(key, std::to_string(value)); }

json_writer &json_writer::boolean(const char *key, bool value) { return put(key, value ? "true" : "false"); }

json_writer &json_writer::null(const char *key) { return put(key, "null"); }

} // namespace tool
