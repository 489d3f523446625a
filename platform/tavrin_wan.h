/* The platform's uplink description: the WAN configuration and the address
 * records of the uplinks by their names in the web administration ("WAN1",
 * "WISP"). Addresses in words are IPv4 in network order. */
#ifndef TAVRIN_WAN_H
#define TAVRIN_WAN_H

#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

#define WAN_CONFIG_SIZE 568
#define WAN_CONFIG_WAN1 1 /* wan_config.unit: the first WAN port */
#define WAN_MODE_WISP 2   /* the uplink is a Wi-Fi network */
#define WAN_MODE_WIRED 3  /* the uplink is the WAN port: read "WAN1" */

/* One WAN port's configuration; only the named fields mean something to the
 * system. */
struct wan_config {
    uint32_t reserved_0;
    uint32_t unit; /* set by the caller: which WAN port, 1 = the first */
    uint32_t mode; /* the uplink mode (WAN_MODE_*) */
    uint8_t reserved_12[556];
};
TAVRIN_CHECK_SIZE(struct wan_config, WAN_CONFIG_SIZE);
TAVRIN_CHECK_OFFSET(struct wan_config, unit, 4);
TAVRIN_CHECK_OFFSET(struct wan_config, mode, 8);
typedef struct wan_config wan_config;

#define IFIP_INFO_SIZE 100
#define IFIP_ADDR_SIZE 16

/* The address of one uplink as the web administration shows it. */
struct ifip_info {
    uint8_t reserved_0[28];
    char addr[IFIP_ADDR_SIZE]; /* dotted IPv4 text, NUL-terminated */
    uint8_t reserved_44[24];
    uint32_t mask; /* network mask, network order */
    uint8_t reserved_72[4];
    uint32_t gateway; /* gateway, network order; 0 = none */
    uint8_t reserved_80[20];
};
TAVRIN_CHECK_SIZE(struct ifip_info, IFIP_INFO_SIZE);
TAVRIN_CHECK_OFFSET(struct ifip_info, addr, 28);
TAVRIN_CHECK_OFFSET(struct ifip_info, mask, 68);
TAVRIN_CHECK_OFFSET(struct ifip_info, gateway, 76);
typedef struct ifip_info ifip_info;

/* Fills `config` for the WAN port in config->unit (the caller zeroes the
 * record and sets unit). 0 = success, negative = failure. */
int get_wan_config(wan_config *config);

/* Fills the zeroed `info` with the address of the uplink named `ui_name`
 * ("WAN1", "WISP"). 0 = filled; negative when the uplink has no address. */
int get_ifip_by_uiname(const char *ui_name, ifip_info *info);

TAVRIN_END_DECLS

#endif
