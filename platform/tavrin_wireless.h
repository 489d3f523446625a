/* The platform's per-SSID record and the calls that read and write it. Two
 * bands (0 = "2.4G", 1 = "5G"), SSID numbers 0-4 in each. */
#ifndef TAVRIN_WIRELESS_H
#define TAVRIN_WIRELESS_H

#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

#define WL_SSID_CFG_SIZE 388

/* One SSID. The system reads and writes only the named fields; every other
 * byte travels unchanged from a read to the write. */
struct wl_ssid_cfg {
    int32_t size;         /* set to 388 by the caller before every call */
    uint8_t enable;       /* 1 = SSID on, 0 = off */
    uint8_t flag_inverse; /* 0 or 1 */
    uint8_t flag_plain;   /* 0 or 1 */
    char ssid[33];        /* network name, NUL-terminated */
    uint8_t hw_addr[6];
    uint8_t security;     /* security code (libassist's name table) */
    uint8_t cipher;       /* cipher code */
    char key[65];         /* pre-shared key, at most 64 characters and a NUL */
    uint8_t reserved_113[3];
    int32_t key_interval;
    uint8_t reserved_120[268];
};
TAVRIN_CHECK_SIZE(struct wl_ssid_cfg, WL_SSID_CFG_SIZE);
TAVRIN_CHECK_OFFSET(struct wl_ssid_cfg, size, 0);
TAVRIN_CHECK_OFFSET(struct wl_ssid_cfg, enable, 4);
TAVRIN_CHECK_OFFSET(struct wl_ssid_cfg, flag_inverse, 5);
TAVRIN_CHECK_OFFSET(struct wl_ssid_cfg, flag_plain, 6);
TAVRIN_CHECK_OFFSET(struct wl_ssid_cfg, ssid, 7);
TAVRIN_CHECK_OFFSET(struct wl_ssid_cfg, hw_addr, 40);
TAVRIN_CHECK_OFFSET(struct wl_ssid_cfg, security, 46);
TAVRIN_CHECK_OFFSET(struct wl_ssid_cfg, cipher, 47);
TAVRIN_CHECK_OFFSET(struct wl_ssid_cfg, key, 48);
TAVRIN_CHECK_OFFSET(struct wl_ssid_cfg, key_interval, 116);
typedef struct wl_ssid_cfg wl_ssid_cfg;

/* Reads SSID `ssid` of `band` into `cfg`, whose `size` the caller set to
 * 388. 0 = success and the record filled; a negative value = failure (the
 * record is then as the caller had it). */
int wl_get_ssid(int band, int ssid, wl_ssid_cfg *cfg);

TAVRIN_END_DECLS

#endif
