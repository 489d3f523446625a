// The deny list module's state and the routines its files share.
#pragma once

#include <stdint.h>

#include "orvane/boa_deny_cfg.h"
#include "tavrin_param.h"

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

extern boa_deny_cfg deny_cfg;
extern boa_deny_host *deny_head;
extern boa_deny_host *deny_tail;
extern int host_num;
extern uint32_t last_purge;
// The latest rebuild failed to put the group in force; an identical set
// retries it.
extern bool deny_rebuild_failed;

// The host list (boa_deny_hosts.cc).
boa_deny_host *find_host(uint32_t ip);
bool host_is_active(uint32_t ip);
void touch_host(uint32_t ip);
int purge_hosts();
void seed_hosts();
void periodic_purge();
// Frees every node (for tests and a process that ends).
void clear_hosts();

// The user group (boa_deny_group.cc).
int drop_deny_group();
int rebuild_deny_group();

// The section (boa_deny_schema.cc): "boa_deny_control" under `root`. 0 or -1.
int boa_deny_register(txt_list *root);
// enable and ip to 0; the group is not touched.
void boa_deny_defaults();
