// The table of static routes: 1000 slots searched from slot 0, a route's
// identity its (dst, mask) texts.
#include <string.h>

#include "static_route.h"
#include "tavrin_util.h"

static_route_rec route_slots[STATIC_ROUTE_SLOTS];

namespace {

// Texts compared within their fields, so a record without a NUL is read no
// further than its field.
bool same_text(const char *a, const char *b, size_t width) { return strncmp(a, b, width) == 0; }

bool same_dst(const static_route_rec &a, const static_route_rec &b) { return same_text(a.dst, b.dst, sizeof a.dst); }

bool same_route(const static_route_rec &a, const static_route_rec &b)
{
    return same_dst(a, b) && same_text(a.mask, b.mask, sizeof a.mask);
}

// The first used slot with the record's dst and mask, or -1.
int slot_of(const static_route_rec &rec)
{
    for (int i = 0; i < STATIC_ROUTE_SLOTS; ++i)
        if (route_slots[i].used && same_route(route_slots[i], rec))
            return i;
    return -1;
}

} // namespace

extern "C" int route_slot_add(const static_route_rec *rec)
{
    if (!rec)
        return -1;
    int free_slot = -1;
    for (int i = 0; i < STATIC_ROUTE_SLOTS; ++i) {
        if (route_slots[i].used) {
            if (same_route(route_slots[i], *rec))
                return -10;
        } else if (free_slot < 0) {
            free_slot = i;
        }
    }
    if (free_slot < 0)
        return -12;
    route_slots[free_slot] = *rec;
    route_slots[free_slot].used = 1;
    static_route_add(rec); // a failed install keeps its slot
    return 0;
}

extern "C" int route_slot_del(const static_route_rec *rec)
{
    if (!rec)
        return -1;
    static_route_del(rec); // the kernel's route goes first, slot or none
    int slot = slot_of(*rec);
    if (slot < 0)
        return -11;
    memset(&route_slots[slot], 0, sizeof route_slots[slot]);
    return 0;
}

extern "C" int route_slot_modify(const static_route_rec *new_rec, const static_route_rec *old_rec)
{
    if (!new_rec || !old_rec)
        return -1;
    if (!route_slot_find(old_rec))
        return -11;
    if (route_host_check(new_rec) != 0)
        return -13;
    // A new record that another slot already holds changes nothing: the old
    // route stays installed and stored.
    const int replaced = slot_of(*old_rec);
    for (int i = 0; i < STATIC_ROUTE_SLOTS; ++i)
        if (i != replaced && route_slots[i].used && same_route(route_slots[i], *new_rec))
            return -10;
    route_slot_del(old_rec);
    return route_slot_add(new_rec);
}

extern "C" static_route_rec *route_slot_find(const static_route_rec *rec)
{
    if (!rec)
        return nullptr;
    for (int i = 0; i < STATIC_ROUTE_SLOTS; ++i)
        if (route_slots[i].used && same_dst(route_slots[i], *rec))
            return &route_slots[i];
    return nullptr;
}

extern "C" int route_host_check(const static_route_rec *rec)
{
    if (!rec)
        return -1;
    if (!same_text(rec->type, "HOST", sizeof rec->type))
        return 0;
    char dst[sizeof rec->dst + 1] = {};
    memcpy(dst, rec->dst, sizeof rec->dst);
    return ip_mask_check(str2ip(dst), str2ip("255.255.255.0")) != 0 ? -13 : 0;
}

extern "C" int route_slots_list(static_route_rec *out, uint32_t max, uint32_t *cursor)
{
    if (!out || !cursor)
        return -1;
    if (*cursor >= STATIC_ROUTE_SLOTS || max == 0) {
        *cursor = static_cast<uint32_t>(-1);
        return 0;
    }
    uint32_t copied = 0;
    while (*cursor < STATIC_ROUTE_SLOTS) {
        if (copied == max)
            return 0;
        if (route_slots[*cursor].used)
            out[copied++] = route_slots[*cursor];
        ++*cursor;
    }
    *cursor = static_cast<uint32_t>(-1);
    return 0;
}

extern "C" void route_slots_restore(void)
{
    for (int i = 0; i < STATIC_ROUTE_SLOTS; ++i)
        if (route_slots[i].used)
            static_route_add(&route_slots[i]);
}

// A fixed command with a fixed number: no outside text reaches the shell.
extern "C" int route_table_flush(void) { return igd_exec("ip route flush table %d", STATIC_ROUTE_TABLE); }
