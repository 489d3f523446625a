// The simulated router's system settings, kept in files under
// SYSTEM_DIR so that every process of a sandbox sees them and they survive
// a restart: the login entries (an owner-only file: it holds passwords),
// the DHCP server record, the assistant mode, and failures injected into
// those platform calls.
#pragma once

#include <cstdint>

#include "tavrin_dhcp.h"
#include "tavrin_login.h"

namespace tavrin_sim {

constexpr const char *SYSTEM_DIR = "/app/sim/system";

struct account_store {
    int32_t count; // entries in use, packed from entries[0]
    login_entry entries[LOGIN_AREA_ENTRIES];
};

// The platform calls that can be made to fail.
enum system_call : int {
    CALL_GET_LOGIN,
    CALL_MOD_LOGIN,
    CALL_GET_DHCP,
    CALL_SET_DHCP,
    CALL_SET_MODE,
    SYSTEM_CALLS,
};

struct system_settings {
    uint32_t magic;
    dhcp_server_cfg dhcp;
    int32_t ass_mode;
    uint32_t mode_calls;
    struct {
        int32_t result; // 0: no failure
        int32_t times;  // <= 0: every call
    } failures[SYSTEM_CALLS];
};

// Loads the accounts into `store` (none when the file is missing or
// malformed). Filled in place, so that no copy is left in a dead frame.
void accounts_load(account_store &store);
// Writes them owner-only (0600); false on failure.
bool accounts_save(const account_store &store);
// Wipes a copy that held passwords.
void accounts_wipe(account_store &store);

// The first state: DHCP server on, mode 0, no failures.
system_settings settings_first();
system_settings settings_load();
bool settings_save(const system_settings &settings);

// Whether the next call of `call` is to fail; then its result is in
// *result and one of its times is used up.
bool system_take_failure(system_call call, int *result);

} // namespace tavrin_sim
