/* Running a CGI program of the platform's web components (the VPN clients'
 * setting programs, for example) from a daemon. */
#ifndef TAVRIN_CGI_H
#define TAVRIN_CGI_H

#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

/* How long call_cgi lets a program run before it ends it, in seconds. */
#define CGI_TIME_LIMIT 2
/* How long the programs that one IPC request's handler runs may take
 * together, in seconds, counted from the start of the first: short of the
 * 5 s an IPC client waits for its answer, so a request whose handler runs
 * two hanging programs (each within CGI_TIME_LIMIT) is still answered, and
 * no request holds the server longer, whatever its handler runs. */
#define CGI_REQUEST_LIMIT 4
/* How long call_cgi holds back a program that it stopped at its time
 * limit, in seconds: a call meanwhile does not start it and returns
 * CGI_TIMED_OUT at once, so requests queued behind a hanging program are
 * answered without waiting for it again. */
#define CGI_BACKOFF_TIME 30
/* What a program writes to its standard output and error reaches the
 * caller's console up to this many bytes; the rest is dropped, and a console
 * line then says how much. */
#define CGI_OUTPUT_LIMIT 4096u

/* Results of call_cgi. */
#define CGI_OK 0
#define CGI_BAD_ARGUMENT (-1) /* null path or text, or flags not 0 */
#define CGI_NO_PROCESS (-2)   /* the child process could not be made */
#define CGI_NOT_RUN (-3)      /* the program could not be executed (missing, not executable) */
#define CGI_FAILED (-4)       /* the program exited with a non-zero status */
#define CGI_CRASHED (-5)      /* a signal ended the program */
#define CGI_TIMED_OUT (-6)    /* still running at its limit: ended with SIGKILL; or not started, the request's time used up or the program held back */

/* Runs the program at `path` (an absolute path, executed directly, no shell)
 * with `text` as its query, and returns when it has ended, at most
 * CGI_TIME_LIMIT seconds (plus the moment a killed program takes to go)
 * later. Called while this process's IPC server runs a request's handler,
 * it also ends the program when CGI_REQUEST_LIMIT seconds have passed since
 * the request's first program started, and does not start one after that
 * (CGI_TIMED_OUT). The text reaches the program twice, byte for byte: as its
 * one argument (argv[1]) and as the environment variable QUERY_STRING, with
 * REQUEST_METHOD=GET, as a web server hands a query to a CGI program.
 * `flags` must be 0.
 *
 * The program runs in a process group of its own with the default signal
 * dispositions, the caller's descriptor 0, and as 1 and 2 a pipe that
 * call_cgi reads while it waits: the first CGI_OUTPUT_LIMIT bytes go on to
 * the console (a console that does not take them at once loses them), the
 * rest is dropped, so a program can neither block the caller by writing nor
 * fill its console. It has no other descriptor. call_cgi waits for that
 * child alone, by its pid, so it never collects a child the caller started;
 * the wait wakes when the program ends, not in steps. A program that
 * outlives its limit is sent SIGKILL with its process group and collected
 * before call_cgi returns, and one console line names it and the limit;
 * it is then held back for CGI_BACKOFF_TIME (see there). No process of it
 * is left as a zombie.
 *
 * Returns CGI_OK when the program exited with status 0, else one of the
 * negative codes above. */
int call_cgi(const char *path, const char *text, int flags);

TAVRIN_END_DECLS

#endif
