/* The netlink route connection and route objects of the static route
 * facility, over libnl-3. Only igd_libnl.cc includes libnl; callers see its
 * objects as opaque pointers. */
#ifndef IGD_LIBNL_H
#define IGD_LIBNL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct nl_sock;
struct nl_cache;
struct rtnl_route;

/* The process-wide connection: null while closed. */
extern struct nl_sock *route_nl_handle;
extern struct nl_cache *route_link_cache;

int igd_libnl_init(void);
struct nl_cache *nltool_alloc_link_cache(struct nl_sock *handle);
void igd_libnl_deinit(void);

struct rtnl_route *igd_route_alloc(void);
/* Releases a route object from igd_route_alloc (null is ignored). */
void igd_route_put(struct rtnl_route *route);
/* Addresses in network order. */
int igd_route_set_dst(struct rtnl_route *route, uint32_t dst, uint32_t mask);
int igd_route_set_gw(struct rtnl_route *route, uint32_t gw);
/* Scope 0 (universe) and the routing table. */
void igd_route_set_place(struct rtnl_route *route, uint32_t table);
/* 0, or -1 (message printed); a null handle or route gives -1. */
int igd_route_add(struct nl_sock *handle, struct rtnl_route *route, int flags);
int igd_route_del(struct nl_sock *handle, struct rtnl_route *route, int flags);

/* Adds that are sent many to one write, each with its own result: queue
 * each route, then collect. A list route is a network, its prefix length
 * and a gateway, all the request needs: no route object is built for it. */
#define IGD_ROUTE_BATCH_MAX 256
/* Queues the route to `dst`/`prefix` (network order) via `gw` in `table`,
 * scope universe, protocol static: its index in the batch, or -1 (no
 * connection, a prefix above 32, the batch full: collect first). */
int igd_route_batch_add(struct nl_sock *handle, uint32_t dst, int prefix, uint32_t gw, uint32_t table);
/* Routes that may still be queued before a collect: as many as the
 * connection's receive buffer holds answers for, at most
 * IGD_ROUTE_BATCH_MAX; 0 without a connection. */
int igd_route_batch_room(struct nl_sock *handle);
/* Sends the queued requests and collects the kernel's answers: results[i]
 * is 0 or -1 (with the add message printed, in queue order) for route i.
 * Returns the number of routes collected and empties the batch. */
int igd_route_batch_collect(struct nl_sock *handle, int *results, int capacity);

#ifdef __cplusplus
}
#endif

#endif
