/* The platform's parameter-file service: a program describes its settings
 * as a tree of sections (txt_head), each mapping elements of a record in
 * memory to typed keys, and the service reads or writes the whole tree as
 * one text file.
 *
 * Sections and keys live inside the platform; callers refer to lists of them
 * through txt_list and hold a section through the txt_head that
 * txt_head_add returns, which stays valid for the life of the process. */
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
    char name[TXT_NAME_MAX]; /* section name, NUL-terminated */
    uint32_t handle;         /* this section's platform handle */
    uint32_t next;           /* next section in the same list, 0 = last */
    uint32_t count;          /* elements */
    uint32_t size;           /* bytes per element */
    uint32_t data_offset;    /* offset of element 0 in the base record */
    uint32_t attr;           /* caller's attribute bits, kept as given */
    struct txt_list keys;    /* the keys of one element */
    struct txt_list subheads;/* child sections */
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
 * base + data_offset + i * size (data_offset starts at 0), to `parent`.
 * `base` may be null only when count is 0. Returns the section, or null on
 * a null list or name, a name of TXT_NAME_MAX bytes or more, or when the
 * platform's tables are full. */
struct txt_head *txt_head_add(struct txt_list *parent, void *base, const char *name,
                              uint32_t count, uint32_t size);

/* Adds key `name` of `type` covering `width` bytes at `offset` inside each
 * element. 0 = success, -1 on a null argument, an unknown type, or a bad
 * width (type 1 and 2 take 4). */
int txt_add(struct txt_list *keys, const char *name, uint32_t width, uint32_t type,
            uint32_t offset);

/* Adds the keys of a time_union at `offset` inside each element; `entry` is
 * the window of element 0 (kept for checking). 0 = success. */
int igd_time_union_param_init(struct txt_list *keys, struct time_union *entry, uint32_t offset);

/* Opens a parameter file for reading; null when it cannot be opened. */
FILE *load_openparamefile(const char *path);

/* Reads every section of `root` from `stream`. 0 = success; non-zero when
 * the file is malformed, in which case records may be partly filled but
 * nothing outside them is written. Sections and keys the file lacks keep
 * their values; sections and keys the tree lacks are ignored. */
int txt_read_parame(FILE *stream, struct txt_list *root);

/* Opens `path` for a durable rewrite and returns a descriptor (> 0), or 0 on
 * failure. The new content becomes the file only when txt_write_parame
 * succeeds; until then the old file stays whole. */
int save_openparamefile(const char *path);

/* Writes every section of `root` to a descriptor from save_openparamefile
 * and commits it in place of the old file. 0 = success. The caller closes
 * the descriptor afterwards in either case. */
int txt_write_parame(int fd, struct txt_list *root);

/* Finishes a save, successful or not: removes temporary files a failed or
 * interrupted save left behind. 0 = success. */
int save_param(void);

TAVRIN_END_DECLS

#endif
