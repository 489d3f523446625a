/* The platform's WISP service, which joins another Wi-Fi network as the
 * router's uplink. It listens on WISP_PATH; arguments follow the typed IPC
 * convention (an unused argument is {4, 4, 0}):
 *
 *   WISP_CMD_SET  hand over the upstream network
 *                 arg 1: wisp_ssid_rec, arg 2: wisp_radio_rec, arg 3: 0
 *
 * 0 = the service took the settings. The service keeps what it took in its
 * configuration file WISP_CONFIG_PATH, lines of items "name=value;;" (a line
 * may hold several); readers look for "enable=" (a decimal integer, 1 while
 * WISP is on) and "bssid=" (six hexadecimal bytes separated by ":").
 *
 * libassist and the simulated service share these layouts, so they are
 * defined here once. Multi-byte numbers are in the host's byte order; every
 * byte without a name is zero. */
#ifndef ASSIST_WISP_H
#define ASSIST_WISP_H

#include "tavrin_abi.h"

#define WISP_PATH "/tmp/igd_wisp_ipc"
#define WISP_CONFIG_PATH "/app/app_config/igd_wisp/config"
#define WISP_CMD_SET 9u

#define WISP_SSID_MAX 32 /* characters of an SSID */
#define WISP_KEY_MAX 64  /* characters of a key */

/* Names and secret of the upstream network, 202 bytes. */
struct wisp_ssid_rec {
    uint8_t reserved[98];
    char ssid[WISP_SSID_MAX]; /* padded with NUL; 32 characters fill it without one */
    uint8_t ssid_end;         /* always 0: ends a full SSID */
    uint8_t reserved2[6];
    char key[WISP_KEY_MAX]; /* padded with NUL; 64 characters fill it without one */
    uint8_t key_end;        /* always 0: ends a full key */
};
TAVRIN_CHECK_SIZE(struct wisp_ssid_rec, 202);
TAVRIN_CHECK_OFFSET(struct wisp_ssid_rec, reserved, 0);
TAVRIN_CHECK_OFFSET(struct wisp_ssid_rec, ssid, 98);
TAVRIN_CHECK_OFFSET(struct wisp_ssid_rec, ssid_end, 130);
TAVRIN_CHECK_OFFSET(struct wisp_ssid_rec, reserved2, 131);
TAVRIN_CHECK_OFFSET(struct wisp_ssid_rec, key, 137);
TAVRIN_CHECK_OFFSET(struct wisp_ssid_rec, key_end, 201);

/* Radio side of the upstream network, 64 bytes. */
struct wisp_radio_rec {
    int32_t size; /* the block's own size: always 64 */
    uint8_t reserved[33];
    uint8_t bssid[6]; /* the upstream access point, raw bytes */
    uint8_t reserved2;
    uint16_t channel;   /* low 16 bits of the channel number */
    uint16_t bandwidth; /* 20, 40 or 80 MHz; 0 for a text outside the table */
    uint8_t security;   /* security-mode code; 255 for an unknown name */
    uint8_t cipher;     /* cipher code; 255 for an unknown name */
    uint8_t reserved3[14];
};
TAVRIN_CHECK_SIZE(struct wisp_radio_rec, 64);
TAVRIN_CHECK_OFFSET(struct wisp_radio_rec, size, 0);
TAVRIN_CHECK_OFFSET(struct wisp_radio_rec, reserved, 4);
TAVRIN_CHECK_OFFSET(struct wisp_radio_rec, bssid, 37);
TAVRIN_CHECK_OFFSET(struct wisp_radio_rec, reserved2, 43);
TAVRIN_CHECK_OFFSET(struct wisp_radio_rec, channel, 44);
TAVRIN_CHECK_OFFSET(struct wisp_radio_rec, bandwidth, 46);
TAVRIN_CHECK_OFFSET(struct wisp_radio_rec, security, 48);
TAVRIN_CHECK_OFFSET(struct wisp_radio_rec, cipher, 49);
TAVRIN_CHECK_OFFSET(struct wisp_radio_rec, reserved3, 50);

#endif
