/* The platform's table of LAN hosts. Addresses are IPv4 in network order
 * (the first octet in the lowest-addressed byte), the same form as the
 * parameter file's address type and the host event's address word. */
#ifndef TAVRIN_LAN_H
#define TAVRIN_LAN_H

#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

#define LAN_HOST_ENTRY_SIZE 416
#define LAN_HOST_MAX 256
#define LAN_HOST_AREA_SIZE (LAN_HOST_ENTRY_SIZE * LAN_HOST_MAX) /* 106496 */

/* One host as the platform knows it; only the named fields mean something
 * to the system. */
struct lan_host_entry {
    uint32_t reserved_0;
    uint32_t ip;    /* IPv4, network order */
    uint8_t mac[6]; /* hardware address */
    char name[32];  /* host name as the client gave it: not always terminated */
    uint8_t reserved_46[66];
    uint32_t state_bits; /* bit n = 1 << n; bits 3, 4, 5, 8 are read */
    uint8_t reserved_116[76];
    uint32_t aux; /* passed on unchanged */
    int32_t kind; /* device kind code */
    uint8_t reserved_200[216];
};
TAVRIN_CHECK_SIZE(struct lan_host_entry, LAN_HOST_ENTRY_SIZE);
TAVRIN_CHECK_OFFSET(struct lan_host_entry, ip, 4);
TAVRIN_CHECK_OFFSET(struct lan_host_entry, mac, 8);
TAVRIN_CHECK_OFFSET(struct lan_host_entry, name, 14);
TAVRIN_CHECK_OFFSET(struct lan_host_entry, state_bits, 112);
TAVRIN_CHECK_OFFSET(struct lan_host_entry, aux, 192);
TAVRIN_CHECK_OFFSET(struct lan_host_entry, kind, 196);
typedef struct lan_host_entry lan_host_entry;

/* Fills the zeroed LAN_HOST_AREA_SIZE-byte `area` with the hosts alive now,
 * packed from its start; returns how many (a negative value = failure). */
int dump_host_alive(void *area);
/* Fills the zeroed `entry` for the host at `ip` (network order): 0 or more
 * when the host is known, negative when not. */
int dump_host_info(uint32_t ip, lan_host_entry *entry);

TAVRIN_END_DECLS

#endif
