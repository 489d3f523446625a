/* The static route facility: the domestic list and a table of static
 * routes, installed into routing table 40, reported as events 29 and 30. */
#ifndef STATIC_ROUTE_H
#define STATIC_ROUTE_H

#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

#define STATIC_ROUTE_TABLE 40
#define STATIC_ROUTE_SLOTS 1000
#define STATIC_ROUTE_EVENT_ADD 29
#define STATIC_ROUTE_EVENT_DEL 30
#define STATIC_ROUTE_EVENT_SIZE 12 /* str2ip of dst, mask, gw */
#define DOMESTIC_LIST_PATH "/app/orvane/bin/domestic_url.txt"
#define DOMESTIC_LINE_MAX 126     /* characters of one list line */
#define DOMESTIC_LIST_MAX 4194304 /* bytes of the list read at most */

struct static_route_rec {
    int32_t used;  /* 1 while a slot holds it */
    char type[32]; /* "NET" or "HOST" */
    char dst[24];  /* dotted IPv4 texts, NUL-terminated */
    char mask[24];
    char gw[24];
};
TAVRIN_CHECK_SIZE(struct static_route_rec, 108);
TAVRIN_CHECK_OFFSET(struct static_route_rec, used, 0);
TAVRIN_CHECK_OFFSET(struct static_route_rec, type, 4);
TAVRIN_CHECK_OFFSET(struct static_route_rec, dst, 36);
TAVRIN_CHECK_OFFSET(struct static_route_rec, mask, 60);
TAVRIN_CHECK_OFFSET(struct static_route_rec, gw, 84);
typedef struct static_route_rec static_route_rec;

/* The table; slot i is free while route_slots[i].used is 0. */
extern static_route_rec route_slots[STATIC_ROUTE_SLOTS];
/* 1 once static_route_table_add tried to open the connection. */
extern int route_nl_tried;

int static_route_add(const static_route_rec *rec);
int static_route_del(const static_route_rec *rec);

int route_slot_add(const static_route_rec *rec);
int route_slot_del(const static_route_rec *rec);
int route_slot_modify(const static_route_rec *new_rec, const static_route_rec *old_rec);
static_route_rec *route_slot_find(const static_route_rec *rec);
int route_host_check(const static_route_rec *rec);
int route_slots_list(static_route_rec *out, uint32_t max, uint32_t *cursor);
void route_slots_restore(void);
int route_table_flush(void);

/* Writes the dotted netmask of `bits` leading ones (at least 16 bytes). */
int mask_bits_to_str(int bits, char *out);
int static_route_table_add(const char *ifname);

int already_running(const char *path);
int lock_whole_file(int fd);

/* One domestic-list line split and checked. */
struct domestic_line {
    char addr[64];     /* the address part (a rejected line's start) */
    char bits[64];     /* the mask-bit part */
    uint32_t dst;      /* str2ip of the address */
    int32_t mask_bits; /* 0-32 */
};
typedef struct domestic_line domestic_line;

/* `line` is the `length` bytes before the newline; its text ends at a NUL
 * if it holds one. 0 with every field filled; 1 the address is not one, or
 * the line is longer than DOMESTIC_LINE_MAX (named in `addr`); 2 the mask
 * bits are not 0-32 (their text in `bits`); -1 a null argument. */
int domestic_line_parse(const char *line, size_t length, domestic_line *out);

/* Checks a record's texts within their fields and converts them: 0, or -1
 * when `type` has no NUL or `dst`, `mask` or `gw` is not a dotted address. */
int static_route_rec_read(const static_route_rec *rec, uint32_t *dst, uint32_t *mask, uint32_t *gw);

TAVRIN_END_DECLS

#endif
