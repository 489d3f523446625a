// The watch on the kernel's neighbour events that turns them into the
// platform's host events: a host that appears on the LAN bridge, or whose
// hardware address changes, posts HOST_EVENT_UP; one whose neighbour entry
// fails or is deleted posts HOST_EVENT_GONE. One process does this for the
// router (tavrin-lanwatch), so each change is posted once.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "neigh.h"

namespace tavrin_linux {

constexpr size_t LAN_WATCH_MAX = 1024;

struct lan_known {
    uint32_t ip;
    uint8_t mac[6];
};

// The hosts posted as up and not yet as gone.
struct lan_table {
    lan_known hosts[LAN_WATCH_MAX];
    uint32_t count;
    uint32_t mark[LAN_WATCH_MAX / 32]; // seen in the resync under way
};

struct lan_change {
    uint32_t code; // HOST_EVENT_UP or HOST_EVENT_GONE
    uint32_t ip;
};

// What one neighbour message changes in the table: 1 and *change when it is
// a host event, 0 when nothing (a state change of a known host, another
// interface, an entry that never was a host). A full table takes no new
// host (0).
int lan_table_apply(lan_table *table, const neigh_info &n, int bridge, lan_change *change);

struct lan_watch {
    int fd; // a route netlink socket of the neighbour group
    int bridge;
    char bridge_name[16];
    lan_table table;
};

// Opens the watch of bridge `name`. 0, or -1 (the socket could not be made).
int lan_watch_open(lan_watch *w, const char *name);
// Reads the neighbour table whole and posts what changed since the table
// was last known (a host that appeared, changed or went while no message
// said so: at start, and after the kernel dropped messages). 0, or -1 when
// the bridge is not there or the dump failed.
int lan_watch_sync(lan_watch *w);
// Takes the messages that arrive within `timeout_ms` and posts their
// events: the number posted, or -1 when the socket failed.
int lan_watch_take(lan_watch *w, int timeout_ms);
void lan_watch_close(lan_watch *w);

} // namespace tavrin_linux
