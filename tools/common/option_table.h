// A command's options as one table: each option's name, the kind of value
// it takes, the record field it fills and the values it may have. The usage
// line and every range message come from the table, so an option is
// described once:
//
//   const tool::option_row OPTIONS[] = {
//       {"--channel", tool::option_kind::number, "N", FIELD(rec, channel), {0, 255}},
//       {"--enable", tool::option_kind::choice, nullptr, FIELD(rec, enable_text), {}, tool::YES_NO},
//       {nullptr}};
//
// A `custom` option (a key, an address list) has no field: the command reads
// its value from the parsed set itself.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "number.h"
#include "wifi_names.h"

namespace tool {

enum class option_kind {
    text,   // a text written with its NUL into the field (at most size - 1 bytes)
    number, // a number within `range`, stored in a field of 1 or 4 bytes
    choice, // one of `names`, written as text into the field
    custom, // a value the command handles; no field
    flag,   // takes no value; no field
};

struct option_row {
    const char *name; // "--channel"; null ends a table
    option_kind kind = option_kind::custom;
    const char *value = nullptr; // the value as the usage writes it ("N"); a choice lists its names
    size_t offset = 0;           // the field within the record
    size_t size = 0;
    int_range range = {0, 0};
    const wifi_name *names = nullptr;
};
// The offset and size of a record's field, as an option_row takes them.
#define TOOL_FIELD(record, field) offsetof(record, field), sizeof(static_cast<record *>(nullptr)->field)

// "yes" and "no" as a choice.
extern const wifi_name YES_NO[];

struct option_given {
    const option_row *row;
    std::string text;
    long long number = 0;
};

// The options given on a command line, checked against their table.
class option_set {
public:
    explicit option_set(const option_row *table) : table_(table) {}
    // Parses args[first...]; false with *problem saying what is wrong (an
    // unknown option is named without its value, which may be a secret
    // typed in the wrong place). An option given twice is refused.
    bool parse(const std::vector<std::string> &args, size_t first, std::string *problem);
    const option_given *get(const char *name) const;
    bool has(const char *name) const { return get(name) != nullptr; }
    // Writes every text, number and choice option into `record`.
    void apply(void *record) const;
    const std::vector<option_given> &given() const { return given_; }
    // Wipes the values (a key file's name is no secret, but a value typed
    // in the wrong place may be).
    ~option_set();

private:
    const option_row *table_;
    std::vector<option_given> given_;
};

// "[--channel N] [--enable yes|no] ..." from a table, wrapped before
// `width` columns, continuation lines indented by `indent` spaces.
std::string option_usage(const option_row *table, size_t first_column, size_t indent, size_t width = 100);
// "--channel, --bandwidth, --aux": the options' names.
std::string option_names(const option_row *table);

} // namespace tool
