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

/* Adds that are sent many to one write, each with its own result: queue each
 * route (the object may be released at once), then collect. */
#define IGD_ROUTE_BATCH_MAX 256
/* The queued route's index in the batch, or -1 (batch full: collect
 * first; the route cannot be put in a request; no connection). */
int igd_route_batch_queue(struct nl_sock *handle, struct rtnl_route *route);
/* Number of routes queued. */
int igd_route_batch_pending(void);
/* Sends the queued requests and collects the kernel's answers: results[i]
 * is 0 or -1 (with the add message printed, in queue order) for route i.
 * Returns the number of routes collected and empties the batch. */
int igd_route_batch_collect(struct nl_sock *handle, int *results, int capacity);

#ifdef __cplusplus
}
#endif

#endif
