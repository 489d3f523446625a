// The simulated router's network side, shared by every process of one
// sandbox through a file mapped into each of them and kept under /app so
// that it survives a restart: the LAN host table, the interfaces, the
// uplinks, the device texts, the user groups with the web administration's
// deny list, and the failures switched on for platform calls.
#pragma once

#include <cstdint>

#include "tavrin_device.h"
#include "tavrin_lan.h"
#include "tavrin_netif.h"
#include "tavrin_user_group.h"
#include "tavrin_wan.h"

namespace tavrin_sim {

constexpr const char *LAN_STATE_PATH = "/app/sim/lan.state";

struct sim_host {
    uint32_t ip; // network order; the key of the table, never 0
    uint8_t mac[6];
    uint8_t alive; // listed by dump_host_alive
    uint8_t reserved;
    char name[32]; // as the client gave it: not always terminated
    int32_t kind;
    uint32_t state_bits;
    uint32_t aux;
};

constexpr int SIM_INTERFACES = 16;
struct sim_interface {
    int32_t number; // 0 = unused slot
    char name[16];
    qv_if record;
};

struct sim_uplink {
    int32_t present;
    ifip_info info;
};

constexpr int SIM_USER_GROUPS = 16; // the registry's bound: a leaked group shows
constexpr int SIM_DENY_GROUPS = 8;
struct sim_user_group {
    int32_t id; // -1 = unused slot
    char name[UGRP_NAME_MAX];
    int32_t count;
    ugrp_entry entries[UGRP_ENTRY_MAX];
};

constexpr int SIM_FAILURES = 16;
struct sim_failure {
    char call[32]; // the platform call; empty = unused slot
    int32_t result;
    int32_t times; // <= 0: every call
};

struct sim_lan_state {
    uint32_t magic;
    uint32_t version;
    int32_t host_count;
    sim_host hosts[LAN_HOST_MAX]; // in the order they appeared
    sim_interface interfaces[SIM_INTERFACES];
    int32_t wan_mode;
    sim_uplink wan1;
    sim_uplink wisp;
    char device_version[DEVICE_TEXT_SIZE];
    char update_model[DEVICE_TEXT_SIZE];
    int32_t next_group_id;
    sim_user_group groups[SIM_USER_GROUPS];
    int32_t deny[SIM_DENY_GROUPS]; // group ids on the deny list, -1 = free
    sim_failure failures[SIM_FAILURES];
};

// Holds the state's lock (across processes) while it lives; every reader
// and writer of lan_state() takes one.
class lan_lock {
public:
    lan_lock();
    ~lan_lock();
    lan_lock(const lan_lock &) = delete;
    lan_lock &operator=(const lan_lock &) = delete;
};

// The state of this sandbox, mapped on first use; memory of this process
// when the file cannot be mapped.
sim_lan_state &lan_state();

// Puts the state to a fresh router's: no hosts, groups or failures; the
// interfaces, uplinks and texts of a router straight from the factory.
void lan_state_reset();

// Whether the running system's switch makes the next call of `call` fail;
// then its result is in *result. Takes the lock itself.
bool lan_failure(const char *call, int *result);

// Posts the host event for `ip` with `code` (HOST_EVENT_UP/GONE).
void post_host_event(uint32_t ip, uint32_t code);

} // namespace tavrin_sim
