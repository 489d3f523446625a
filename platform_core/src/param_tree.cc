// Registration of sections and keys into fixed pools.
//
// A list that is emptied and filled again (the daemon rebuilds its root list
// on every schema request) releases what was added to it before, with the
// children and keys of those sections, so repeated rebuilding never fills
// the pools.
#include "param_tree.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "tavrin_core.h"

namespace core {
namespace param {
namespace {

// Keeps sections and keys in two static arrays and chains them into lists by handle, which is the
// slot index plus one, so that 0 can mean none. Every slot records the address of the list that
// owns it, and that is how the old entries of an emptied list are found again. A section must be
// registered before its keys: a key list embedded in a section is recognised by its address, and
// new keys are then checked against that section's element size. Adding validates the name and the
// list before a slot is taken.
section_desc g_sections[MAX_SECTIONS];
key_desc g_keys[MAX_KEYS];
// Room for a path and a reason.
char g_error[4352];
// Slots at or past a pool's mark were never taken, so scans stop there: a
// registration of a few dozen keys touches a few pages of the pools, not
// all 2048 keys' worth at each key.
uint32_t g_sections_high;
// Releasing a slot does not lower the mark. The freed slot becomes a hole below it, which
// free_slots counts and take_slot fills first.
uint32_t g_keys_high;

constexpr uint32_t WINDOW_KEYS = 4;

// Matches on the recorded owner rather than following the chain, because the caller may already
// have zeroed the list's first handle.
void release_keys_of(const txt_list *list)
{
    for (uint32_t i = 0; i < g_keys_high; ++i)
        if (g_keys[i].used && g_keys[i].owner == list)
            g_keys[i] = key_desc{};
}

// Goes depth first: the section's keys and subsections are owned by lists inside its own slot, so
// they are released with it. Left behind, they would seem to belong to whichever section takes
// that slot next.
void release_sections_of(const txt_list *list)
{
    for (uint32_t i = 0; i < g_sections_high; ++i) {
        section_desc &s = g_sections[i];
        if (!s.used || s.owner != list)
            continue;
        release_keys_of(&s.head.keys);
        release_sections_of(&s.head.subheads);
        s = section_desc{};
    }
}

// Untouched slots past the mark plus the holes below it. With 2048 slots, a mark of 5 and one
// hole, that is 2043 + 1 = 2044.
template <typename T, uint32_t N>
uint32_t free_slots(const T (&pool)[N], uint32_t high)
{
    uint32_t n = N - high;
    for (uint32_t i = 0; i < high; ++i)
        n += pool[i].used ? 0 : 1;
    return n;
}

// Takes the lowest free slot and returns its index plus one, or 0 when the pool is full. The slot
// is reset first, so no link or owner from earlier use survives.
template <typename T, uint32_t N>
uint32_t take_slot(T (&pool)[N], uint32_t &high)
{
    for (uint32_t i = 0; i < N; ++i)
        if (!pool[i].used) {
            pool[i] = T{};
            pool[i].used = true;
            if (i + 1 > high)
                high = i + 1;
            return i + 1;
        }
    return 0;
}

// Whether a key of `list` (as far as it is whole) has this name.
bool key_named(const txt_list &list, const char *name)
{
    bool found = false;
    const size_t length = strlen(name);
    walk_keys(list, [&](const key_desc *k) {
        found = name_is(k->name, name, length);
        return !found;
    });
    return found;
}

// Appends key `handle` to `list`; the list was checked to be whole.
void append_key(txt_list *list, uint32_t handle)
{
    // Stays null for an empty list, in which case the new handle becomes the list's head instead
    // of the last key's successor.
    key_desc *last = nullptr;
    walk_keys(*list, [&](key_desc *k) {
        last = k;
        return true;
    });
    if (!last)
        list->first = handle;
    else
        last->next = handle;
    ++list->count;
}

// Checks what every new key of `list` needs; 0 or the failing step.
int prepare_keys(txt_list *list, uint32_t offset, uint32_t width, uint32_t needed)
{
    if (!keys_whole(*list))
        return 1;
    // Only a list embedded in a registered section has an element size to check against; for other
    // lists the offset is accepted as given.
    if (const section_desc *s = section_owning_keys(list))
        if (!fits_element(s->head, offset, width))
            return 2;
    // Must come before the free slots are counted, so that a list being refilled can reuse the
    // slots it held before.
    if (list->count == 0 && list->first == 0)
        release_keys_of(list);
    if (free_slots(g_keys, g_keys_high) < needed)
        return 3;
    return 0;
}

// Call only after prepare_keys has returned 0 for enough slots: the handle is used as an index
// without a check for 0.
uint32_t add_key(txt_list *list, const char *name, key_kind kind, uint32_t width, uint32_t offset)
{
    const uint32_t handle = take_slot(g_keys, g_keys_high);
    key_desc &k = g_keys[handle - 1];
    snprintf(k.name, sizeof k.name, "%s", name);
    k.kind = kind;
    k.width = width;
    k.offset = offset;
    k.owner = list;
    append_key(list, handle);
    return handle;
}

} // namespace

section_desc *section(uint32_t handle)
{
    if (handle == 0 || handle > MAX_SECTIONS || !g_sections[handle - 1].used)
        return nullptr;
    return &g_sections[handle - 1];
}

key_desc *key(uint32_t handle)
{
    if (handle == 0 || handle > MAX_KEYS || !g_keys[handle - 1].used)
        return nullptr;
    return &g_keys[handle - 1];
}

// The visitor accepts every entry, so the result is purely the walk's own verdict on the chain.
bool sections_whole(const txt_list &list)
{
    return walk_sections(list, [](const section_desc *) { return true; });
}

bool keys_whole(const txt_list &list)
{
    return walk_keys(list, [](const key_desc *) { return true; });
}

section_desc *section_owning_keys(const txt_list *list)
{
    for (uint32_t i = 0; i < g_sections_high; ++i)
        if (g_sections[i].used && &g_sections[i].head.keys == list)
            return &g_sections[i];
    return nullptr;
}

// The length limit leaves room for the terminator, so a name that passes is stored uncut.
bool valid_name(const char *name, size_t length)
{
    if (length == 0 || length >= TXT_NAME_MAX)
        return false;
    for (size_t i = 0; i < length; ++i) {
        const char c = name[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

// `text` need not be terminated. The check for a terminator at `length` stops "end" from matching
// a field that holds "endpoint".
bool name_is(const char *field, const char *text, size_t length)
{
    return length < TXT_NAME_MAX && memcmp(field, text, length) == 0 && field[length] == '\0';
}

bool fits_element(const txt_head &head, uint32_t offset, uint32_t width)
{
    // Added in 64 bits: offset 4294967295 with width 4 gives 4294967299 and is refused, where a
    // 32-bit sum would wrap to 3 and pass.
    return static_cast<uint64_t>(offset) + width <= head.size;
}

uint8_t *element(const section_desc &s, uint32_t index)
{
    if (!s.base || index >= s.head.count)
        return nullptr;
    // The index is widened before the multiplication, so the product is computed as size_t.
    return s.base + s.head.data_offset + static_cast<size_t>(index) * s.head.size;
}

void set_error(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(g_error, sizeof g_error, format, args);
    va_end(args);
}

void set_line_error(size_t line, const char *format, ...)
{
    const int n = snprintf(g_error, sizeof g_error, "line %zu: ", line);
    va_list args;
    va_start(args, format);
    if (n > 0 && static_cast<size_t>(n) < sizeof g_error)
        vsnprintf(g_error + n, sizeof g_error - static_cast<size_t>(n), format, args);
    va_end(args);
}

void clear_error() { g_error[0] = '\0'; }

// Points at the shared buffer, so the text changes with the next error that is set or cleared.
const char *last_error() { return g_error; }

} // namespace param
} // namespace core

using namespace core::param;

extern "C" struct txt_head *core_txt_head_add(struct txt_list *parent, void *base, const char *name,
                                              uint32_t count, uint32_t size)
{
    if (!parent || !name || !valid_name(name, strlen(name)) || (count > 0 && !base))
        return nullptr;
    // The whole array must span less than 4 GiB: 65536 elements of 65536 bytes give 4294967296,
    // one too many.
    if (static_cast<uint64_t>(count) * size > UINT32_MAX)
        return nullptr;
    const size_t length = strlen(name);
    section_desc *last = nullptr;
    bool taken = false;
    if (!walk_sections(*parent, [&](section_desc *s) {
            taken = taken || name_is(s->head.name, name, length);
            last = s;
            return true;
        }))
        return nullptr;
    if (taken)
        return nullptr; // the file could not tell the two apart
    // An empty list is being filled afresh, so its earlier sections go before a slot is taken and
    // can be reused at once.
    if (!last)
        release_sections_of(parent);
    const uint32_t handle = take_slot(g_sections, g_sections_high);
    if (handle == 0)
        return nullptr;
    section_desc &s = g_sections[handle - 1];
    snprintf(s.head.name, sizeof s.head.name, "%s", name);
    s.head.handle = handle;
    s.head.count = count;
    s.head.size = size;
    s.base = static_cast<uint8_t *>(base);
    s.owner = parent;
    if (!last)
        parent->first = handle;
    else
        last->head.next = handle;
    ++parent->count;
    return &s.head;
}

extern "C" int core_txt_add(struct txt_list *keys, const char *name, uint32_t width, uint32_t type,
                            uint32_t offset)
{
    if (!keys || !name)
        return -1;
    key_kind kind;
    switch (type) {
    case TXT_TYPE_TEXT: kind = key_kind::Text; break;
    case TXT_TYPE_IPV4: kind = key_kind::Ipv4; break;
    case TXT_TYPE_INT: kind = key_kind::Int; break;
    default: return -2;
    }
    // Text may have any width but zero; addresses and integers are exactly 4 bytes.
    if (kind == key_kind::Text ? width == 0 : width != 4)
        return -3;
    if (!valid_name(name, strlen(name)) || key_named(*keys, name))
        return -4;
    switch (prepare_keys(keys, offset, width, 1)) {
    case 0: break;
    case 1: return -5;
    case 2: return -6;
    default: return -7;
    }
    add_key(keys, name, kind, width, offset);
    return 0;
}

extern "C" int core_igd_time_union_param_init(struct txt_list *keys, struct time_union *entry, uint32_t offset)
{
    if (!keys || !entry)
        return -1;
    // The first window of a list is "window.*", further ones "window2.*"...
    if (offset > UINT32_MAX - sizeof(struct time_union))
        return -2;
    // Tries prefixes until one has no "enabled" key. If "window.enabled" and "window2.enabled"
    // exist, the loop moves on to "window3" and stops there.
    char prefix[16] = "window";
    for (unsigned n = 2; n <= MAX_KEYS; ++n) {
        char probe[TXT_NAME_MAX];
        snprintf(probe, sizeof probe, "%s.enabled", prefix);
        if (!key_named(*keys, probe))
            break;
        snprintf(prefix, sizeof prefix, "window%u", n);
    }
    // Asks for all four slots at once, so the adds below cannot run out halfway.
    switch (prepare_keys(keys, offset, sizeof(struct time_union), WINDOW_KEYS)) {
    case 0: break;
    case 1: return -3;
    case 2: return -4;
    default: return -5;
    }
    // Positions are relative to the window's own offset: for a window at offset 8, "start" lies at
    // 10 and "end" at 12, each 2 bytes wide.
    const struct {
        const char *suffix;
        key_kind kind;
        uint32_t at;
        uint32_t width;
    } parts[WINDOW_KEYS] = {
        {"enabled", key_kind::WindowEnabled, 0, 1},
        {"days", key_kind::WindowDays, 1, 1},
        {"start", key_kind::WindowStart, 2, 2},
        {"end", key_kind::WindowEnd, 4, 2},
    };
    // All four names are checked before any is added, so a clash never leaves part of a window
    // registered.
    for (const auto &p : parts) {
        char name[TXT_NAME_MAX];
        snprintf(name, sizeof name, "%s.%s", prefix, p.suffix);
        if (key_named(*keys, name))
            return -6; // a plain key already took this name
    }
    for (const auto &p : parts) {
        char name[TXT_NAME_MAX];
        snprintf(name, sizeof name, "%s.%s", prefix, p.suffix);
        add_key(keys, name, p.kind, p.width, offset + p.at);
    }
    return 0;
}

extern "C" const char *core_param_last_error(void) { return last_error(); }
