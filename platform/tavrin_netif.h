/* The platform's interface records. */
#ifndef TAVRIN_NETIF_H
#define TAVRIN_NETIF_H

#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

/* One interface; only the named fields mean something to the system. */
struct qv_if {
    uint8_t reserved_0[32];
    uint32_t info[4]; /* passed on unchanged (device information) */
    uint8_t reserved_48[16];
    uint8_t mac[6]; /* hardware address */
    uint8_t reserved_70[70];
    uint32_t gateway; /* IPv4 gateway, network order; 0 = none */
    uint8_t reserved_144[112];
};
TAVRIN_CHECK_SIZE(struct qv_if, 256);
TAVRIN_CHECK_OFFSET(struct qv_if, info, 32);
TAVRIN_CHECK_OFFSET(struct qv_if, mac, 64);
TAVRIN_CHECK_OFFSET(struct qv_if, gateway, 140);
typedef struct qv_if qv_if;

/* The record of interface `number`, or null. Valid until the next call. */
qv_if *qv_get_if(int number);
/* The record of the interface named `name`, or null. Valid until the next call. */
qv_if *qv_ifname2if(const char *name);

TAVRIN_END_DECLS

#endif
