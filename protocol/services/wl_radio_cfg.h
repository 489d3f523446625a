/* The wireless service's per-band configuration block and the commands that
 * carry it (ipc_clientcall with service 1). libassist reads and writes the
 * block whole; only the bytes named here mean something to it, every other
 * byte travels unchanged from a read to the write. */
#ifndef SERVICES_WL_RADIO_CFG_H
#define SERVICES_WL_RADIO_CFG_H

#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

/* Commands of the wireless service. */
#define WL_CMD_RADIO_READ 29985u  /* arg 1: band; arg 2: kind 5, the 10528-byte block */
#define WL_CMD_RADIO_WRITE 29986u /* arg 1: band; arg 2: kind 5, the block to store and apply */
#define WL_CMD_BAND_QUERY 30042u  /* arg 1: band; non-zero answer: the band is available */

/* Values of wl_radio_cfg.bandwidth_code. */
#define WL_BANDWIDTH_AUTO 0u /* "20/40/80" */
#define WL_BANDWIDTH_20 2u
#define WL_BANDWIDTH_40 3u
#define WL_BANDWIDTH_20_40 4u
#define WL_BANDWIDTH_80 5u

struct wl_radio_cfg {
    uint8_t reserved_0;
    uint8_t radio_on; /* 1 = the band's radio is on, 0 = off */
    uint8_t reserved_2[8];
    uint8_t bandwidth_code; /* WL_BANDWIDTH_* */
    uint8_t reserved_11[8];
    uint8_t channel;   /* the band's channel setting */
    uint8_t aux_value; /* reported only */
    uint8_t reserved_21[10507];
};
TAVRIN_CHECK_SIZE(struct wl_radio_cfg, 10528);
TAVRIN_CHECK_OFFSET(struct wl_radio_cfg, radio_on, 1);
TAVRIN_CHECK_OFFSET(struct wl_radio_cfg, bandwidth_code, 10);
TAVRIN_CHECK_OFFSET(struct wl_radio_cfg, channel, 19);
TAVRIN_CHECK_OFFSET(struct wl_radio_cfg, aux_value, 20);

typedef struct wl_radio_cfg wl_radio_cfg;

TAVRIN_END_DECLS

#endif
