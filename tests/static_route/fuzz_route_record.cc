// Static-route records of any bytes through the table operations, with no
// netlink connection: texts are read within their fields, and nothing is
// installed from a record that is not three dotted addresses.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "static_route.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static_route_rec recs[2];
    std::memset(recs, 0, sizeof recs);
    if (size > 0)
        std::memcpy(recs, data, size < sizeof recs ? size : sizeof recs);
    uint32_t dst = 0, mask = 0, gw = 0;
    static_route_rec_read(&recs[0], &dst, &mask, &gw);
    route_host_check(&recs[0]);
    if (static_route_add(&recs[0]) != -1) // no connection: never installed
        std::abort();
    route_slot_add(&recs[0]);
    route_slot_find(&recs[1]);
    route_slot_modify(&recs[1], &recs[0]);
    static_route_rec out[2];
    uint32_t cursor = static_cast<uint32_t>(recs[1].used);
    route_slots_list(out, 2, &cursor);
    route_slot_del(&recs[1]);
    route_slot_del(&recs[0]);
    return 0;
}
