/* Event messages of the platform: a local bus of numbered groups. A message
 * is at most NLK_MSG_MAX bytes; the 32-bit word at byte 8 is its group
 * (NLK_GROUP_OFFSET), and each reader names the other words it tests. */
#ifndef TAVRIN_EVENT_H
#define TAVRIN_EVENT_H

#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

#define NLK_MSG_MAX 8192u
#define NLK_GROUP_OFFSET 8u
#define NLK_GROUP_BIT(g) (1u << ((g)-1u))

/* Groups the system reads. */
#define NLK_GROUP_HOSTS 5u  /* LAN hosts */
#define NLK_GROUP_WIFI 6u   /* Wi-Fi changes */
#define NLK_GROUP_SYSTEM 8u /* system; code 3 at byte 0 = shutdown */

/* The Wi-Fi change message (group 6), one form for every reader: the
 * wireless service posts it when it applies a change of a band's settings
 * or of an SSID record.
 *   byte  8: NLK_GROUP_WIFI
 *   byte 12: WIFI_EVENT_KIND (6)
 *   byte 16: WIFI_EVENT_BAND0 (2) for band 0, WIFI_EVENT_BAND1 (7) for band 1
 *   byte 40: payload word (the service's; passed on unchanged)
 *   byte 44: the SSID number 0-4 whose record changed, 0 for a band change
 * Every other byte is zero. */
#define WIFI_EVENT_KIND_OFFSET 12u
#define WIFI_EVENT_CODE_OFFSET 16u
#define WIFI_EVENT_PAYLOAD_OFFSET 40u
#define WIFI_EVENT_SSID_OFFSET 44u
#define WIFI_EVENT_SIZE 48u
#define WIFI_EVENT_KIND 6u
#define WIFI_EVENT_BAND0 2u
#define WIFI_EVENT_BAND1 7u

/* The host event (group 5): the platform posts it when a LAN host appears
 * or changes (code 0), or leaves the table (code 1).
 *   byte  4: HOST_EVENT_UP (0) or HOST_EVENT_GONE (1)
 *   byte  8: NLK_GROUP_HOSTS
 *   byte 36: the host's IPv4 address, network order (as in lan_host_entry)
 * Every other byte is zero. */
#define HOST_EVENT_CODE_OFFSET 4u
#define HOST_EVENT_IP_OFFSET 36u
#define HOST_EVENT_SIZE 40u
#define HOST_EVENT_UP 0u
#define HOST_EVENT_GONE 1u

/* A subscriber's handle, 32 bytes; word 6 is the socket descriptor that a
 * caller may wait on with select. */
struct nlk_handle {
    uint32_t group_mask; /* groups subscribed, bit g-1 = group g */
    uint32_t pid;        /* owner process */
    uint32_t seq;        /* subscription number within the process */
    uint32_t reserved[3];
    int32_t fd; /* descriptor, -1 when closed */
    uint32_t reserved2;
};
TAVRIN_CHECK_SIZE(struct nlk_handle, 32);
TAVRIN_CHECK_OFFSET(struct nlk_handle, group_mask, 0);
TAVRIN_CHECK_OFFSET(struct nlk_handle, fd, 24);

/* Starts the platform's message service for a kind of client (the daemon
 * passes 2, 0). Idempotent. 0 = success. */
int nlk_start_msg(int kind, int flags);

/* Opens an event socket that receives the messages of the groups in
 * `group_mask`. 0 = success; the descriptor is then in handle->fd. */
int __nlk_msg_init(struct nlk_handle *handle, uint32_t group_mask, int a, int b);

/* Messages that arrived while the subscriber's queue was full were dropped:
 * nlk_msg_recv answers this once (as a netlink socket answers ENOBUFS), and
 * the next calls read the messages that did fit, in order. */
#define NLK_MSG_LOST (-2)

/* Reads one message into `buffer` (at most `size` bytes). Returns its length
 * (of what was copied), NLK_MSG_LOST once after messages were dropped, -1 on
 * failure (a closed or unknown handle). Blocks until a message arrives
 * unless the caller waited for readability first: then it never blocks, and
 * answers 0 when the wake-up brought no message. A subscriber's queue holds
 * a large burst (on the host 512 KiB of messages), so one that keeps reading
 * loses nothing. A zeroed handle holding only the descriptor reads the
 * same: a caller may keep the descriptor alone. */
int nlk_msg_recv(struct nlk_handle *handle, void *buffer, uint32_t size);

/* Closes the event socket of `handle`. 0 = success. A socket closed with
 * close() instead (a caller that kept only the descriptor) leaves nothing
 * behind that keeps later sockets from opening or receiving. */
int nlk_msg_close(struct nlk_handle *handle);

TAVRIN_END_DECLS

#endif
