/* Event messages of the platform: a local bus of numbered groups. A message
 * is at most NLK_MSG_MAX bytes; the 32-bit word at byte 8 is its group
 * (NLK_GROUP_OFFSET), and each reader names the other words it tests. */
#ifndef TAVRIN_EVENT_H
#define TAVRIN_EVENT_H

#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

#define NLK_MSG_MAX 8192u
#define NLK_GROUP_OFFSET 8u
#define NLK_GROUP_BIT(g) (1u << ((g) - 1u))

/* A subscriber's handle, 32 bytes; word 6 is the socket descriptor that a
 * caller may wait on with select. */
struct nlk_handle {
    uint32_t group_mask; /* groups subscribed, bit g-1 = group g */
    uint32_t pid;        /* owner process */
    uint32_t seq;        /* subscription number within the process */
    uint32_t reserved[3];
    int32_t fd;          /* descriptor, -1 when closed */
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

/* Reads one message into `buffer` (at most `size` bytes). Returns its length,
 * negative on failure. Blocks until a message arrives unless the caller
 * waited for readability first. */
int nlk_msg_recv(struct nlk_handle *handle, void *buffer, uint32_t size);

/* Closes the event socket of `handle`. 0 = success. */
int nlk_msg_close(struct nlk_handle *handle);

TAVRIN_END_DECLS

#endif
