// What `tavrin status` writes, in one of two forms from the same calls: the
// text a person reads (a heading per section, "  name   value" lines) or one
// JSON object (a member per section, numbers kept numbers). A section whose
// source does not answer says why, and the command then exits 1.
#pragma once

#include <string>

#include "json_writer.h"

namespace tool {

class status_report {
public:
    explicit status_report(bool json) : json_(json) {}
    bool json() const { return json_; }
    // The JSON being built, for what a section nests (lists, records).
    json_writer &j() { return j_; }

    void begin();                                     // the whole report
    void end();                                       // prints the JSON line
    void section(const char *key, const char *title); // text: the title; JSON: an object under `key`
    void end_section();                               // JSON: closes it
    // A field. `shown` is the text form's value when it says more than the
    // JSON one (empty: the value itself).
    void text(const char *key, const std::string &value, const std::string &shown = "");
    void number(const char *key, long long value, const std::string &shown = "");
    void boolean(const char *key, bool value, const std::string &shown);
    // A line of the text form only, indented as a field's value.
    void more(const std::string &line);
    // A source that did not answer: text "  (why)", JSON "error": why.
    void unavailable(const std::string &why);
    bool any_unavailable() const { return unavailable_; }

private:
    void label(const char *key);
    bool json_;
    bool unavailable_ = false;
    json_writer j_;
};

} // namespace tool
