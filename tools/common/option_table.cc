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

std::string value_text(const option_spec &o)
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
        const option_spec *spec = nullptr;
        for (const option_spec *o = table_; o->name; ++o)
            if (args[i] == o->name)
                spec = o;
        if (!spec) {
            // A value is never echoed: it may be a key typed in the wrong place.
            bool takes_key = false;
            for (const option_spec *o = table_; o->name; ++o)
                takes_key = takes_key || std::strcmp(o->name, "--key-stdin") == 0;
            const std::string what = args[i].rfind("--", 0) == 0 ? "unknown option '" + args[i] + "'" : "unexpected word";
            *problem = what + (takes_key ? " (its value is not shown; a key goes to --key-stdin or --key-file)"
                                         : " (options: " + option_names(table_) + ")");
            return false;
        }
        if (get(spec->name)) {
            *problem = std::string(spec->name) + " is given twice";
            return false;
        }
        option_given g{spec, "", 0};
        if (spec->kind != option_kind::flag) {
            if (i + 1 >= args.size()) {
                *problem = std::string(spec->name) + " needs a value (" + value_text(*spec) + ")";
                return false;
            }
            g.text = args[++i];
        }
        switch (spec->kind) {
        case option_kind::number:
            if (!parse_in_range(spec->name, g.text, spec->range, &g.number, problem))
                return false;
            break;
        case option_kind::text:
            if (spec->size && g.text.size() >= spec->size) {
                *problem = std::string(spec->name) + ": '" + g.text + "' is longer than " +
                           std::to_string(spec->size - 1) + " characters";
                return false;
            }
            break;
        case option_kind::choice:
            if (!find_name(spec->names, g.text)) {
                *problem = std::string(spec->name) + ": '" + g.text + "' is not one of " + name_list(spec->names);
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
        if (std::strcmp(g.spec->name, name) == 0)
            return &g;
    return nullptr;
}

void option_set::apply(void *record) const
{
    auto *bytes = static_cast<uint8_t *>(record);
    for (const option_given &g : given_) {
        uint8_t *field = bytes + g.spec->offset;
        switch (g.spec->kind) {
        case option_kind::text:
        case option_kind::choice:
            std::memset(field, 0, g.spec->size);
            std::memcpy(field, g.text.data(), g.text.size() < g.spec->size ? g.text.size() : g.spec->size - 1);
            break;
        case option_kind::number:
            if (g.spec->size == 1) {
                *field = static_cast<uint8_t>(g.number);
            } else {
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

std::string option_usage(const option_spec *table, size_t first_column, size_t indent, size_t width)
{
    std::string text;
    size_t column = first_column;
    for (const option_spec *o = table; o->name; ++o) {
        const std::string value = value_text(*o);
        const std::string item = "[" + std::string(o->name) + (value.empty() ? "" : " " + value) + "]";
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

std::string option_names(const option_spec *table)
{
    std::string names;
    for (const option_spec *o = table; o->name; ++o)
        names += (names.empty() ? "" : ", ") + std::string(o->name);
    return names;
}

} // namespace tool
