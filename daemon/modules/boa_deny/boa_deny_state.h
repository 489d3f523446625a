// The deny list module's state and the routines its two files share: the
// control, the record and its section (boa_deny_control.cc), the host list
// and the user group built from it (boa_deny_hosts.cc).
#pragma once

#include <stdint.h>

#include "orvane/boa_deny_cfg.h"

constexpr int BOA_DENY_HOSTS_MAX = 100;
constexpr uint32_t BOA_DENY_IDLE_AGE = 1800;       // seconds before an inactive host may go
constexpr uint32_t BOA_DENY_PURGE_INTERVAL = 1800; // seconds of uptime between purges
constexpr int BOA_DENY_PURGE_MAX = 25;             // most hosts one purge drops
constexpr const char *BOA_DENY_GROUP_NAME = "boa_deny_user_group";

// One listed host; the list runs from the host seen longest ago (head) to
// the one seen last (tail).
struct boa_deny_host {
    boa_deny_host *prev;
    boa_deny_host *next;
    uint32_t ip; // network order, never 0, unique in the list
    uint32_t last_seen;
};

// The module's state, one record for the life of the daemon.
struct boa_deny_module_state {
    boa_deny_cfg cfg;    // settings and the group in force; the IPC record
    boa_deny_host *head; // the listed hosts, seen longest ago first
    boa_deny_host *tail;
    int host_num;        // nodes in the list, 0 to BOA_DENY_HOSTS_MAX
    uint32_t last_purge; // uptime_now of the last periodic purge
    // The latest rebuild failed to put the group in force; an identical set
    // retries it.
    bool rebuild_failed;
};
extern boa_deny_module_state deny_state;

// The host list.
boa_deny_host *find_host(uint32_t ip);
bool host_is_active(uint32_t ip);
void touch_host(uint32_t ip);
int purge_hosts();
void seed_hosts();
void periodic_purge();

// The user group.
int drop_deny_group();
int rebuild_deny_group();

// enable and ip to 0; the group is not touched. Also the section's reset
// routine.
void boa_deny_defaults();
