/* Runs the rows: each check in a child process of its own, with a time
 * limit, reporting one line per row. */
#ifndef KIT_RUNNER_H
#define KIT_RUNNER_H

#include "contract.h"

struct run_options {
    int writes;       /* run the rows that change the router's settings */
    const char *only; /* run only rows whose title holds this text; null = all */
};

struct tally {
    unsigned passed, failed, unreachable;
    const char *header; /* the header whose rows were printed last */
};

/* Runs every row of `table` and prints its line; counts into `tally`. */
void run_table(const struct row_table *table, const struct run_options *options, struct tally *tally);

/* Whether the library in use exports `name` (a call or a variable). */
int library_has(const char *name);

#endif
