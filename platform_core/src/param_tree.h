// The parameter-file service's registry: fixed pools of sections and keys
// that txt_head_add, txt_add and igd_time_union_param_init fill, and the
// walks over them that reading and writing share.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "tavrin_param.h"

namespace core {
namespace param {

constexpr uint32_t MAX_SECTIONS = 256;
constexpr uint32_t MAX_KEYS = 2048;

// How a key's bytes look in memory and in the file.
enum class key_kind : uint8_t {
    Text,          // NUL-terminated text in `width` bytes
    Ipv4,          // 4 bytes, network order
    Int,           // signed 32-bit, native order
    WindowEnabled, // time_union byte 0, bit 0
    WindowDays,    // time_union byte 1, weekday mask
    WindowStart,   // time_union bytes 2-3, hour and minute
    WindowEnd,     // time_union bytes 4-5, hour and minute
};

struct key_desc {
    bool used;
    char name[TXT_NAME_MAX];
    key_kind kind;
    uint32_t width;  // bytes it covers
    uint32_t offset; // inside one element
    uint32_t next;   // handle of the next key of its list, 0 = last
    const txt_list *owner;
};

struct section_desc {
    bool used;
    txt_head head;
    uint8_t *base;
    const txt_list *owner; // the list it was added to
};

// A live section or key by handle; null for 0, a stale or an unknown handle.
section_desc *section(uint32_t handle);
key_desc *key(uint32_t handle);

// Calls visit(entry) for the entries of a list in order, up to where the
// list breaks (a dead handle, a chain longer or shorter than its count);
// visit returns false to stop early. False when the walk met a break.
template <typename Visit>
bool walk_sections(const txt_list &list, Visit visit)
{
    uint32_t handle = list.first;
    for (uint32_t i = 0; i < list.count; ++i) {
        section_desc *s = section(handle);
        if (!s || s->head.handle != handle)
            return false;
        if (!visit(s))
            return true;
        handle = s->head.next;
    }
    return handle == 0;
}

template <typename Visit>
bool walk_keys(const txt_list &list, Visit visit)
{
    uint32_t handle = list.first;
    for (uint32_t i = 0; i < list.count; ++i) {
        key_desc *k = key(handle);
        if (!k)
            return false;
        if (!visit(k))
            return true;
        handle = k->next;
    }
    return handle == 0;
}

// Whether a list is whole.
bool sections_whole(const txt_list &list);
bool keys_whole(const txt_list &list);

// The section whose txt_head holds `list` as its key list, or null.
section_desc *section_owning_keys(const txt_list *list);

// Names of sections and keys: 1 to TXT_NAME_MAX - 1 bytes of letters,
// digits, '_', '-' and '.', so that they stand in the file unquoted.
bool valid_name(const char *name, size_t length);

// Whether the name field of a section or key (TXT_NAME_MAX bytes) holds
// exactly these `length` bytes.
bool name_is(const char *field, const char *text, size_t length);

// Whether `width` bytes at `offset` lie inside one element of `head`.
bool fits_element(const txt_head &head, uint32_t offset, uint32_t width);

// Address of element `index` of a section; null when the section has no
// record or no such element.
uint8_t *element(const section_desc &s, uint32_t index);

// Why the latest read or write failed (empty after success): printf-style,
// cut at the buffer's end.
void set_error(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The same for a line of the file: "line N: " and the reason.
void set_line_error(size_t line, const char *format, ...) __attribute__((format(printf, 2, 3)));
void clear_error();
const char *last_error();

} // namespace param
} // namespace core
