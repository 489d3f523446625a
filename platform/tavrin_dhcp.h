/* The LAN DHCP server's switch. */
#ifndef TAVRIN_DHCP_H
#define TAVRIN_DHCP_H

#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

#define DHCP_SERVER_CFG_SIZE 12

/* The platform's DHCP server record. Only `enable` means something to the
 * system; the other words travel unchanged from a read to the write. */
struct dhcp_server_cfg {
    uint32_t enable; /* non-zero while the LAN DHCP server runs, 0 when off */
    uint32_t reserved[2];
};
TAVRIN_CHECK_SIZE(struct dhcp_server_cfg, DHCP_SERVER_CFG_SIZE);
TAVRIN_CHECK_OFFSET(struct dhcp_server_cfg, enable, 0);
TAVRIN_CHECK_OFFSET(struct dhcp_server_cfg, reserved, 4);
typedef struct dhcp_server_cfg dhcp_server_cfg;

/* Fills the zeroed `cfg`. 0 = success. */
int get_dhcp_config(dhcp_server_cfg *cfg);
/* Stores `cfg` and switches the server accordingly. 0 = stored. */
int set_dhcp_config(const dhcp_server_cfg *cfg);

TAVRIN_END_DECLS

#endif
