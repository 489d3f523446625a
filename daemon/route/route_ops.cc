// Installing and removing one route of table 40, reported as events 29 and 30.
#include <string.h>

#include "igd_libnl.h"
#include "route_build.h"
#include "static_route.h"
#include "tavrin_util.h"

namespace {

// Neither ip_check_valid nor str2ip is given a width, so a field filled to its last byte without a
// NUL must be refused before they see it.
bool text_in_field(const char *field, size_t width) { return memchr(field, '\0', width) != nullptr; }

bool address_in_field(const char *field, size_t width, uint32_t *out)
{
    if (!text_in_field(field, width) || ip_check_valid(field) != 0)
        return false;
    *out = str2ip(field);
    return true;
}

enum class change {
    add,
    del,
};

// Opens no connection itself: while route_nl_handle is null it returns -1, even for a valid
// record.
int change_route(const static_route_rec *rec, change how)
{
    // Serves twice, as the arguments of route_build and as the 12-byte event body, so the order
    // dst, mask, gw must stay.
    uint32_t payload[3];
    if (static_route_rec_read(rec, &payload[0], &payload[1], &payload[2]) != 0 || !route_nl_handle)
        return -1;
    rtnl_route *route = route_build(payload[0], payload[1], payload[2]);
    if (!route)
        return -1;
    int result = how == change::add ? igd_route_add(route_nl_handle, route, 0)
                                    : igd_route_del(route_nl_handle, route, 0);
    // Released whether or not the request succeeded; the event below needs only the payload.
    igd_route_put(route);
    if (result == 0)
        msg_send_once(how == change::add ? STATIC_ROUTE_EVENT_ADD : STATIC_ROUTE_EVENT_DEL, payload,
                      sizeof payload);
    return result;
}

} // namespace

extern "C" int static_route_rec_read(const static_route_rec *rec, uint32_t *dst, uint32_t *mask, uint32_t *gw)
{
    // Checks stop at the first failure, so a bad gw returns -1 with *dst and *mask already
    // written; use the outputs only after 0.
    if (!rec || !dst || !mask || !gw || !text_in_field(rec->type, sizeof rec->type) ||
        !address_in_field(rec->dst, sizeof rec->dst, dst) || !address_in_field(rec->mask, sizeof rec->mask, mask) ||
        !address_in_field(rec->gw, sizeof rec->gw, gw))
        return -1;
    return 0;
}

rtnl_route *route_build(uint32_t dst, uint32_t mask, uint32_t gw)
{
    rtnl_route *route = igd_route_alloc();
    if (!route)
        return nullptr;
    // A half-filled route is released here, so the caller gets either a complete object it must
    // put or null.
    if (igd_route_set_dst(route, dst, mask) != 0 || igd_route_set_gw(route, gw) != 0) {
        igd_route_put(route);
        return nullptr;
    }
    igd_route_set_place(route, STATIC_ROUTE_TABLE);
    return route;
}

extern "C" int static_route_add(const static_route_rec *rec) { return change_route(rec, change::add); }

extern "C" int static_route_del(const static_route_rec *rec) { return change_route(rec, change::del); }
