// The simulated router's interface records. Placeholder until the simulated
// interfaces exist: no interface is known.
#include "tavrin_netif.h"

extern "C" qv_if *qv_get_if(int) { return nullptr; }
extern "C" qv_if *qv_ifname2if(const char *) { return nullptr; }
