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
    uint8_t security; /* security code (libassist's name table) */
    uint8_t cipher;   /* cipher code */
    char key[65];     /* pre-shared key, at most 64 characters and a NUL */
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
 * record is then as the caller had it). Callers that need to tell success
 * apart take any non-zero result as failure; none other than 0 and negative
 * values is ever given. */
int wl_get_ssid(int band, int ssid, wl_ssid_cfg *cfg);

/* Stores SSID `ssid` of `band` from `cfg` and applies it. 0 = success;
 * non-zero = refused, nothing stored: a `size` other than 388, a name or
 * key without a NUL in its field, or a security or cipher code that has no
 * name. */
int wl_set_ssid(int band, int ssid, wl_ssid_cfg *cfg);

/* MAC filter lists: each SSID has a black and a white list of at most 32
 * hardware addresses of 6 bytes. */
#define WL_MAC_LIST_MAX 32
#define WL_MAC_LIST_BYTES 192 /* 32 entries of 6 bytes */
#define WL_MAC_KIND_WHITE 1
#define WL_MAC_KIND_BLACK 2
#define WL_MAC_OP_ADD 0
#define WL_MAC_OP_REMOVE 2

/* Writes the addresses of the list of `kind` into `list` (6 bytes each,
 * packed), never more than `max` entries (nor more than 32), and returns how
 * many; a negative value = failure (nothing written). */
int wireless_mac_filter_dump(int band, int ssid, int kind, int max, uint8_t *list);

/* Operation WL_MAC_OP_ADD puts the 6-byte `mac` at the end of the list of
 * `kind`, WL_MAC_OP_REMOVE takes it out. 0 = success; non-zero for a full
 * list, an unknown operation or kind. Adding an address already listed
 * succeeds and keeps one entry; removing an absent one succeeds and changes
 * nothing. */
int wireless_mac_filter_set(int op, int band, int ssid, int kind, const uint8_t *mac);

/* A host-name lookup, 932 bytes: the caller zeroes it, sets `action` to
 * HOST_NAME_ACTION_BY_MAC and the address; zel_hostname_action fills `name`
 * (32 bytes, not always terminated) when it knows the host. */
#define HOST_NAME_QUERY_SIZE 932
#define HOST_NAME_ACTION_BY_MAC 4
struct host_name_query {
    uint32_t reserved_0;
    int32_t action;
    uint8_t reserved_8[4];
    uint8_t mac[6];
    uint8_t reserved_18[99];
    char name[32];
    uint8_t reserved_149[783];
};
TAVRIN_CHECK_SIZE(struct host_name_query, HOST_NAME_QUERY_SIZE);
TAVRIN_CHECK_OFFSET(struct host_name_query, action, 4);
TAVRIN_CHECK_OFFSET(struct host_name_query, mac, 12);
TAVRIN_CHECK_OFFSET(struct host_name_query, name, 117);
TAVRIN_CHECK_OFFSET(struct host_name_query, reserved_149, 149);
typedef struct host_name_query host_name_query;

/* Answers `query`: for HOST_NAME_ACTION_BY_MAC the name of the LAN host with
 * that address. 0 = answered; non-zero (nothing written) for an unknown
 * action or host. */
int zel_hostname_action(host_name_query *query);

TAVRIN_END_DECLS

#endif
