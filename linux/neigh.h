// The kernel's neighbour messages (RTM_NEWNEIGH, RTM_DELNEIGH) as the LAN
// hosts of the platform: which entries are hosts alive on the LAN bridge,
// and the 416-byte host entry of one.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "tavrin_lan.h"

namespace tavrin_linux {

// Bit 3 of a host entry's state bits: the host is active (its neighbour
// entry is usable). The platform sets no other bit.
constexpr uint32_t HOST_STATE_ACTIVE = 1u << 3;

struct neigh_info {
    uint16_t type; // RTM_NEWNEIGH or RTM_DELNEIGH
    uint8_t family;
    int32_t ifindex;
    uint16_t state; // NUD_*
    uint8_t flags;  // NTF_*
    bool has_ip;
    uint32_t ip; // network order
    bool has_mac;
    uint8_t mac[6];
};

// Reads one netlink message of `size` bytes. 0 = a neighbour message of an
// IPv4 address (*out filled); -1 for anything else or a malformed one.
int neigh_parse(const void *message, size_t size, neigh_info *out);

// The entry is a LAN host alive on the interface `bridge`: an IPv4 address
// with a hardware address, in a state the kernel can send to (reachable,
// stale, delay, probe or permanent), of a message that adds or changes it.
// Incomplete, failed and no-ARP entries are not hosts.
bool neigh_alive(const neigh_info &n, int bridge);

// The host entry of a live neighbour: address, hardware address, the
// active bit and `name` (32 bytes, not always terminated; null = none).
void neigh_host_entry(const neigh_info &n, const char *name, lan_host_entry *entry);

} // namespace tavrin_linux
