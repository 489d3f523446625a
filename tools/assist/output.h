// Prints the records a call filled, field by field or as JSON, and its
// result code.
//
// Text form:            JSON form (one line):
//   band       2.4G       {"records":[{"band":"2.4G",...}],"result":0}
//   channel    6
//   result 0
//
// A failed call prints no record, only its result with what it means:
//   result -2: the daemon did not answer: no server at /tmp/.orvane.ipc
#pragma once

#include <cstddef>
#include <string>

#include "registry.h"
#include "text_escape.h"

namespace tool {

class output_sink {
public:
    // `results`: the called function's result table, for a failure's meaning.
    explicit output_sink(bool json, const tool::result_meaning *results = nullptr)
        : json_(json), results_(results)
    {
    }
    bool json() const { return json_; }
    // The table of another call, for a result of a command that makes more
    // than one call.
    void use_results(const tool::result_meaning *results) { results_ = results; }

    void begin_record();
    // A fixed text field, as field_text gives it.
    void text(const char *name, const char *field, size_t size);
    void number(const char *name, long long value);
    void end_record();
    // What a setter changed, in one line before its result (text form only:
    // the JSON form is the result alone). Printed only after a success.
    void confirm(const std::string &line);
    // Ends the output with the call's result: "result 0", "result -2: what
    // it means" (JSON: "result" and, on failure, "error").
    void result(int value);

private:
    void key(const char *name);
    bool json_;
    const tool::result_meaning *results_;
    bool any_record_ = false;
    bool any_field_ = false;
    std::string line_;
};

} // namespace tool
