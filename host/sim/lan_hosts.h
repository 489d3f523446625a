// The simulated router's LAN host table: one table for every platform call
// that reports hosts (dump_host_alive, dump_host_info, zel_hostname_action),
// kept under the sandbox's /app so that it survives a restart.
#pragma once

#include <cstdint>

namespace tavrin_sim {

// The name of the host with hardware address `mac` (at most 32 bytes, not
// always terminated) into `name`; false when no host has that address.
bool lan_host_name(const uint8_t mac[6], char name[32]);

} // namespace tavrin_sim
