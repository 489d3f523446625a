// Placeholder until the simulated hosts exist: the table is empty.
#include "lan_hosts.h"

namespace tavrin_sim {

bool lan_host_name(const uint8_t *, char *) { return false; }

} // namespace tavrin_sim
