// A module table of small modules that keep settings in the parameter file
// the way the daemon's modules do, for testing persistence on its own:
//   id 1 "alpha": section "alpha" (one record) with child "alpha_item"
//         (two elements); its registration counts as a change;
//   id 2 "beta": section "beta" (one record);
//   id 3: no handlers;  id 4: no section, only records what it receives.
#pragma once

#include <cstdint>
#include <vector>

#include "tavrin_param.h"

struct alpha_cfg {
    int32_t enable;
    char name[16];
    time_union items[2];
};

struct beta_cfg {
    int32_t level;
    uint8_t ip[4];
};

extern alpha_cfg alpha;
// While set, alpha refuses to register its section (as a module whose
// platform calls fail would).
extern bool alpha_schema_refuses;
extern beta_cfg beta;

constexpr int32_t kAlphaDefaultEnable = 7;
constexpr const char *kAlphaDefaultName = "alpha-default";
constexpr int32_t kBetaDefaultLevel = -1;

// What each module (by id) received, in order.
extern std::vector<uint32_t> received[5];

// Forgets what was received and zeroes the records (as a fresh process).
void reset_modules();

// How often module `id` received `type`.
int times(int id, uint32_t type);
