/* Address utilities, one-shot events and shell commands of the platform. */
#ifndef TAVRIN_UTIL_H
#define TAVRIN_UTIL_H

#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

/* 0 when `text` is a strict dotted IPv4 quad: four decimal parts 0-255 of
 * one to three digits, no sign, blank or other character; -1 otherwise. */
int ip_check_valid(const char *text);

/* Writes the network address of `dst` under `mask` (both dotted quads) into
 * `dst`, a buffer of at least 16 bytes, and returns the mask's prefix
 * length; -1 (buffer unchanged) when either text is not a dotted quad or the
 * mask's bits are not contiguous. */
int ip_mask_set(char *dst, const char *mask);

/* Non-zero when `addr` (network order) is not acceptable as a host under
 * `mask` (network order): its host part is all zeros or all ones, or the
 * mask is not contiguous. */
int ip_mask_check(uint32_t addr, uint32_t mask);

/* The dotted quad `text` as an address in network order; 0 when it is not
 * one. */
uint32_t str2ip(const char *text);

/* A one-shot event: the message goes to every subscriber of group `type`
 * (1 to 32) on the event bus. Layout of the message:
 *   byte  0: `type`
 *   byte  4: `length`
 *   byte  8: `type` again, as the group (NLK_GROUP_OFFSET)
 *   byte 12: the payload, `length` bytes (at most MSG_ONCE_PAYLOAD_MAX)
 * Returns the number of subscribers reached, or -1. */
#define MSG_ONCE_TYPE_OFFSET 0u
#define MSG_ONCE_LENGTH_OFFSET 4u
#define MSG_ONCE_PAYLOAD_OFFSET 12u
#define MSG_ONCE_PAYLOAD_MAX 1024u
int msg_send_once(int type, const void *payload, int length);

/* Formats a shell command and runs it with /bin/sh -c; waits for it. Its
 * exit status, 128 + signal when a signal ended it, or -1 when it could not
 * be run. */
int igd_exec(const char *format, ...) __attribute__((format(printf, 1, 2)));

TAVRIN_END_DECLS

#endif
