/* Runs the rows: each check in a child process of its own, with a time
 * limit, reporting one line per row; then the closing lines, one per
 * deliverable. */
#ifndef KIT_RUNNER_H
#define KIT_RUNNER_H

#include "contract.h"

struct run_options {
    int writes;       /* run the rows that change the router's settings */
    const char *only; /* run only rows whose title holds this text; null = all */
};

/* Rows whose verdict a deliverable's closing line names. */
#define TALLY_NOTED_MAX 256

struct tally {
    unsigned counts[VERDICT_COUNT];
    const char *header;                       /* the header whose rows were printed last */
    const struct row *noted[TALLY_NOTED_MAX]; /* the rows that failed or were unsafe, in order */
    enum verdict noted_verdict[TALLY_NOTED_MAX];
    unsigned noted_count;
};

/* Runs every row of `table` and prints its line; counts into `tally`. */
void run_table(const struct row_table *table, const struct run_options *options, struct tally *tally);

/* Prints the count of each verdict, then one line per deliverable: whether
 * it loads against the library (or which of its imports are missing) and
 * the checks that failed for it, each on a line of its own. */
void print_closing(const struct tally *tally);

/* The line's text of `row` as the report prints it. */
const char *title_of(const struct row *row);

#endif
