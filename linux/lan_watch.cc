/*
 * Keeps a table of the hosts on one bridge and posts an event for each change to it. Changes come
 * by two paths, single netlink messages in lan_watch_take and a full dump in lan_watch_sync, and
 * both go through lan_table_apply, so a host already known with the same address is not posted
 * again. The socket is opened first, then a sync finds the bridge's index. Until then the index is
 * 0, which no interface has, and messages change nothing.
 */
#include "lan_watch.h"

#include <errno.h>
#include <linux/neighbour.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "linux_event.h"
#include "rtnl.h"
#include "tavrin_event.h"

namespace tavrin_linux {
namespace {

int find(const lan_table &t, uint32_t ip)
{
    for (uint32_t i = 0; i < t.count; ++i)
        if (t.hosts[i].ip == ip)
            return static_cast<int>(i);
    return -1;
}

void remove_at(lan_table *t, uint32_t i)
{
    // The last host fills the hole, and its mark bit must move with it or a sync would judge the
    // wrong host. With 5 hosts, removing index 1 moves host 4 there, copies bit 4 to bit 1 and
    // clears bit 4.
    const uint32_t last = --t->count;
    t->hosts[i] = t->hosts[last];
    const bool last_marked = t->mark[last / 32] & (1u << (last % 32));
    t->mark[i / 32] = (t->mark[i / 32] & ~(1u << (i % 32))) | (last_marked ? 1u << (i % 32) : 0u);
    t->mark[last / 32] &= ~(1u << (last % 32));
}

void post(const lan_change &c)
{
    uint8_t message[HOST_EVENT_SIZE];
    host_event_message(c.code, c.ip, message);
    event_post(message, sizeof message);
}

struct sync_pass {
    lan_watch *w;
};

int sync_one(const nlmsghdr *m, void *context)
{
    lan_watch *w = static_cast<sync_pass *>(context)->w;
    neigh_info n;
    // An entry that is not alive gets no mark, so the sweep in lan_watch_sync drops its host if
    // the table holds it.
    if (neigh_parse(m, m->nlmsg_len, &n) != 0 || !neigh_alive(n, w->bridge))
        return 0;
    lan_change change;
    if (lan_table_apply(&w->table, n, w->bridge, &change) == 1)
        post(change);
    // Looked up after the apply, since that may just have added the host. It is still absent only
    // when the table was full.
    const int at = find(w->table, n.ip);
    if (at >= 0)
        w->table.mark[at / 32] |= 1u << (at % 32);
    return 0;
}

} // namespace

void host_event_message(uint32_t code, uint32_t ip, uint8_t *out)
{
    memset(out, 0, HOST_EVENT_SIZE);
    const uint32_t group = NLK_GROUP_HOSTS;
    memcpy(out + HOST_EVENT_CODE_OFFSET, &code, 4);
    memcpy(out + NLK_GROUP_OFFSET, &group, 4);
    memcpy(out + HOST_EVENT_IP_OFFSET, &ip, 4);
}

int lan_table_apply(lan_table *t, const neigh_info &n, int bridge, lan_change *change)
{
    if (n.family != AF_INET || !n.has_ip || n.ifindex != bridge)
        return 0;
    const int at = find(*t, n.ip);
    if (neigh_alive(n, bridge)) {
        if (at >= 0 && memcmp(t->hosts[at].mac, n.mac, 6) == 0)
            return 0; // a known host whose entry only changed state
        if (at < 0) {
            if (t->count >= LAN_WATCH_MAX)
                return 0;
            t->hosts[t->count].ip = n.ip;
            memcpy(t->hosts[t->count].mac, n.mac, 6);
            ++t->count;
        } else {
            memcpy(t->hosts[at].mac, n.mac, 6);
        }
        *change = lan_change{HOST_EVENT_UP, n.ip};
        return 1;
    }
    const bool gone = n.type == RTM_DELNEIGH || (n.state & NUD_FAILED) != 0;
    if (!gone || at < 0)
        return 0; // incomplete or probing: not yet gone
    remove_at(t, static_cast<uint32_t>(at));
    *change = lan_change{HOST_EVENT_GONE, n.ip};
    return 1;
}

int lan_watch_open(lan_watch *w, const char *name)
{
    memset(w, 0, sizeof *w);
    snprintf(w->bridge_name, sizeof w->bridge_name, "%s", name);
    w->fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (w->fd < 0)
        return -1;
    // Room for a burst of a whole LAN's entries changing at once.
    const int room = 1 << 20;
    // The result is not checked: a smaller buffer only makes drops likelier, and lan_watch_take
    // answers those with a sync.
    setsockopt(w->fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    sockaddr_nl local;
    memset(&local, 0, sizeof local);
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_NEIGH;
    if (bind(w->fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
        close(w->fd);
        w->fd = -1;
        return -1;
    }
    return 0;
}

int lan_watch_sync(lan_watch *w)
{
    int bridge = 0;
    if (rtnl_link_index(w->bridge_name, &bridge) != 0)
        return -1;
    if (bridge != w->bridge) { // a new bridge: none of the old hosts is on it
        while (w->table.count > 0) {
            post(lan_change{HOST_EVENT_GONE, w->table.hosts[w->table.count - 1].ip});
            --w->table.count;
        }
        w->bridge = bridge;
    }
    // Marks are cleared, set by sync_one for the hosts the dump shows, then swept below. A failed
    // dump returns before the sweep, as hosts it had not reached would be posted as gone.
    memset(w->table.mark, 0, sizeof w->table.mark);
    sync_pass pass{w};
    if (rtnl_dump(RTM_GETNEIGH, AF_INET, sizeof(ndmsg), sync_one, &pass) != 0)
        return -1;
    // Runs downwards because remove_at moves the last host into slot i: the hosts above i have
    // already been checked, so none is skipped.
    for (uint32_t i = w->table.count; i-- > 0;)
        if (!(w->table.mark[i / 32] & (1u << (i % 32)))) {
            // Saved first, as remove_at overwrites the slot.
            const uint32_t ip = w->table.hosts[i].ip;
            remove_at(&w->table, i);
            post(lan_change{HOST_EVENT_GONE, ip});
        }
    return 0;
}

int lan_watch_take(lan_watch *w, int timeout_ms)
{
    pollfd p{w->fd, POLLIN, 0};
    // Only this wait is bounded by the timeout; the socket is non-blocking, so the loop below
    // drains what is queued and ends at EAGAIN.
    const int ready = poll(&p, 1, timeout_ms);
    if (ready < 0)
        return errno == EINTR ? 0 : -1;
    int posted = 0;
    alignas(nlmsghdr) char buffer[8192];
    for (;;) {
        // MSG_TRUNC makes recv return the datagram's real length: one of 9000 bytes gives 9000,
        // which exceeds the 8192-byte buffer and shows that it was cut.
        const ssize_t n = recv(w->fd, buffer, sizeof buffer, MSG_TRUNC);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return posted;
        if (n < 0 && errno == ENOBUFS) { // the kernel dropped some: read the table whole
            lan_watch_sync(w);
            continue;
        }
        if (n <= 0)
            return -1;
        if (static_cast<size_t>(n) > sizeof buffer) { // cut: what it said is read again whole
            lan_watch_sync(w);
            continue;
        }
        size_t left = static_cast<size_t>(n);
        for (const nlmsghdr *m = reinterpret_cast<const nlmsghdr *>(buffer); NLMSG_OK(m, left); m = NLMSG_NEXT(m, left)) {
            neigh_info info;
            lan_change change;
            if (neigh_parse(m, m->nlmsg_len, &info) == 0 && lan_table_apply(&w->table, info, w->bridge, &change) == 1) {
                post(change);
                ++posted;
            }
        }
    }
}

void lan_watch_close(lan_watch *w)
{
    if (w->fd >= 0)
        close(w->fd);
    w->fd = -1;
}

} // namespace tavrin_linux
