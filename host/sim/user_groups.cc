/*
 * Keeps named groups of address ranges, and a list of the group ids that the web administration
 * refuses, in fixed tables of the shared LAN state. Each public function holds a lan_lock for its
 * whole run, while the find helpers rely on their caller holding it. An id below 0 marks a free
 * slot in both tables. A group is registered first and may then be denied by its id;
 * web_admin_refuses() goes from the deny list to the groups and their ranges to judge an address.
 */
#include "user_groups.h"

#include <arpa/inet.h>

#include <cstring>

#include "lan_state.h"
#include "tavrin_host_lan.h"

namespace tavrin_sim {
namespace {

// The `id >= 0` test keeps a lookup of -1 from matching a free slot, which carries that id. The
// pointer leads into the shared state, so it is good only while the caller holds the lock.
sim_user_group *find_group(sim_lan_state &s, int id)
{
    for (sim_user_group &g : s.groups)
        if (id >= 0 && g.id == id)
            return &g;
    return nullptr;
}

int32_t *find_deny(sim_lan_state &s, int id)
{
    for (int32_t &d : s.deny)
        if (id >= 0 && d == id)
            return &d;
    return nullptr;
}

// Ranges hold addresses in network order; compare them as numbers.
bool in_range(const ugrp_entry &e, uint32_t ip)
{
    const uint32_t a = ntohl(ip);
    return ntohl(e.first) <= a && a <= ntohl(e.last);
}

} // namespace

int group_register(const char *name, int count, const ugrp_entry *entries)
{
    // strnlen() stops at UGRP_NAME_MAX, so a name without a terminator in that many bytes is
    // refused without reading on.
    if (!name || !entries || count < 1 || count > UGRP_ENTRY_MAX || strnlen(name, UGRP_NAME_MAX) >= UGRP_NAME_MAX)
        return -1;
    lan_lock lock;
    sim_lan_state &s = lan_state();
    sim_user_group *g = nullptr;
    for (sim_user_group &slot : s.groups)
        if (!g && slot.id < 0)
            g = &slot;
    if (!g)
        return -2;
    std::memset(g, 0, sizeof *g);
    // Ids come from a counter and not from the slot, so a group that reuses a slot does not take
    // over the id of the one before it.
    g->id = s.next_group_id++;
    std::memcpy(g->name, name, std::strlen(name));
    g->count = count;
    std::memcpy(g->entries, entries, sizeof *entries * static_cast<size_t>(count));
    return g->id;
}

int group_deny(int id)
{
    lan_lock lock;
    sim_lan_state &s = lan_state();
    if (!find_group(s, id))
        return -1;
    // Denying a group twice succeeds and takes no second slot, so a single group_allow() is enough
    // to undo it.
    if (find_deny(s, id))
        return 0;
    int32_t *slot = nullptr;
    for (int32_t &d : s.deny)
        if (!slot && d < 0)
            slot = &d;
    if (!slot)
        return -2;
    *slot = id;
    return 0;
}

int group_allow(int id)
{
    lan_lock lock;
    int32_t *d = find_deny(lan_state(), id);
    if (!d)
        return -1;
    *d = -1;
    return 0;
}

int group_unregister(int id)
{
    lan_lock lock;
    sim_lan_state &s = lan_state();
    sim_user_group *g = find_group(s, id);
    if (!g)
        return -1;
    // Takes the id off the deny list along with the group; otherwise the entry would hold a slot
    // for a group that no longer exists.
    if (int32_t *d = find_deny(s, id))
        *d = -1;
    std::memset(g, 0, sizeof *g);
    g->id = -1;
    return 0;
}

} // namespace tavrin_sim

namespace tavrin_host {

std::vector<user_group> user_groups()
{
    tavrin_sim::lan_lock lock;
    tavrin_sim::sim_lan_state &s = tavrin_sim::lan_state();
    std::vector<user_group> out;
    for (const tavrin_sim::sim_user_group &g : s.groups) {
        if (g.id < 0)
            continue;
        user_group u{g.id, std::string(g.name, strnlen(g.name, sizeof g.name)),
                     std::vector<ugrp_entry>(g.entries, g.entries + g.count), false};
        u.denied = tavrin_sim::find_deny(s, g.id) != nullptr;
        out.push_back(u);
    }
    // Slots are reused, so table order is not age order. This insertion sort moves each group down
    // past larger ids: 5, 3, 4 becomes 3, 5, 4 and then 3, 4, 5.
    for (size_t a = 1; a < out.size(); ++a) // oldest (smallest id) first
        for (size_t b = a; b > 0 && out[b - 1].id > out[b].id; --b)
            std::swap(out[b - 1], out[b]);
    return out;
}

int web_admin_refuses(uint32_t ip)
{
    tavrin_sim::lan_lock lock;
    tavrin_sim::sim_lan_state &s = tavrin_sim::lan_state();
    // The result is the id of the first denied group, in deny-list order, with a range that holds
    // `ip`, or -1 when none does. Free deny slots hold a negative id, for which find_group() gives
    // null.
    for (int32_t id : s.deny) {
        const tavrin_sim::sim_user_group *g = tavrin_sim::find_group(s, id);
        if (!g)
            continue;
        for (int i = 0; i < g->count; ++i)
            if (tavrin_sim::in_range(g->entries[i], ip))
                return id;
    }
    return -1;
}

} // namespace tavrin_host
