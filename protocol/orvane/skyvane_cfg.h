/* The Wi-Fi credential broadcaster's record: the daemon's "skyvane_ctrl"
 * module keeps it as its state and configuration, and clients read and write
 * it whole over the daemon's IPC socket (SKYVANE_CMD_* in orvane_ipc.h).
 * Native byte order; one layout for C and C++. */
#ifndef SKYVANE_CFG_H
#define SKYVANE_CFG_H

#include "orvane/orvane_ipc.h"
#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

#define SKYVANE_QUID_SIZE 32
#define SKYVANE_ON_SECONDS 180u /* the switch goes off this long after switch-on */

struct skyvane_cfg {
    int32_t enable;               /* non-zero = on, stored as a set gives it */
    int32_t pid;                  /* the running sl_snd child, 0 = none; read-only */
    char quid[SKYVANE_QUID_SIZE]; /* handed to sl_snd after "-u"; a set keeps 31 characters */
    uint32_t start_time;          /* uptime of the switch-on; read-only */
};
TAVRIN_CHECK_SIZE(struct skyvane_cfg, 44);
TAVRIN_CHECK_OFFSET(struct skyvane_cfg, enable, 0);
TAVRIN_CHECK_OFFSET(struct skyvane_cfg, pid, 4);
TAVRIN_CHECK_OFFSET(struct skyvane_cfg, quid, 8);
TAVRIN_CHECK_OFFSET(struct skyvane_cfg, start_time, 40);

typedef struct skyvane_cfg skyvane_cfg;

TAVRIN_END_DECLS

#endif
