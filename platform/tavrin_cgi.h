/* Running a CGI program of the platform's web components (the VPN clients'
 * setting programs, for example) from a daemon. */
#ifndef TAVRIN_CGI_H
#define TAVRIN_CGI_H

#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

/* How long call_cgi lets a program run before it ends it, in seconds: short
 * of the 5 s an IPC client waits for its answer, so a request whose handler
 * runs a hanging program is still answered. */
#define CGI_TIME_LIMIT 3

/* Results of call_cgi. */
#define CGI_OK 0
#define CGI_BAD_ARGUMENT (-1) /* null path or text, or flags not 0 */
#define CGI_NO_PROCESS (-2)   /* the child process could not be made */
#define CGI_NOT_RUN (-3)      /* the program could not be executed (missing, not executable) */
#define CGI_FAILED (-4)       /* the program exited with a non-zero status */
#define CGI_CRASHED (-5)      /* a signal ended the program */
#define CGI_TIMED_OUT (-6)    /* still running after CGI_TIME_LIMIT seconds: ended with SIGKILL */

/* Runs the program at `path` (an absolute path, executed directly, no shell)
 * with `text` as its query, and returns when it has ended, at most
 * CGI_TIME_LIMIT seconds (plus the moment a killed program takes to go)
 * later. The text reaches the program twice, byte for byte: as its one
 * argument (argv[1]) and as the environment variable QUERY_STRING, with
 * REQUEST_METHOD=GET, as a web server hands a query to a CGI program.
 * `flags` must be 0.
 *
 * The program runs in a process group of its own with the caller's
 * descriptors 0-2 and no other, and with the default signal dispositions. call_cgi waits for that child alone,
 * by its pid, so it never collects a child the caller started; a program that
 * outlives the limit is sent SIGKILL with its process group and collected
 * before call_cgi returns. No process of it is left as a zombie.
 *
 * Returns CGI_OK when the program exited with status 0, else one of the
 * negative codes above. */
int call_cgi(const char *path, const char *text, int flags);

TAVRIN_END_DECLS

#endif
