#include "param_format.h"

#include <string.h>

#include "param_codec.h"
#include "param_tree.h"

namespace core {
namespace param {
namespace {

constexpr unsigned MAX_DEPTH = 16;

// A section's path in the file, "parent/child/name": each level appends
// its name and takes it off again.
struct section_path {
    char text[(MAX_DEPTH + 2) * TXT_NAME_MAX];
    size_t length;
};

bool format_element(const section_desc &s, const section_path &path, uint32_t index, text_out *out)
{
    const uint8_t *record = element(s, index);
    if (!record || !keys_whole(s.head.keys)) {
        set_error("the registered section [%s] is broken", path.text);
        return false;
    }
    out->add('[');
    out->add(path.text, path.length);
    if (s.head.count > 1)
        out->add_format(" %u", index);
    out->add("]\n");
    bool inside = true;
    walk_keys(s.head.keys, [&](const key_desc *k) {
        if (!fits_element(s.head, k->offset, k->width)) {
            set_error("key %s lies outside its element in [%s]", k->name, path.text);
            inside = false;
            return false;
        }
        out->add(k->name);
        out->add('=');
        encode(*k, record + k->offset, out);
        out->add('\n');
        return true;
    });
    out->add('\n');
    return inside;
}

bool format_list(const txt_list &list, section_path *path, unsigned depth, text_out *out)
{
    if (depth > MAX_DEPTH || !sections_whole(list)) {
        set_error("the registered sections are broken");
        return false;
    }
    const size_t prefix = path->length;
    bool ok = true;
    walk_sections(list, [&](const section_desc *s) {
        const size_t name = strnlen(s->head.name, TXT_NAME_MAX);
        memcpy(path->text + prefix, s->head.name, name);
        path->length = prefix + name;
        path->text[path->length] = '\0';
        if (s->head.count == 0) {
            out->add('[');
            out->add(path->text, path->length);
            out->add("]\n\n");
        }
        for (uint32_t i = 0; ok && i < s->head.count; ++i)
            ok = format_element(*s, *path, i, out);
        if (ok) {
            path->text[path->length++] = '/';
            path->text[path->length] = '\0';
            ok = format_list(s->head.subheads, path, depth + 1, out);
        }
        path->length = prefix;
        path->text[prefix] = '\0';
        return ok;
    });
    return ok;
}

} // namespace

bool format_tree(const txt_list &root, text_out *out)
{
    out->add("# One [section] block per element, one key=value line per setting.\n\n");
    section_path path;
    path.length = 0;
    path.text[0] = '\0';
    return format_list(root, &path, 0, out);
}

} // namespace param
} // namespace core
