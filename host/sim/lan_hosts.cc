/*
 * Looks up and changes the shared LAN host table, for the simulated platform calls in tavrin_sim
 * and for the host controls in tavrin_host. Each function takes the state lock, scans the table
 * linearly and copies records in or out, so no pointer into the table leaves the lock. Writers
 * convert and check their input before locking, and post their event after unlocking. A host is
 * found by IP address, and no two hosts may share an IP or a hardware address.
 */
#include "sim/lan_hosts.h"

#include <cstring>

#include "lan_state.h"
#include "tavrin_event.h"
#include "tavrin_host_lan.h"

namespace tavrin_sim {
namespace {

int find_ip(const sim_lan_state &s, uint32_t ip)
{
    for (int i = 0; i < s.host_count; ++i)
        if (s.hosts[i].ip == ip)
            return i;
    return -1;
}

// `except` is an index to skip, so that an update does not take the host's own address for a
// duplicate; -1 skips nothing.
int find_mac(const sim_lan_state &s, const uint8_t mac[6], int except)
{
    for (int i = 0; i < s.host_count; ++i)
        if (i != except && std::memcmp(s.hosts[i].mac, mac, 6) == 0)
            return i;
    return -1;
}

void fill_entry(const sim_host &h, lan_host_entry *e)
{
    e->ip = h.ip;
    std::memcpy(e->mac, h.mac, sizeof e->mac);
    std::memcpy(e->name, h.name, sizeof e->name);
    e->state_bits = h.state_bits;
    e->aux = h.aux;
    e->kind = h.kind;
}

bool to_sim(const tavrin_host::lan_host_record &in, sim_host *out)
{
    // A name may fill the field completely and then has no terminator, which is why from_sim()
    // bounds its length with strnlen.
    if (in.ip == 0 || in.name.size() > sizeof out->name)
        return false;
    // Clears the reserved byte and the tail of a short name as well, so nothing left on the stack
    // reaches the shared file.
    std::memset(out, 0, sizeof *out);
    out->ip = in.ip;
    std::memcpy(out->mac, in.mac, sizeof out->mac);
    std::memcpy(out->name, in.name.data(), in.name.size());
    out->alive = in.alive ? 1 : 0;
    out->kind = in.kind;
    out->state_bits = in.state_bits;
    out->aux = in.aux;
    return true;
}

tavrin_host::lan_host_record from_sim(const sim_host &h)
{
    tavrin_host::lan_host_record out;
    out.name.assign(h.name, strnlen(h.name, sizeof h.name));
    std::memcpy(out.mac, h.mac, sizeof out.mac);
    out.ip = h.ip;
    out.kind = h.kind;
    out.state_bits = h.state_bits;
    out.aux = h.aux;
    out.alive = h.alive != 0;
    return out;
}

} // namespace

bool lan_host_name(const uint8_t mac[6], char name[32])
{
    lan_lock lock;
    const sim_lan_state &s = lan_state();
    const int i = find_mac(s, mac, -1);
    if (i < 0)
        return false;
    std::memcpy(name, s.hosts[i].name, sizeof s.hosts[i].name);
    return true;
}

// `area` needs room for LAN_HOST_MAX entries. Hosts that are not alive are skipped and the rest
// packed from index 0; the result is their number.
int lan_hosts_alive(lan_host_entry *area)
{
    lan_lock lock;
    const sim_lan_state &s = lan_state();
    int n = 0;
    for (int i = 0; i < s.host_count && i < LAN_HOST_MAX; ++i)
        if (s.hosts[i].alive)
            fill_entry(s.hosts[i], &area[n++]);
    return n;
}

bool lan_host_entry_of(uint32_t ip, lan_host_entry *entry)
{
    lan_lock lock;
    const sim_lan_state &s = lan_state();
    const int i = ip ? find_ip(s, ip) : -1;
    if (i < 0)
        return false;
    fill_entry(s.hosts[i], entry);
    return true;
}

} // namespace tavrin_sim

namespace tavrin_host {

using tavrin_sim::lan_lock;
using tavrin_sim::lan_state;

int lan_host_add(const lan_host_record &host)
{
    tavrin_sim::sim_host h;
    if (!tavrin_sim::to_sim(host, &h))
        return -1;
    {
        lan_lock lock;
        tavrin_sim::sim_lan_state &s = lan_state();
        // Both keys are checked under the same lock as the append, so another process cannot add
        // the same host in between.
        if (tavrin_sim::find_ip(s, h.ip) >= 0 || tavrin_sim::find_mac(s, h.mac, -1) >= 0)
            return -2;
        if (s.host_count >= LAN_HOST_MAX)
            return -3;
        s.hosts[s.host_count++] = h;
    }
    // The lock is already released here, and a receiver that looks the host up finds it in the
    // table.
    tavrin_sim::post_host_event(h.ip, HOST_EVENT_UP);
    return 0;
}

int lan_host_update(const lan_host_record &host)
{
    tavrin_sim::sim_host h;
    if (!tavrin_sim::to_sim(host, &h))
        return -1;
    {
        lan_lock lock;
        tavrin_sim::sim_lan_state &s = lan_state();
        const int i = tavrin_sim::find_ip(s, h.ip);
        if (i < 0)
            return -1;
        if (tavrin_sim::find_mac(s, h.mac, i) >= 0)
            return -2;
        // Replaces the whole record but keeps its place, so the order of the table does not
        // change.
        s.hosts[i] = h;
    }
    tavrin_sim::post_host_event(h.ip, HOST_EVENT_UP);
    return 0;
}

int lan_host_remove(uint32_t ip)
{
    {
        lan_lock lock;
        tavrin_sim::sim_lan_state &s = lan_state();
        const int i = ip ? tavrin_sim::find_ip(s, ip) : -1;
        if (i < 0)
            return -1;
        // Closes the gap and keeps the order: with 5 hosts and i = 1, three records move down by
        // one. For the last host the size is 0.
        std::memmove(&s.hosts[i], &s.hosts[i + 1], sizeof s.hosts[0] * static_cast<size_t>(s.host_count - i - 1));
        --s.host_count;
    }
    tavrin_sim::post_host_event(ip, HOST_EVENT_GONE);
    return 0;
}

bool lan_host(uint32_t ip, lan_host_record *out)
{
    lan_lock lock;
    const tavrin_sim::sim_lan_state &s = lan_state();
    const int i = ip ? tavrin_sim::find_ip(s, ip) : -1;
    if (i < 0)
        return false;
    *out = tavrin_sim::from_sim(s.hosts[i]);
    return true;
}

std::vector<lan_host_record> lan_hosts()
{
    lan_lock lock;
    const tavrin_sim::sim_lan_state &s = lan_state();
    std::vector<lan_host_record> out;
    for (int i = 0; i < s.host_count; ++i)
        out.push_back(tavrin_sim::from_sim(s.hosts[i]));
    return out;
}

void lan_hosts_clear()
{
    lan_lock lock;
    // Old records stay in their slots, but every reader stops at host_count and a later add
    // overwrites them. No events are posted.
    lan_state().host_count = 0;
}

void lan_reset() { tavrin_sim::lan_state_reset(); }

} // namespace tavrin_host
