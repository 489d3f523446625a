// Prints the records a call filled, field by field or as JSON, and its
// result code.
//
// Text form:            JSON form (one line):
//   band       2.4G       {"records":[{"band":"2.4G",...}],"result":0}
//   channel    6
//   result 0
#pragma once

#include <cstddef>
#include <string>

namespace cli {

// The text of a fixed field: the bytes up to its first NUL (all `size` bytes
// when it has none).
std::string field_text(const char *field, size_t size);

class Output {
public:
    explicit Output(bool json) : json_(json) {}
    bool json() const { return json_; }

    void begin_record();
    // A fixed text field, as field_text gives it.
    void text(const char *name, const char *field, size_t size);
    void number(const char *name, long long value);
    void end_record();
    // Ends the output with the call's result.
    void result(int value);

private:
    void key(const char *name);
    bool json_;
    bool any_record_ = false;
    bool any_field_ = false;
    std::string line_;
};

} // namespace cli
