// The static route facility's netlink side over libnl-3: the handle is an
// nl_sock, the link cache is allocated for AF_UNSPEC, the gateway goes on a
// nexthop. No operation touches a missing handle: every one checks it, and
// deinit clears it.
#include "igd_libnl.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <linux/netlink.h>
#include <netlink/cache.h>
#include <netlink/errno.h>
#include <netlink/msg.h>
#include <netlink/netlink.h>
#include <netlink/route/link.h>
#include <netlink/route/route.h>
#include <netlink/socket.h>

#include "tavrin_console.h"
#include "tavrin_util.h"

struct nl_sock *route_nl_handle = nullptr;
struct nl_cache *route_link_cache = nullptr;

namespace {

// An IPv4 address object with one reference, or null.
nl_addr *ipv4_addr(uint32_t address, int prefix)
{
    nl_addr *a = nl_addr_build(AF_INET, &address, 4);
    if (a && prefix >= 0)
        nl_addr_set_prefixlen(a, prefix);
    return a;
}

} // namespace

extern "C" struct nl_cache *nltool_alloc_link_cache(struct nl_sock *handle)
{
    nl_cache *cache = nullptr;
    int err = handle ? rtnl_link_alloc_cache(handle, AF_UNSPEC, &cache) : -NLE_BAD_SOCK;
    if (err < 0 || !cache) {
        console_printf("ROUTE_DEBUG:[%s:%d] Unable to retrieve link cache: %s\n", __func__, __LINE__, nl_geterror(err));
        return nullptr;
    }
    nl_cache_mngt_provide(cache);
    return cache;
}

extern "C" int igd_libnl_init(void)
{
    if (route_nl_handle)
        return 0;
    nl_sock *handle = nl_socket_alloc();
    if (!handle) {
        console_printf("ROUTE_DEBUG:[%s:%d] nltool_alloc_handle err\n", __func__, __LINE__);
        return -1;
    }
    if (nl_connect(handle, NETLINK_ROUTE) < 0) {
        console_printf("ROUTE_DEBUG:[%s:%d] nltool_connect err\n", __func__, __LINE__);
        nl_socket_free(handle);
        return -1;
    }
    nl_cache *cache = nltool_alloc_link_cache(handle);
    if (!cache) {
        console_printf("ROUTE_DEBUG:[%s:%d] nltool_alloc_link_cache err\n", __func__, __LINE__);
        nl_close(handle);
        nl_socket_free(handle);
        return -1;
    }
    // Room for a whole batch of answers (igd_route_batch_room); a route
    // request is small, so its message need not be a page cleared per route.
    // A process that may change routes may mostly pass the system's limit
    // too; a smaller buffer only makes the batches smaller.
    nl_socket_set_buffer_size(handle, 1 << 20, 1 << 20);
    const int fd = nl_socket_get_fd(handle);
    const int room = 1 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room);
    nlmsg_set_default_size(512);
    // Acknowledgements without a copy of the request: less to queue and read.
    int on = 1;
    setsockopt(fd, SOL_NETLINK, NETLINK_CAP_ACK, &on, sizeof on);
    route_nl_handle = handle;
    route_link_cache = cache;
    return 0;
}

extern "C" void igd_libnl_deinit(void)
{
    if (route_link_cache) {
        nl_cache_mngt_unprovide(route_link_cache);
        nl_cache_free(route_link_cache);
        route_link_cache = nullptr;
    }
    if (route_nl_handle) {
        nl_close(route_nl_handle);
        nl_socket_free(route_nl_handle);
        route_nl_handle = nullptr;
    }
}

extern "C" struct rtnl_route *igd_route_alloc(void)
{
    rtnl_route *route = rtnl_route_alloc();
    if (!route)
        console_printf("ROUTE_DEBUG:[%s:%d] route alloc failed\n", __func__, __LINE__);
    return route;
}

extern "C" void igd_route_put(struct rtnl_route *route)
{
    if (route)
        rtnl_route_put(route);
}

extern "C" int igd_route_set_dst(struct rtnl_route *route, uint32_t dst, uint32_t mask)
{
    if (!route)
        return -1;
    // The prefix comes from the platform, and the route is built from the
    // network address it leaves in the buffer: 1.2.3.5/24 is 1.2.3.0/24.
    char dst_text[32] = {}, mask_text[32] = {};
    inet_ntop(AF_INET, &dst, dst_text, sizeof dst_text);
    inet_ntop(AF_INET, &mask, mask_text, sizeof mask_text);
    int prefix = ip_mask_set(dst_text, mask_text);
    if (prefix < 0) {
        console_printf("ROUTE_DEBUG:[%s:%d] set dst faild\n", __func__, __LINE__);
        return -1;
    }
    nl_addr *a = ipv4_addr(str2ip(dst_text), prefix);
    if (!a)
        return -1;
    int err = rtnl_route_set_dst(route, a);
    nl_addr_put(a);
    if (err < 0) {
        console_printf("ROUTE_DEBUG:[%s:%d] set dst faild\n", __func__, __LINE__);
        return -1;
    }
    return 0;
}

extern "C" int igd_route_set_gw(struct rtnl_route *route, uint32_t gw)
{
    if (!route)
        return -1;
    nl_addr *a = ipv4_addr(gw, -1);
    if (!a)
        return -1;
    rtnl_nexthop *nh = rtnl_route_nh_alloc();
    if (!nh) {
        nl_addr_put(a);
        return -1;
    }
    rtnl_route_nh_set_gateway(nh, a);
    nl_addr_put(a);
    rtnl_route_add_nexthop(route, nh);
    return 0;
}

extern "C" void igd_route_set_place(struct rtnl_route *route, uint32_t table)
{
    if (!route)
        return;
    rtnl_route_set_scope(route, RT_SCOPE_UNIVERSE);
    rtnl_route_set_table(route, table);
}

extern "C" int igd_route_add(struct nl_sock *handle, struct rtnl_route *route, int flags)
{
    if (!handle || !route || rtnl_route_add(handle, route, flags) < 0) {
        console_printf("ROUTE_DEBUG:[%s:%d] route add failed\n", __func__, __LINE__);
        return -1;
    }
    return 0;
}

extern "C" int igd_route_del(struct nl_sock *handle, struct rtnl_route *route, int flags)
{
    if (!handle || !route || rtnl_route_delete(handle, route, flags) < 0) {
        console_printf("ROUTE_DEBUG:[%s:%d] route del failed\n", __func__, __LINE__);
        return -1;
    }
    return 0;
}
