/* The platform contract kit: rows of assumptions that the deliverables make
 * of libtavrin, and the helpers their checks share.
 *
 * Each row is one assumption. Its check runs in a child process of its own,
 * so that a crash, a hang or a leftover state of the library under test ends
 * that row alone; the child reports its verdict through a pipe. */
#ifndef KIT_CONTRACT_H
#define KIT_CONTRACT_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include "deliverables.h"
#include "kit_platform.h"
#include "services/ipc_args.h"

enum verdict {
    VERDICT_PASS,
    VERDICT_FAIL,
    VERDICT_UNSAFE,      /* the deliverables run, but a local client can harm the daemon */
    VERDICT_UNREACHABLE, /* the kit could not check it here; never counts as passed */
};
#define VERDICT_COUNT 4

#define OUTCOME_REASON_MAX 600

struct outcome {
    enum verdict verdict;
    char reason[OUTCOME_REASON_MAX];
};

typedef enum verdict (*check_fn)(struct outcome *out);

/* The row changes settings of the router that the kit cannot restore, so it
 * runs only with --writes. */
#define ROW_WRITES 1u
/* The row checks that the library exports what its `users` import from its
 * header (check_exports): its calls and title are made from the build's
 * table of imports (deliverables.h), and it is left out when they import
 * nothing from there. */
#define ROW_EXPORTS 2u
/* With ROW_EXPORTS: what they import from every header. */
#define ROW_ANY_HEADER 4u

struct row {
    const char *header; /* the platform header the assumption belongs to, then what the group is */
    const char *title;  /* "call: what the deliverables rely on"; null for ROW_EXPORTS */
    const char *calls;  /* the platform calls the check makes, separated by spaces */
    check_fn check;
    unsigned users;     /* the deliverables that rely on it (USER_*) */
    const char *relies; /* how they do: what breaks when it does not hold; null for ROW_EXPORTS */
    unsigned flags;
    unsigned seconds; /* time limit of the check; 0 = the default */
};

struct row_table {
    const struct row *rows;
    size_t count;
};

#define ROW_TABLE(rows)                    \
    {                                      \
        rows, sizeof rows / sizeof rows[0] \
    }

/* The tables of the check files, in the order they are run. */
extern const struct row_table ipc_rows, rules_rows, event_rows, time_rows, param_rows, led_rows,
    cgi_rows, util_rows, router_rows, wireless_rows, service_rows;

/* The row whose check runs in this process. */
const struct row *this_row(void);

/* The check of a ROW_EXPORTS row: every call of its list is exported. */
enum verdict check_exports(struct outcome *out);

/* Verdicts with their reason (printf-style; PASS may give none). */
enum verdict pass(struct outcome *out, const char *format, ...) __attribute__((format(printf, 2, 3)));
enum verdict fail(struct outcome *out, const char *format, ...) __attribute__((format(printf, 2, 3)));
enum verdict unsafe(struct outcome *out, const char *format, ...) __attribute__((format(printf, 2, 3)));
enum verdict unreachable(struct outcome *out, const char *format, ...) __attribute__((format(printf, 2, 3)));

/* A number as the text of a title ("within " KIT_TEXT(AT_ONCE_S) " s"), so
 * that a line quotes the constant the check uses. */
#define KIT_TEXT(x) KIT_TEXT_OF(x)
#define KIT_TEXT_OF(x) #x

/* Names the platform call about to run, so that a crash or hang of the check
 * is reported with it. */
void step(const char *call);

/* A child that a check forks calls this first: it lets go of the kit's
 * report pipe, so the row's end is seen even while that child lingers. */
void child_detach(void);

/* A directory of this row alone (removed after the row), and a path inside it. */
const char *row_dir(void);
void row_path(char *out, size_t size, const char *name);

/* Milliseconds of CLOCK_MONOTONIC. */
int64_t now_ms(void);
void sleep_ms(int ms);

/* The IPv4 address a.b.c.d as the platform holds it: its bytes in network
 * order. */
uint32_t ipv4_word(uint8_t a, uint8_t b, uint8_t c, uint8_t d);

/* Bytes of a recognisable pattern (seed 0-255), and where `data` first
 * departs from it (-1 when it does not). */
void fill_pattern(void *data, size_t size, unsigned seed);
long pattern_mismatch(const void *data, size_t size, unsigned seed);

/* A buffer with GUARD_SIZE guard bytes after `size` usable ones. */
#define GUARD_SIZE 64u
#define GUARD_BYTE 0xeeu
void *guarded_alloc(size_t size);
int guard_intact(const void *buffer, size_t size);
void guarded_free(void *buffer);

/* Waits for `pid` (a child of the caller) for at most `ms`; its status in
 * *status. 1 = collected, 0 = still running. */
int wait_child(pid_t pid, int ms, int *status);
/* Ends a child that has not been collected and collects it. */
void end_child(pid_t pid);

/* Whether a descriptor becomes readable within `ms`. */
int readable_within(int fd, int ms);

/* A listening AF_UNIX stream socket bound at `path` that nobody serves (the
 * kit's own stand-in for a broken server); -1 on failure. */
int raw_listener(const char *path);
/* A raw client connection to `path`; -1 on failure. */
int raw_connect(const char *path);

#endif
