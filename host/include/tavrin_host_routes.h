// Interface records for the static route facility while the simulated
// router has none of its own: an override, shared by the processes of one
// sandbox, that qv_ifname2if answers first. Programs that link the
// `tavrin_if_override` object library get it (tests, the tavrin tool).
#pragma once

#include <cstdint>

namespace tavrin_host {

// qv_ifname2if(name) answers a record whose gateway is `gateway` (network
// order; 0 = none). False when the override cannot be written.
bool interface_override(const char *name, uint32_t gateway);
// Forgets every override.
void interface_override_clear();

} // namespace tavrin_host
