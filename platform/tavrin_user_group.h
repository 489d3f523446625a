/* The platform's user groups (named sets of LAN address ranges) and the web
 * administration server's deny list of groups: a host whose address lies in
 * a range of a group on the deny list is refused by the web administration.
 * Addresses are IPv4 in network order, as in the LAN host entry. */
#ifndef TAVRIN_USER_GROUP_H
#define TAVRIN_USER_GROUP_H

#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

#define UGRP_NAME_MAX 32 /* name length with its NUL */
#define UGRP_ENTRY_MAX 256

/* One address range of a group, first and last address included; a single
 * host has its address in both. */
struct ugrp_entry {
    uint32_t first;
    uint32_t last;
};
TAVRIN_CHECK_SIZE(struct ugrp_entry, 8);
TAVRIN_CHECK_OFFSET(struct ugrp_entry, first, 0);
TAVRIN_CHECK_OFFSET(struct ugrp_entry, last, 4);
typedef struct ugrp_entry ugrp_entry;

/* Registers a group named `name` of `count` (1 to UGRP_ENTRY_MAX) ranges
 * from `entries`. Returns the new group's id (0 or more), negative on
 * failure (bad arguments, or the platform's registry is full). Names need
 * not be unique: each call makes a new group. */
int register_user_group(const char *name, int count, const ugrp_entry *entries);

/* Puts group `id` on the web administration's deny list. 0 = success,
 * negative = failure (no such group, or the list is full). */
int add_boa_deny_ugrp(int id);

/* Takes group `id` off the deny list. 0 = success, negative when it was not
 * on it. */
int del_boa_deny_ugrp(int id);

/* Removes group `id` of kind `kind` (0 = an address group) from the
 * registry, and from the deny list if it is still there. 0 = success,
 * negative when there is no such group. */
int unregister_group(int kind, int id);

TAVRIN_END_DECLS

#endif
