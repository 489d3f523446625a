// Registration of sections and keys into fixed pools.
//
// A list that is emptied and filled again (the daemon rebuilds its root list
// on every schema request) releases what was added to it before, with the
// children and keys of those sections, so repeated rebuilding never fills
// the pools.
#include <cstdio>
#include <cstring>

#include "fake_hooks.h"
#include "param_tree.h"
#include "tavrin_host.h"

namespace tavrin_impl {
namespace param {
namespace {

// A handle is an index into one of these arrays plus one. The arrays never move, so a list's
// address can serve as the owner mark of its entries, and txt_head_add can hand out a pointer into
// a slot; after a release that slot may be taken by another section.
section_desc g_sections[MAX_SECTIONS];
key_desc g_keys[MAX_KEYS];
std::string g_error;

constexpr uint32_t WINDOW_KEYS = 4;

// Goes by owner and not by the chain: a list that its holder has emptied no longer leads to its
// keys.
void release_keys_of(const txt_list *list)
{
    for (key_desc &k : g_keys)
        if (k.used && k.owner == list)
            k = key_desc{};
}

// Recurses through the whole subtree. Otherwise the keys and subsections of a released section
// would stay marked as used with no list leading to them, and the pools would fill up.
void release_sections_of(const txt_list *list)
{
    for (section_desc &s : g_sections) {
        if (!s.used || s.owner != list)
            continue;
        release_keys_of(&s.head.keys);
        release_sections_of(&s.head.subheads);
        s = section_desc{};
    }
}

template <typename T, uint32_t N>
uint32_t free_slots(const T (&pool)[N])
{
    uint32_t n = 0;
    for (const T &entry : pool)
        n += entry.used ? 0 : 1;
    return n;
}

// Resets the slot before marking it used, so nothing of an earlier entry shows through. Returns
// the handle, which is the index plus one; 0 means the pool is full.
template <typename T, uint32_t N>
uint32_t take_slot(T (&pool)[N])
{
    for (uint32_t i = 0; i < N; ++i)
        if (!pool[i].used) {
            pool[i] = T{};
            pool[i].used = true;
            return i + 1;
        }
    return 0;
}

// On a broken chain only the part before the break is searched; prepare_keys refuses such a list
// afterwards.
bool key_named(const txt_list &list, const char *name)
{
    std::vector<key_desc *> keys;
    keys_of(list, &keys);
    for (const key_desc *k : keys)
        if (std::strcmp(k->name, name) == 0)
            return true;
    return false;
}

// Appends key `handle` to `list`; the list was checked to be whole.
void append_key(txt_list *list, uint32_t handle)
{
    std::vector<key_desc *> keys;
    keys_of(*list, &keys);
    if (keys.empty())
        list->first = handle;
    else
        keys.back()->next = handle;
    ++list->count;
}

// Checks what every new key of `list` needs; 0 or the failing step.
int prepare_keys(txt_list *list, uint32_t offset, uint32_t width, uint32_t needed)
{
    std::vector<key_desc *> keys;
    if (!keys_of(*list, &keys))
        return 1;
    // A list outside any registered section has no element size to compare with, so the place of
    // its keys is not tested here.
    if (const section_desc *s = section_owning_keys(list))
        if (!fits_element(s->head, offset, width))
            return 2;
    // Must come before the free slots are counted: the old keys of an emptied list hold theirs
    // until now, and a rebuild with a full pool would be refused.
    if (list->count == 0 && list->first == 0)
        release_keys_of(list);
    if (free_slots(g_keys) < needed)
        return 3;
    return 0;
}

// Uses the handle unchecked. Callers first have prepare_keys confirm enough free slots, because
// handle 0 would index far outside the pool.
uint32_t add_key(txt_list *list, const char *name, key_kind kind, uint32_t width, uint32_t offset)
{
    const uint32_t handle = take_slot(g_keys);
    key_desc &k = g_keys[handle - 1];
    std::snprintf(k.name, sizeof k.name, "%s", name);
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

// The walk is bounded by count, so a chain that loops ends too. It must arrive at handle 0 exactly
// then: with count 2 and the chain 1, 2, 1 the last handle is 1 and the list is reported as
// broken.
bool sections_of(const txt_list &list, std::vector<section_desc *> *out)
{
    out->clear();
    uint32_t handle = list.first;
    for (uint32_t i = 0; i < list.count; ++i) {
        section_desc *s = section(handle);
        if (!s || s->head.handle != handle)
            return false;
        out->push_back(s);
        handle = s->head.next;
    }
    return handle == 0;
}

bool keys_of(const txt_list &list, std::vector<key_desc *> *out)
{
    out->clear();
    uint32_t handle = list.first;
    for (uint32_t i = 0; i < list.count; ++i) {
        key_desc *k = key(handle);
        if (!k)
            return false;
        out->push_back(k);
        handle = k->next;
    }
    return handle == 0;
}

section_desc *section_owning_keys(const txt_list *list)
{
    for (section_desc &s : g_sections)
        if (s.used && &s.head.keys == list)
            return &s;
    return nullptr;
}

// The file's syntax depends on what this set leaves out: '/' separates path parts, a space
// precedes the element number, '=' ends a key, and '[' and '#' mark other kinds of line.
bool valid_name(const char *name)
{
    const size_t length = std::strlen(name);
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

bool fits_element(const txt_head &head, uint32_t offset, uint32_t width)
{
    // Added in 64 bits: offset 4294967295 with width 4 gives 4294967299 and is refused, where a
    // 32-bit sum would wrap to 3.
    return static_cast<uint64_t>(offset) + width <= head.size;
}

// Null also for a section with count 0, whatever its base. With size 12, element 2 starts 24 bytes
// after element 0.
uint8_t *element(const section_desc &s, uint32_t index)
{
    if (!s.base || index >= s.head.count)
        return nullptr;
    return s.base + s.head.data_offset + static_cast<size_t>(index) * s.head.size;
}

// One text for the whole process. txt_head_add and txt_add do not set it and report by their
// return value alone.
void set_error(const std::string &text) { g_error = text; }

const std::string &last_error() { return g_error; }

} // namespace param
} // namespace tavrin_impl

using namespace tavrin_impl::param;

extern "C" struct txt_head *txt_head_add(struct txt_list *parent, void *base, const char *name,
                                         uint32_t count, uint32_t size)
{
    // A scripted answer makes the call fail: no section can be made up.
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"txt_head_add", {count, size}, name ? name : "", {}, {parent, base}}; }, &scripted))
        return nullptr;
    if (!parent || !name || !valid_name(name) || (count > 0 && !base))
        return nullptr;
    if (static_cast<uint64_t>(count) * size > UINT32_MAX)
        return nullptr;
    std::vector<section_desc *> siblings;
    if (!sections_of(*parent, &siblings))
        return nullptr;
    for (const section_desc *s : siblings)
        if (std::strcmp(s->head.name, name) == 0)
            return nullptr; // the file could not tell the two apart
    // Comes before take_slot, so that the slots released here can already serve the section being
    // added.
    if (siblings.empty())
        release_sections_of(parent);
    const uint32_t handle = take_slot(g_sections);
    if (handle == 0)
        return nullptr;
    section_desc &s = g_sections[handle - 1];
    std::snprintf(s.head.name, sizeof s.head.name, "%s", name);
    s.head.handle = handle;
    s.head.count = count;
    s.head.size = size;
    s.base = static_cast<uint8_t *>(base);
    s.owner = parent;
    if (siblings.empty())
        parent->first = handle;
    else
        siblings.back()->head.next = handle;
    ++parent->count;
    return &s.head;
}

