#include "json_writer.h"

#include "text_escape.h"

namespace tool {

void json_writer::start(const char *key)
{
    if (!first_.empty()) {
        if (!first_.back())
            out_ += ',';
        first_.back() = false;
    }
    if (key)
        out_ += "\"" + json_string(key) + "\":";
}

json_writer &json_writer::open(const char *key)
{
    start(key);
    out_ += '{';
    first_.push_back(true);
    return *this;
}

json_writer &json_writer::close()
{
    out_ += '}';
    first_.pop_back();
    return *this;
}

json_writer &json_writer::open_array(const char *key)
{
    start(key);
    out_ += '[';
    first_.push_back(true);
    return *this;
}

json_writer &json_writer::close_array()
{
    out_ += ']';
    first_.pop_back();
    return *this;
}

json_writer &json_writer::text(const char *key, const std::string &value)
{
    start(key);
    out_ += "\"" + json_string(value) + "\"";
    return *this;
}

json_writer &json_writer::number(const char *key, long long value)
{
    start(key);
    out_ += std::to_string(value);
    return *this;
}

json_writer &json_writer::boolean(const char *key, bool value)
{
    start(key);
    out_ += value ? "true" : "false";
    return *this;
}

json_writer &json_writer::null(const char *key)
{
    start(key);
    out_ += "null";
    return *this;
}

} // namespace tool
