// The simulated router's LAN host table: one table for every platform call
// that reports hosts (dump_host_alive, dump_host_info, zel_hostname_action),
// kept under the sandbox's /app so that it survives a restart. The host
// controls are in tavrin_host_lan.h.
#pragma once

#include <cstdint>

#include "tavrin_lan.h"

namespace tavrin_sim {

// The name of the host with hardware address `mac` (at most 32 bytes, not
// always terminated) into `name`; false when no host has that address.
bool lan_host_name(const uint8_t mac[6], char name[32]);

// The alive hosts packed into `area` (LAN_HOST_AREA_SIZE bytes, zeroed by
// the caller); returns how many.
int lan_hosts_alive(lan_host_entry *area);
// The entry of the host at `ip` (known, alive or not); false when none.
bool lan_host_entry_of(uint32_t ip, lan_host_entry *entry);

} // namespace tavrin_sim
