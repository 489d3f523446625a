// Host-only controls of the simulated router's system settings: the
// accounts, the LAN DHCP switch, the assistant mode, the failures of those
// platform calls, and what the simulated services kept (the wireless
// service's apply state, the device service's records). Shared by every
// process of one sandbox through files under /app/sim. Tools and tests use
// them; daemon and library code never do.
//
// Passwords go in and never come out: nothing here returns or prints one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavrin_host {

// ---- Accounts (an owner-only file) ----------------------------------------

// The user names of the stored login entries, in order.
std::vector<std::string> account_names();
// Adds an entry, or replaces the password of an existing one. False when
// the name is empty or longer than 32 bytes, the password longer than 64,
// or the store is full (20 entries).
bool account_set(const std::string &name, const std::string &password);
// Removes the entry of that name; false when there is none.
bool account_remove(const std::string &name);
// Whether the stored password of `name` equals `candidate`.
bool account_password_is(const std::string &name, const std::string &candidate);

// ---- DHCP switch and assistant mode -----------------------------------------

bool dhcp_server_enabled();
void dhcp_server_set(bool enabled);
// The mode of the latest zel_set_ass_mode (0 before any), and how many
// calls it has seen.
int ass_mode();
uint32_t ass_mode_calls();

// ---- Failures of the platform calls above -----------------------------------

// The next `times` calls of `call` (get_login_config, mod_login_config,
// get_dhcp_config, set_dhcp_config, zel_set_ass_mode) return `result` and
// change nothing; times <= 0: every call; result 0 removes the failure.
// False for another name.
bool system_fail(const std::string &call, int result, int times = 1);
// The names system_fail takes.
const std::vector<std::string> &system_calls();

// Back to the first state: no accounts, DHCP server on, mode 0, no failures.
void system_reset();

// ---- What the simulated services kept ---------------------------------------

// The wireless service's apply state of a band, from its store.
struct band_apply {
    uint32_t applies; // changes applied (radio writes and apply-immediately)
    uint32_t defers;  // deferral periods set
    int32_t period;   // the latest period, 0 before any
};
band_apply wireless_apply(int band);

// The device service's latest records (16 bytes each), oldest first.
struct device_record {
    uint8_t mac[6];
    int32_t info_a;
    int32_t info_b;
};
std::vector<device_record> device_records();
uint32_t device_records_total();

} // namespace tavrin_host