extern "C" int txt_add(struct txt_list *keys, const char *name, uint32_t width, uint32_t type,
                       uint32_t offset)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"txt_add", {width, type, offset}, name ? name : "", {}, {keys}}; }, &scripted))
        return scripted;
    if (!keys || !name)
        return -1;
    key_kind kind;
    switch (type) {
    case TXT_TYPE_TEXT: kind = key_kind::Text; break;
    case TXT_TYPE_IPV4: kind = key_kind::Ipv4; break;
    case TXT_TYPE_INT: kind = key_kind::Int; break;
    default: return -2;
    }
    // Text may have any width but 0; the other two kinds need exactly 4 bytes.
    if (kind == key_kind::Text ? width == 0 : width != 4)
        return -3;
    if (!valid_name(name) || key_named(*keys, name))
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

extern "C" int igd_time_union_param_init(struct txt_list *keys, struct time_union *entry, uint32_t offset)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"igd_time_union_param_init", {offset}, {}, {}, {keys, entry}}; }, &scripted))
        return scripted;
    if (!keys || !entry)
        return -1;
    // The first window of a list is "window.*", further ones "window2.*"...
    if (offset > UINT32_MAX - sizeof(struct time_union))
        return -2;
    // Looks for the first free prefix by its .enabled key: with window.enabled and window2.enabled
    // in the list, the loop stops at window3.
    char prefix[16] = "window";
    for (unsigned n = 2; n <= MAX_KEYS; ++n) {
        char probe[TXT_NAME_MAX];
        std::snprintf(probe, sizeof probe, "%s.enabled", prefix);
        if (!key_named(*keys, probe))
            break;
        std::snprintf(prefix, sizeof prefix, "window%u", n);
    }
    // Asks for all four slots and the room of the whole struct at once, so a window is not added
    // in part.
    switch (prepare_keys(keys, offset, sizeof(struct time_union), WINDOW_KEYS)) {
    case 0: break;
    case 1: return -3;
    case 2: return -4;
    default: return -5;
    }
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
    // All names are tested before the first key is added; a clash found while adding would leave
    // half a window in the list.
    for (const auto &p : parts) {
        char name[TXT_NAME_MAX];
        std::snprintf(name, sizeof name, "%s.%s", prefix, p.suffix);
        if (key_named(*keys, name))
            return -6; // a plain key already took this name
    }
    for (const auto &p : parts) {
        char name[TXT_NAME_MAX];
        std::snprintf(name, sizeof name, "%s.%s", prefix, p.suffix);
        // The part's place is relative to the struct: with offset 8 the four keys lie at 8, 9, 10
        // and 12.
        add_key(keys, name, p.kind, p.width, offset + p.at);
    }
    return 0;
}

namespace tavrin_host {

std::string param_last_error() { return tavrin_impl::param::last_error(); }

} // namespace tavrin_host
