// The hosts the module has seen, from the platform's table at start and
// from host events afterwards: at most 100, one node each, in the order
// they were last seen.
#include <stdlib.h>
#include <string.h>

#include "boa_deny_state.h"
#include "module_api.h"
#include "tavrin_lan.h"

boa_deny_host *deny_head = nullptr;
boa_deny_host *deny_tail = nullptr;
int host_num = 0;
uint32_t last_purge = 0;

namespace {

constexpr uint32_t BIT3 = 1u << 3, BIT5 = 1u << 5, BIT8 = 1u << 8;

void unlink_node(boa_deny_host *n)
{
    (n->prev ? n->prev->next : deny_head) = n->next;
    (n->next ? n->next->prev : deny_tail) = n->prev;
    n->prev = n->next = nullptr;
}

void append_node(boa_deny_host *n)
{
    n->prev = deny_tail;
    n->next = nullptr;
    (deny_tail ? deny_tail->next : deny_head) = n;
    deny_tail = n;
}

} // namespace

boa_deny_host *find_host(uint32_t ip)
{
    for (boa_deny_host *n = deny_head; n; n = n->next)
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
    if (host_num >= BOA_DENY_HOSTS_MAX && purge_hosts() == 0)
        return;
    auto *n = static_cast<boa_deny_host *>(malloc(sizeof(boa_deny_host)));
    if (!n)
        return;
    n->ip = ip;
    n->last_seen = uptime_now;
    append_node(n);
    ++host_num;
}

int purge_hosts()
{
    const bool full = host_num >= BOA_DENY_HOSTS_MAX;
    int dropped = 0;
    boa_deny_host *next = nullptr;
    for (boa_deny_host *n = deny_head; n && dropped < BOA_DENY_PURGE_MAX; n = next) {
        next = n->next; // before n may be freed
        if (host_is_active(n->ip))
            continue;
        if (!full && uptime_now - n->last_seen < BOA_DENY_IDLE_AGE)
            continue;
        unlink_node(n);
        free(n);
        --host_num;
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
    const int count = dump_host_alive(area);
    if (count >= 0 && count <= LAN_HOST_MAX)
        for (int i = 0; i < count; ++i)
            if (area[i].state_bits & (BIT3 | BIT5))
                touch_host(area[i].ip);
    free(area);
}

void periodic_purge()
{
    if (uptime_now - last_purge < BOA_DENY_PURGE_INTERVAL)
        return;
    last_purge = uptime_now;
    purge_hosts();
}

void clear_hosts()
{
    while (boa_deny_host *n = deny_head) {
        unlink_node(n);
        free(n);
    }
    host_num = 0;
}
