/* The VPN route switches' record: the daemon's "vpn_route_ctrl" module keeps
 * it as its configuration, and clients read and write it whole over the
 * daemon's IPC socket (VPN_ROUTE_CMD_* in orvane_ipc.h). Native byte order;
 * one layout for C and C++. */
#ifndef VPN_ROUTE_CFG_H
#define VPN_ROUTE_CFG_H

#include "orvane/orvane_ipc.h"
#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

struct vpn_route_cfg {
    int32_t reserved;          /* 0 in every reply; ignored in a set */
    int32_t pptp_route_enable; /* PPTP client's policy-route switch, any value, passed on unchanged */
    int32_t l2tp_route_enable; /* L2TP client's policy-route switch, likewise */
};
TAVRIN_CHECK_SIZE(struct vpn_route_cfg, 12);
TAVRIN_CHECK_OFFSET(struct vpn_route_cfg, reserved, 0);
TAVRIN_CHECK_OFFSET(struct vpn_route_cfg, pptp_route_enable, 4);
TAVRIN_CHECK_OFFSET(struct vpn_route_cfg, l2tp_route_enable, 8);

typedef struct vpn_route_cfg vpn_route_cfg;

TAVRIN_END_DECLS

#endif
