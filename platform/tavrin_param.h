/* The platform's parameter-file service: a program describes its settings
 * as a tree of sections (txt_head), each mapping elements of a record in
 * memory to typed keys, and the service reads or writes the whole tree as
 * one text file (docs/parameter-file.md describes the format).
 *
 * Sections and keys live in fixed pools inside the platform; callers refer
 * to lists of them through txt_list and hold a section through the txt_head
 * that txt_head_add returns. Adding to a list that was emptied (first and
 * count 0) releases what was added to that same list before, with the
 * children and keys of those sections; a txt_head stays valid until then. */
#ifndef TAVRIN_PARAM_H
#define TAVRIN_PARAM_H

#include <stdio.h>

#include "tavrin_abi.h"
#include "tavrin_time.h"

TAVRIN_BEGIN_DECLS

/* A list of sections or of keys. Zero-initialised it is empty. */
struct txt_list {
    uint32_t first; /* platform handle of the first entry, 0 = none */
    uint32_t count; /* entries in the list */
};
TAVRIN_CHECK_SIZE(struct txt_list, 8);

/* Resets a section's record to its defaults. */
typedef void (*txt_default_fn)(void);

#define TXT_NAME_MAX 32u

struct txt_head {
    char name[TXT_NAME_MAX];  /* section name, NUL-terminated */
    uint32_t handle;          /* this section's platform handle */
    uint32_t next;            /* next section in the same list, 0 = last */
    uint32_t count;           /* elements */
    uint32_t size;            /* bytes per element */
    uint32_t data_offset;     /* offset of element 0 in the base record */
    uint32_t attr;            /* caller's attribute bits, kept as given */
    struct txt_list keys;     /* the keys of one element */
    struct txt_list subheads; /* child sections */
    /* Address of the section's txt_default_fn (0 = none), widened to 64 bits
     * so the record has one layout on every target; set it with
     * txt_head_set_default. */
    uint64_t set_default;
};
TAVRIN_CHECK_SIZE(struct txt_head, 80);
TAVRIN_CHECK_OFFSET(struct txt_head, name, 0);
TAVRIN_CHECK_OFFSET(struct txt_head, handle, 32);
TAVRIN_CHECK_OFFSET(struct txt_head, next, 36);
TAVRIN_CHECK_OFFSET(struct txt_head, count, 40);
TAVRIN_CHECK_OFFSET(struct txt_head, size, 44);
TAVRIN_CHECK_OFFSET(struct txt_head, data_offset, 48);
TAVRIN_CHECK_OFFSET(struct txt_head, attr, 52);
TAVRIN_CHECK_OFFSET(struct txt_head, keys, 56);
TAVRIN_CHECK_OFFSET(struct txt_head, subheads, 64);
TAVRIN_CHECK_OFFSET(struct txt_head, set_default, 72);

static inline void txt_head_set_default(struct txt_head *head, txt_default_fn fn)
{
    head->set_default = (uint64_t)(uintptr_t)fn;
}

/* Key types for txt_add. */
#define TXT_TYPE_TEXT 0u /* NUL-terminated text in a field of `width` bytes */
#define TXT_TYPE_IPV4 1u /* IPv4 address, 4 bytes in network order */
#define TXT_TYPE_INT 2u  /* signed 32-bit integer, native order */

/* Appends a section of `count` elements of `size` bytes, element i at
 * base + data_offset + i * size (data_offset starts at 0; a caller may set
 * it after the add, and reads and writes use its value then), to `parent`.
 * `base` may be null only when count is 0. Names are 1 to TXT_NAME_MAX - 1
 * letters, digits, '_', '-' or '.'. Returns the section, or null on a null
 * list or name, a bad name or one a sibling has, a null base with elements,
 * count * size above 32 bits, a broken list, or a full pool. attr and
 * set_default are kept for the caller; the service does not act on them. */
struct txt_head *txt_head_add(struct txt_list *parent, void *base, const char *name,
                              uint32_t count, uint32_t size);

/* Adds key `name` (named as sections are, unique in the list) of `type`
 * covering `width` bytes at `offset` inside each element. 0 = success; -1 a
 * null argument, -2 an unknown type, -3 a bad width (type 0 takes 1 or more,
 * types 1 and 2 take 4), -4 a bad or taken name, -5 a broken list, -6 the
 * key does not fit in the element of the section that holds `keys`, -7 the
 * pool is full. */
int txt_add(struct txt_list *keys, const char *name, uint32_t width, uint32_t type,
            uint32_t offset);

/* Adds the four keys of a time_union at `offset` inside each element:
 * "window.enabled", "window.days", "window.start" and "window.end" (a
 * second window in the same list "window2.*", and so on). `entry` is the
 * window of element 0 and must not be null. 0 = success; -1 a null
 * argument, -2 an offset too large, -3 a broken list, -4 the window does
 * not fit in the element, -5 the pool is full, -6 a key took one of the
 * names. Nothing is added on failure. */
int igd_time_union_param_init(struct txt_list *keys, struct time_union *entry, uint32_t offset);

/* Opens a parameter file for reading; null when it cannot be opened or is
 * not a regular file. Never blocks (a FIFO at the path gives null). */
FILE *load_openparamefile(const char *path);

/* Reads every section of `root` from `stream`. The whole file is checked
 * first: on failure no record changes. Sections and keys the file lacks
 * keep their values; sections and keys the tree lacks are ignored. 0 =
 * success; -1 a null argument, -2 unreadable or larger than 1 MiB, -3
 * binary data, -4 a malformed line, -5 a value that does not fit its key,
 * -6 an element number past the section's count, -7 a section or key given
 * twice, -8 the registered tree is broken. */
int txt_read_parame(FILE *stream, struct txt_list *root);

/* Opens `path` for a durable rewrite (creating its directory if needed) and
 * returns a descriptor of a new temporary file beside it, never 0, 1 or 2;
 * 0 on failure. The new content becomes the file only when txt_write_parame
 * succeeds; until then the old file stays whole. */
int save_openparamefile(const char *path);

/* Writes every section of `root` to a descriptor from save_openparamefile,
 * flushes it to disk and renames it over the old file, then flushes the
 * directory: a kill or power cut leaves the complete old or new file.
 * 0 = success; -1 not a descriptor from save_openparamefile, -2 the tree is
 * broken, -3 writing, -4 flushing or -5 renaming failed (the old file is
 * then untouched and the temporary file gone). The caller closes the
 * descriptor afterwards in either case. */
int txt_write_parame(int fd, struct txt_list *root);

/* Finishes a save, successful or not: removes the temporary files of saves
 * that were opened but never written, and those of processes that no longer
 * run. 0 = success. */
int save_param(void);

TAVRIN_END_DECLS

#endif
