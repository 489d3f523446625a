// Builds one JSON value as text, for the tools' --json forms: objects and
// arrays nest, keys and texts are escaped (text_escape.h), numbers stay
// numbers. Inside an object every value takes a key; inside an array none.
//
//   tool::json_writer j;
//   j.open().number("pid", 42).text("socket", "/tmp/.orvane.ipc").close();
//   j.str()   // {"pid":42,"socket":"/tmp/.orvane.ipc"}
#pragma once

#include <string>
#include <vector>

namespace tool {

class json_writer {
public:
    json_writer &open(const char *key = nullptr);       // {
    json_writer &close();                               // }
    json_writer &open_array(const char *key = nullptr); // [
    json_writer &close_array();                         // ]
    json_writer &text(const char *key, const std::string &value);
    json_writer &number(const char *key, long long value);
    json_writer &boolean(const char *key, bool value);
    json_writer &null(const char *key);
    // Array elements, without keys.
    json_writer &text(const std::string &value) { return text(nullptr, value); }
    json_writer &number(long long value) { return number(nullptr, value); }
    const std::string &str() const { return out_; }

private:
    // A value of the open level, written as `raw` text after its key.
    json_writer &put(const char *key, const std::string &raw);
    json_writer &begin(const char *key, char bracket);
    json_writer &end(char bracket);
    std::string out_;
    std::vector<bool> first_; // per open level: no element written yet
};

} // namespace tool
