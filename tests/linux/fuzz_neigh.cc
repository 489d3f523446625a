// Neighbour messages of any bytes: parsed, judged and fed to the host
// table of the watch, which keeps its bounds.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "lan_watch.h"
#include "neigh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static tavrin_linux::lan_table table;
    tavrin_linux::neigh_info n;
    if (tavrin_linux::neigh_parse(data, size, &n) != 0)
        return 0;
    lan_host_entry e;
    if (tavrin_linux::neigh_alive(n, n.ifindex))
        tavrin_linux::neigh_host_entry(n, nullptr, &e);
    tavrin_linux::lan_change change;
    tavrin_linux::lan_table_apply(&table, n, n.ifindex, &change);
    if (table.count > tavrin_linux::LAN_WATCH_MAX)
        __builtin_trap();
    return 0;
}
