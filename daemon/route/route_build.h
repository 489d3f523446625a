// A route object of table 40, scope universe, from addresses in network
// order; null when it cannot be built (the adapter printed why).
#pragma once

#include <stdint.h>

#include "igd_libnl.h"

rtnl_route *route_build(uint32_t dst, uint32_t mask, uint32_t gw);
