/* A minimal platform library: the calls libassist imports and nothing
 * more, a small honest implementation of each, so that the contract kit is
 * tried against a library other than ours (the kit's tests compare its
 * every verdict with a checked list). It is incomplete for orvane on
 * purpose: the kit must say so and still check the rest.
 *
 *   ipc.c       qv_ipc, ipc_clientcall: the typed IPC over AF_UNIX stream
 *               sockets in the wire encoding of docs/ipc.md
 *   wireless.c  the SSID records, MAC lists and quick-setup mark, kept by
 *               the wireless service and asked of it over that IPC
 *   events.c    event sockets: AF_UNIX datagram sockets in one folder
 *   system.c    LAN hosts, interfaces, uplinks and the device's texts, as
 *               the kernel shows them
 *   store.c     the DHCP switch, the accounts and the assistant mode, in
 *               files of their own under /app */
#ifndef KIT_MINIMAL_H
#define KIT_MINIMAL_H

#include <stddef.h>
#include <stdint.h>

#include "services/ipc_args.h"
#include "tavrin_ipc.h"
#include "tavrin_lan.h"

/* The library's exported calls; everything else is hidden. */
#define MINIMAL_API __attribute__((visibility("default")))

/* Milliseconds of CLOCK_MONOTONIC. */
int64_t minimal_now_ms(void);

/* One line of the kernel's neighbour table (/proc/net/arp): 1 and the host
 * in `entry` (zeroed first) when it is a complete entry, else 0 and `entry`
 * untouched. */
int minimal_arp_entry(const char *line, lan_host_entry *entry);

/* One line of the kernel's routing table (/proc/net/route): 1 and its
 * gateway (network order) when it is the default route through `ifname`,
 * else 0. */
int minimal_route_gateway(const char *line, const char *ifname, uint32_t *gateway);

#endif
