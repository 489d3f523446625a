/* The deliverables whose reliance the kit checks, and what each of them
 * imports from the platform library, as the build read it from the linked
 * orvane, libassist and the static route facility's archives
 * (kit/imports.cmake writes the table). */
#ifndef KIT_DELIVERABLES_H
#define KIT_DELIVERABLES_H

#include <stddef.h>

#define USER_ORVANE 1u
#define USER_ASSIST 2u
#define USER_ROUTE 4u /* the static route facility, which no module calls yet */
#define USER_COUNT 3u

struct kit_import {
    const char *name;   /* a call or object of the platform */
    const char *header; /* its header in platform/ */
    unsigned users;     /* the deliverables that import it */
    unsigned weak;      /* those of them that import it weak: they load without it */
};

extern const struct kit_import kit_imports[];
extern const size_t kit_import_count;

/* The name of one deliverable ("orvane", "libassist", "the static route
 * facility"). */
const char *user_name(unsigned user);

/* The names of `users` joined ("orvane and libassist") into `out`. */
void users_text(unsigned users, char *out, size_t size);

#endif
