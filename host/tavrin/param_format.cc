/*
 * Turns a tree of registered sections into parameter-file text, appended piece by piece to one
 * string. format_tree writes the heading line and starts format_list, which walks the siblings,
 * hands each element to format_element and then recurses into the subsections. The first broken
 * list or misplaced key stops the whole walk, and the text appended until then stays in *out.
 */
#include "param_format.h"

#include "param_codec.h"
#include "param_tree.h"

namespace tavrin_impl {
namespace param {
namespace {

// Stops a subsection list that leads back to itself. Sections at depth 0 to 15 pass; one at depth
// 16 leads to a call with depth 17, which fails even when the list there is empty.
constexpr unsigned MAX_DEPTH = 16;

bool format_element(const section_desc &s, const std::string &header, uint32_t index, std::string *out,
                    std::string *why)
{
    std::vector<key_desc *> keys;
    const uint8_t *record = element(s, index);
    if (!record || !keys_of(s.head.keys, &keys)) {
        *why = "the registered section [" + header + "] is broken";
        return false;
    }
    *out += "[" + header + (s.head.count > 1 ? " " + std::to_string(index) : "") + "]\n";
    for (const key_desc *k : keys) {
        if (!fits_element(s.head, k->offset, k->width)) {
            *why = "key " + std::string(k->name) + " lies outside its element in [" + header + "]";
            return false;
        }
        *out += std::string(k->name) + "=" + encode(*k, record + k->offset) + "\n";
    }
    *out += "\n";
    return true;
}

bool format_list(const txt_list &list, const std::string &prefix, unsigned depth, std::string *out,
                 std::string *why)
{
    std::vector<section_desc *> sections;
    if (depth > MAX_DEPTH || !sections_of(list, &sections)) {
        *why = "the registered sections are broken";
        return false;
    }
    for (const section_desc *s : sections) {
        const std::string path = prefix + s->head.name;
        if (s->head.count == 0)
            *out += "[" + path + "]\n\n";
        for (uint32_t i = 0; i < s->head.count; ++i)
            if (!format_element(*s, path, i, out, why))
                return false;
        if (!format_list(s->head.subheads, path + "/", depth + 1, out, why))
            return false;
    }
    return true;
}

} // namespace

bool format_tree(const txt_list &root, std::string *out, std::string *why)
{
    *out += "# One [section] block per element, one key=value line per setting.\n\n";
    return format_list(root, "", 0, out, why);
}

} // namespace param
} // namespace tavrin_impl
