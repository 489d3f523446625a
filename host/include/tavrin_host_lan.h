// Host-only controls of the simulated router's network side (shared by
// every process of one sandbox, kept under /app so that they survive a
// restart): LAN hosts, interfaces, uplinks, device texts, user groups and
// the web administration's deny list, and failures of platform calls on
// request. Tools and tests use them; daemon and library code never do.
// Addresses are IPv4 words in network order, as in the platform records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tavrin_netif.h"
#include "tavrin_user_group.h"
#include "tavrin_wan.h"

namespace tavrin_host {

// ---- LAN hosts ------------------------------------------------------------

struct lan_host_record {
    std::string name; // at most 32 bytes; 32 leaves the platform's field unterminated
    uint8_t mac[6] = {};
    uint32_t ip = 0;
    int32_t kind = 0;
    uint32_t state_bits = 0;
    uint32_t aux = 0;
    bool alive = true;
};

// Adds a host (and posts its host event). 0; -1 for an address of 0 or a
// name over 32 bytes, -2 when the address or hardware address is taken, -3
// when the table holds 256 hosts.
int lan_host_add(const lan_host_record &host);
// Replaces the host at host.ip by `host` (posting the event). -1 when no
// host has that address.
int lan_host_update(const lan_host_record &host);
// Removes the host at `ip` (posting the event with code 1). -1 when none.
int lan_host_remove(uint32_t ip);
// The host at `ip`; false when none.
bool lan_host(uint32_t ip, lan_host_record *out);
// Every host, in the order they appeared.
std::vector<lan_host_record> lan_hosts();
// Removes every host, without events.
void lan_hosts_clear();

// ---- Interfaces -----------------------------------------------------------

struct net_interface {
    int number = 0;   // 1 or more
    std::string name; // at most 15 bytes
    qv_if record = {};
};
// Every interface, by number.
std::vector<net_interface> interfaces();
// Creates or replaces the interface of that number (a name another number
// carries moves to this one). 0; -1 for a bad number or name, -2 when full.
int interface_set(const net_interface &i);
bool interface_by_name(const std::string &name, net_interface *out);
int interface_remove(int number);

// ---- Uplinks and device texts --------------------------------------------

int wan_mode();
void wan_set_mode(int mode);
// The address record of "WAN1" or "WISP"; false when the uplink has none.
bool uplink(const std::string &ui_name, ifip_info *out);
// Sets the uplink's record, or removes it (null). -1 for another name.
int uplink_set(const std::string &ui_name, const ifip_info *info);
std::string device_version();
std::string update_model();
// At most 127 bytes each. -1 when longer.
int device_set_version(const std::string &text);
int device_set_model(const std::string &text);

// ---- User groups and the web administration -------------------------------

struct user_group {
    int id;
    std::string name;
    std::vector<ugrp_entry> entries;
    bool denied; // on the web administration's deny list
};
// Every registered group, oldest first; the registry holds at most this many.
std::vector<user_group> user_groups();
constexpr int USER_GROUP_MAX = 16;
// The group on the deny list through which the web administration refuses
// `ip` now, or -1 when it lets that address in.
int web_admin_refuses(uint32_t ip);

// ---- Failures on request --------------------------------------------------

// The next `times` calls of the platform call `call` (every call for
// times <= 0) in any process of the sandbox fail with `result` (a pointer
// call returns null). Result 0 withdraws the failure. -1 when the table of
// failures is full.
int platform_fail(const std::string &call, int result, int times);
struct failure_switch {
    std::string call;
    int result;
    int times;
};
std::vector<failure_switch> platform_failures();

// Puts every part above back to a fresh router's (tavrin_fake::reset and
// router_reset do too).
void lan_reset();

} // namespace tavrin_host
