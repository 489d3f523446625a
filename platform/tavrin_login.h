/* The platform's accounts: an array of login entries, the administrator's
 * ("admin") among them. An entry's password is a secret: callers never log,
 * print or echo it, and wipe every copy of the area when done. */
#ifndef TAVRIN_LOGIN_H
#define TAVRIN_LOGIN_H

#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

#define LOGIN_ENTRY_SIZE 108
#define LOGIN_AREA_ENTRIES 20
#define LOGIN_AREA_SIZE (LOGIN_ENTRY_SIZE * LOGIN_AREA_ENTRIES) /* 2160 */
#define LOGIN_NAME_SIZE 33
#define LOGIN_PASSWD_SIZE 65
#define LOGIN_PASSWD_MAX 64 /* characters; the field's last byte stays NUL */

/* One account. Only the named fields mean something to the system; every
 * other byte travels unchanged from get_login_config to mod_login_config. */
struct login_entry {
    uint8_t reserved_0[4];
    char username[LOGIN_NAME_SIZE]; /* NUL-terminated */
    char passwd[LOGIN_PASSWD_SIZE]; /* NUL-terminated, at most 64 characters */
    uint8_t reserved_102[6];
};
TAVRIN_CHECK_SIZE(struct login_entry, LOGIN_ENTRY_SIZE);
TAVRIN_CHECK_OFFSET(struct login_entry, reserved_0, 0);
TAVRIN_CHECK_OFFSET(struct login_entry, username, 4);
TAVRIN_CHECK_OFFSET(struct login_entry, passwd, 37);
TAVRIN_CHECK_OFFSET(struct login_entry, reserved_102, 102);
typedef struct login_entry login_entry;

/* Fills the zeroed LOGIN_AREA_SIZE-byte `area` with the login entries,
 * packed from its start. Returns how many it wrote; 0 or less means none. */
int get_login_config(void *area);

/* Stores `entry` as the account of the same user name. 0 = the stored
 * account was updated. */
int mod_login_config(const login_entry *entry);

TAVRIN_END_DECLS

#endif
