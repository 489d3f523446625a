/*
 * Checks command-line options against a table ended by a null name, keeps the accepted ones, and
 * copies them into a record treated as raw bytes. parse must run first: it fills the list that get
 * and apply work on, and apply relies on its range and choice checks. The usage and name texts are
 * built from the same table.
 */
#include "option_table.h"

#include <cstdint>
#include <cstring>

namespace tool {

const wifi_name YES_NO[] = {{"yes", 1}, {"no", 0}, {nullptr, 0}};

namespace {

std::string choice_text(const wifi_name *names)
{
    std::string text;
    for (const wifi_name *n = names; n->text; ++n)
        text += (text.empty() ? "" : "|") + std::string(n->text);
    return text;
}

// The first rule that fits wins: a flag shows nothing, an explicit value text beats the names,
// names alone become "yes|no", and the rest show "T".
std::string value_text(const option_row &o)
{
    if (o.kind == option_kind::flag)
        return "";
    if (o.value)
        return o.value;
    return o.names ? choice_text(o.names) : "T";
}

} // namespace

bool option_set::parse(const std::vector<std::string> &args, size_t first, std::string *problem)
{
    for (size_t i = first; i < args.size(); ++i) {
        const option_row *row = nullptr;
        for (const option_row *o = table_; o->name; ++o)
            if (args[i] == o->name)
                row = o;
        if (!row) {
            // A value is never echoed: it may be a key typed in the wrong place.
            bool takes_key = false;
            for (const option_row *o = table_; o->name; ++o)
                takes_key = takes_key || std::strcmp(o->name, "--key-stdin") == 0;
            const std::string what = args[i].rfind("--", 0) == 0 ? "unknown option '" + args[i] + "'" : "unexpected word";
            *problem = what + (takes_key ? " (its value is not shown; a key goes to --key-stdin or --key-file)"
                                         : " (options: " + option_names(table_) + ")");
            return false;
        }
        // given_ holds only options already accepted, so a hit here is a second use; it is refused
        // before its value is read.
        if (get(row->name)) {
            *problem = std::string(row->name) + " is given twice";
            return false;
        }
        option_given g{row, "", 0};
        if (row->kind != option_kind::flag) {
            if (i + 1 >= args.size()) {
                *problem = std::string(row->name) + " needs a value (" + value_text(*row) + ")";
                return false;
            }
            // The next word is the value whatever it looks like: -5 works, and "--channel --aux"
            // takes "--aux" as the channel's text.
            g.text = args[++i];
        }
        switch (row->kind) {
        case option_kind::number:
            if (!parse_in_range(row->name, g.text, row->range, &g.number, problem))
                return false;
            break;
        case option_kind::text:
            // A size of 33 admits 32 characters, since the last byte is kept for the NUL.
            if (row->size && g.text.size() >= row->size) {
                *problem = std::string(row->name) + ": '" + g.text + "' is longer than " +
                           std::to_string(row->size - 1) + " characters";
                return false;
            }
            break;
        case option_kind::choice:
            if (!find_name(row->names, g.text)) {
                *problem = std::string(row->name) + ": '" + g.text + "' is not one of " + name_list(row->names);
                return false;
            }
            break;
        case option_kind::custom:
        case option_kind::flag:
            break;
        }
        given_.push_back(g);
    }
    return true;
}

const option_given *option_set::get(const char *name) const
{
    for (const option_given &g : given_)
        if (std::strcmp(g.row->name, name) == 0)
            return &g;
    return nullptr;
}

void option_set::apply(void *record) const
{
    auto *bytes = static_cast<uint8_t *>(record);
    for (const option_given &g : given_) {
        uint8_t *field = bytes + g.row->offset;
        switch (g.row->kind) {
        case option_kind::text:
        case option_kind::choice:
            // Clearing the whole field first supplies the NUL and leaves no tail of a longer
            // earlier text. Choices have no length check in parse, so the copy is cut to size - 1
            // here.
            std::memset(field, 0, g.row->size);
            std::memcpy(field, g.text.data(), g.text.size() < g.row->size ? g.text.size() : g.row->size - 1);
            break;
        case option_kind::number:
            if (g.row->size == 1) {
                *field = static_cast<uint8_t>(g.number);
            } else {
                // -1 and 4294967295 both become the bytes of 0xffffffff, so one field can take
                // signed or unsigned input. memcpy works at an unaligned offset too.
                const uint32_t word = static_cast<uint32_t>(g.number);
                std::memcpy(field, &word, sizeof word);
            }
            break;
        case option_kind::custom:
        case option_kind::flag:
            break;
        }
    }
}

option_set::~option_set()
{
    for (option_given &g : given_)
        std::fill(g.text.begin(), g.text.end(), '\0');
}

std::string option_usage(const option_row *table, size_t first_column, size_t indent, size_t width)
{
    std::string text;
    size_t column = first_column;
    for (const option_row *o = table; o->name; ++o) {
        const std::string value = value_text(*o);
        const std::string item = "[" + std::string(o->name) + (value.empty() ? "" : " " + value) + "]";
        // The 1 is the separating space. With width 20, indent 4 and first column 10, "[--aux T]"
        // ends at exactly 20 and stays; a following "[--on]" would reach 27 and moves to a new
        // line. When the line holds nothing past the indent, even a too wide item stays on it.
        if (column + 1 + item.size() > width && column > indent) {
            text += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (!text.empty() || column > 0) {
            text += " ";
            ++column;
        }
        text += item;
        column += item.size();
    }
    return text;
}

std::string option_names(const option_row *table)
{
    std::string names;
    for (const option_row *o = table; o->name; ++o)
        names += (names.empty() ? "" : ", ") + std::string(o->name);
    return names;
}

} // namespace tool
