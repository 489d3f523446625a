/* The platform library under check: loaded at run time, its calls looked
 * up one by one (kit_platform.h), and the file it came from checked. */
#ifndef KIT_LIBRARY_H
#define KIT_LIBRARY_H

#include <stddef.h>

/* Loads the library at `path`, or with a null `path` the libtavrin.so the
 * loader's search finds (LD_LIBRARY_PATH, then the system's folders), and
 * fills the pointer of every platform call and object it has. Then checks
 * that each of them lies in that very file: a library that is not the file
 * named, or whose calls come from another object, would have the kit check
 * something else. 0, or -1 with the reason in `why`. */
int library_load(const char *path, char *why, size_t size);

/* The file the calls came from (after library_load). */
const char *library_file(void);

/* Whether the library exports `name` (a call or an object). */
int library_has(const char *name);

#endif
