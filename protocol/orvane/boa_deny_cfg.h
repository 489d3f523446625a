/* The web-admin deny list's record: the settings of the daemon's
 * "boa_deny_ctrl" module and the data of its commands BOA_DENY_CMD_SET and
 * BOA_DENY_CMD_GET (orvane_ipc.h). Native byte order. */
#ifndef BOA_DENY_CFG_H
#define BOA_DENY_CFG_H

#include "orvane/orvane_ipc.h"
#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

#define BOA_DENY_NO_GROUP (-1)

struct boa_deny_cfg {
    int32_t enable;  /* non-zero = on; a set stores 0 or 1 and writes the
                        normalised value back into the request */
    int32_t ugrp_id; /* the module's user group, BOA_DENY_NO_GROUP when none;
                        not a setting: a set ignores it, a get leaves it */
    uint32_t ip;     /* the one host left out of the group: IPv4 in network
                        order (as lan_host_entry.ip); 0 = none */
};
TAVRIN_CHECK_SIZE(struct boa_deny_cfg, 12);
TAVRIN_CHECK_OFFSET(struct boa_deny_cfg, enable, 0);
TAVRIN_CHECK_OFFSET(struct boa_deny_cfg, ugrp_id, 4);
TAVRIN_CHECK_OFFSET(struct boa_deny_cfg, ip, 8);
typedef struct boa_deny_cfg boa_deny_cfg;

TAVRIN_END_DECLS

#endif
