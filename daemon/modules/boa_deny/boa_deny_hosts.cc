// The hosts the module has seen, from the platform's table at start and
// from host events afterwards: at most 100, one node each, in the order
// they were last seen; and the user group of every listed host but the one
// at `ip`, on the web administration's deny list. Each rebuild replaces the
// group: the old one goes off the list before the new one is registered.
#include <stdlib.h>
#include <string.h>

#include "boa_deny_module.h"
#include "boa_deny_state.h"
#include "module_api.h"
#include "tavrin_lan.h"
#include "tavrin_user_group.h"

namespace {

constexpr uint32_t BIT3 = 1u << 3, BIT5 = 1u << 5, BIT8 = 1u << 8;

void unlink_node(boa_deny_host *n)
{
    (n->prev ? n->prev->next : deny_state.head) = n->next;
    (n->next ? n->next->prev : deny_state.tail) = n->prev;
    n->prev = n->next = nullptr;
}

void append_node(boa_deny_host *n)
{
    n->prev = deny_state.tail;
    n->next = nullptr;
    (deny_state.tail ? deny_state.tail->next : deny_state.head) = n;
    deny_state.tail = n;
}

// Room for 256 entries, at most 100 used; kept off the stack.
ugrp_entry group_entries[UGRP_ENTRY_MAX];

} // namespace

boa_deny_host *find_host(uint32_t ip)
{
    for (boa_deny_host *n = deny_state.head; n; n = n->next)
        if (n->ip == ip)
            return n;
    return nullptr;
}

bool host_is_active(uint32_t ip)
{
    lan_host_entry entry;
    memset(&entry, 0, sizeof entry);
    if (dump_host_info(ip, &entry) < 0)
        return false;
    return (entry.state_bits & (BIT3 | BIT5 | BIT8)) != 0;
}

void touch_host(uint32_t ip)
{
    if (ip == 0)
        return;
    if (boa_deny_host *n = find_host(ip)) {
        n->last_seen = uptime_now;
        unlink_node(n);
        append_node(n);
        return;
    }
    if (deny_state.host_num >= BOA_DENY_HOSTS_MAX && purge_hosts() == 0)
        return;
    auto *n = static_cast<boa_deny_host *>(malloc(sizeof(boa_deny_host)));
    if (!n)
        return;
    n->ip = ip;
    n->last_seen = uptime_now;
    append_node(n);
    ++deny_state.host_num;
}

int purge_hosts()
{
    const bool full = deny_state.host_num >= BOA_DENY_HOSTS_MAX;
    int dropped = 0;
    boa_deny_host *next = nullptr;
    for (boa_deny_host *n = deny_state.head; n && dropped < BOA_DENY_PURGE_MAX; n = next) {
        next = n->next; // before n may be freed
        if (host_is_active(n->ip))
            continue;
        if (!full && uptime_now - n->last_seen < BOA_DENY_IDLE_AGE)
            continue;
        unlink_node(n);
        free(n);
        --deny_state.host_num;
        ++dropped;
    }
    return dropped;
}

void seed_hosts()
{
    // Too big for the stack; needed once, at start.
    auto *area = static_cast<lan_host_entry *>(calloc(LAN_HOST_MAX, sizeof(lan_host_entry)));
    if (!area)
        return;
    int count = dump_host_alive(area);
    // A count past the area's room is capped, as get_ass_host_info caps it:
    // the entries that are there are seeded, nothing past the area is read.
    if (count > LAN_HOST_MAX)
        count = LAN_HOST_MAX;
    for (int i = 0; i < count; ++i)
        if (area[i].state_bits & (BIT3 | BIT5))
            touch_host(area[i].ip);
    free(area);
}

void periodic_purge()
{
    if (uptime_now - deny_state.last_purge < BOA_DENY_PURGE_INTERVAL)
        return;
    deny_state.last_purge = uptime_now;
    purge_hosts();
}

int boa_deny_host_count() { return deny_state.host_num; }

void clear_hosts()
{
    while (boa_deny_host *n = deny_state.head) {
        unlink_node(n);
        free(n);
    }
    deny_state.host_num = 0;
}

int drop_deny_group()
{
    if (deny_state.cfg.ugrp_id < 0)
        return 0;
    del_boa_deny_ugrp(deny_state.cfg.ugrp_id);
    unregister_group(0, deny_state.cfg.ugrp_id);
    deny_state.cfg.ugrp_id = BOA_DENY_NO_GROUP;
    return 0;
}

int rebuild_deny_group()
{
    drop_deny_group();
    deny_state.rebuild_failed = false;
    if (deny_state.cfg.enable == 0 || deny_state.cfg.ip == 0)
        return 0;
    memset(group_entries, 0, sizeof group_entries);
    int count = 0;
    for (const boa_deny_host *n = deny_state.head; n && count < UGRP_ENTRY_MAX; n = n->next)
        if (n->ip != deny_state.cfg.ip)
            group_entries[count++] = ugrp_entry{n->ip, n->ip};
    if (count == 0)
        return 0;
    const int id = register_user_group(BOA_DENY_GROUP_NAME, count, group_entries);
    if (id < 0) {
        deny_state.rebuild_failed = true;
        return -1;
    }
    deny_state.cfg.ugrp_id = id;
    if (add_boa_deny_ugrp(id) < 0) {
        deny_state.rebuild_failed = true; // registered and remembered: the next drop releases it
        return -1;
    }
    return 0;
}
