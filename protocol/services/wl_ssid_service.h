/* The wireless service's SSID commands (ipc_clientcall with service 1).
 *
 * WL_CMD_MAC_FILTER_OFF is the service's own command, sent by libassist when
 * an SSID's MAC filter is switched off:
 *   arg 1: band; arg 2: SSID number; arg 3: kind 5, a mac_filter_block
 *   (exactly 701 bytes, another length is refused). 0 = success.
 *
 * The WL_SSID_* commands below are private to the host platform: its
 * libtavrin implements wl_get_ssid, wl_set_ssid, wireless_mac_filter_dump,
 * wireless_mac_filter_set and the quick-setup mark by asking the simulated
 * service (wireless-sim) with them, so that every process of a sandbox sees
 * the same SSIDs. Argument 1 is always the band (so the service's fail
 * switch can be scoped to a band); WL_SSID_SELECT packs the rest of the
 * selector into argument 2.
 *   WL_SSID_CMD_GET      arg 2: SSID; arg 3: kind 5, wl_ssid_cfg (388)
 *   WL_SSID_CMD_SET      arg 2: SSID; arg 3: kind 5, wl_ssid_cfg to store
 *   WL_SSID_CMD_DUMP     arg 2: WL_SSID_SELECT(ssid, kind, 0); arg 3: kind 5,
 *                        the 192-byte list; the answer is the entry count
 *   WL_SSID_CMD_FILTER   arg 2: WL_SSID_SELECT(ssid, kind, op); arg 3: kind
 *                        5, the 6-byte address
 *   WL_SSID_CMD_SETUP_GET   answer: 1 while the quick setup is pending, else 0
 *   WL_SSID_CMD_SETUP_DONE  marks it done; 0 = success
 * Simulation controls of the same service (for `tavrin ssid` and tests),
 * next to the model's fail/band/reset controls:
 *   WL_SSID_CTL_PUT      arg 2: SSID; arg 3: kind 5, wl_ssid_cfg stored as
 *                        given, without the checks of WL_SSID_CMD_SET
 *   WL_SSID_CTL_UNREADABLE  arg 2: SSID; arg 3: kind 4, 1 = reads fail, 0 = not
 *   WL_SSID_CTL_LIST     arg 2: WL_SSID_SELECT(ssid, kind, 0); arg 3: kind 5,
 *                        the whole list, 6 bytes an entry (0-32 entries)
 *   WL_SSID_CTL_SETUP    arg 2: 1 = pending, 0 = done
 *   WL_SSID_CTL_FAIL_BAND   arg 1: WL_SSID_FAIL_SCOPE(band, count); arg 2: a
 *                        command; arg 3: a result: the next `count` requests
 *                        of that command for that band answer the result
 *                        (count 0: every one; result 0 removes the failure)
 * Every command and control answers -22 for a malformed request. */
#ifndef SERVICES_WL_SSID_SERVICE_H
#define SERVICES_WL_SSID_SERVICE_H

#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

/* The wireless service's number for ipc_clientcall, and where it listens on
 * a router that keeps the usual place. */
#define WL_SERVICE 1
#define WL_SERVICE_SOCKET "/tmp/wireless_ipc"

#define WL_CMD_MAC_FILTER_OFF 30027u

#define WL_SSID_CMD_GET 0xF101u
#define WL_SSID_CMD_SET 0xF102u
#define WL_SSID_CMD_DUMP 0xF103u
#define WL_SSID_CMD_FILTER 0xF104u
#define WL_SSID_CMD_SETUP_GET 0xF105u
#define WL_SSID_CMD_SETUP_DONE 0xF106u

#define WL_SSID_CTL_PUT 0xF111u
#define WL_SSID_CTL_UNREADABLE 0xF112u
#define WL_SSID_CTL_LIST 0xF113u
#define WL_SSID_CTL_SETUP 0xF114u
#define WL_SSID_CTL_FAIL_BAND 0xF115u

#define WL_SSID_FAIL_SCOPE(band, count) ((uint32_t)(band) | ((uint32_t)(count) << 8))

#define WL_SSID_SELECT(ssid, kind, op) \
    ((uint32_t)(ssid) | ((uint32_t)(kind) << 8) | ((uint32_t)(op) << 16))

#define WL_SSIDS_PER_BAND 5

/* Sent with WL_CMD_MAC_FILTER_OFF: byte 0 is 2, every other byte zero. */
#define MAC_FILTER_BLOCK_SIZE 701
#define MAC_FILTER_OFF_MODE 2
struct mac_filter_block {
    uint8_t mode;
    uint8_t reserved[700];
};
TAVRIN_CHECK_SIZE(struct mac_filter_block, MAC_FILTER_BLOCK_SIZE);
TAVRIN_CHECK_OFFSET(struct mac_filter_block, mode, 0);
TAVRIN_CHECK_OFFSET(struct mac_filter_block, reserved, 1);
typedef struct mac_filter_block mac_filter_block;

TAVRIN_END_DECLS

#endif
