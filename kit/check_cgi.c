/* Running a CGI program (tavrin_cgi.h), as the VPN route module hands its
 * switches to the VPN clients' programs. The programs are sh scripts the
 * kit writes into the row's directory. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "contract.h"
#include "tavrin_cgi.h"

/* A descriptor of the caller that the program must not see. dash takes
 * single-digit descriptors only. */
#define PROBE_FD 9
/* No shell sees this text: it must arrive byte for byte. */
#define CGI_TEXT "total_policy_route_enable=1&x=a b 'q' \"d\" $HOME;`x`\\"

/* Writes an executable script `name` into the row's directory; its path
 * in `path`. */
static int write_script(char *path, size_t size, const char *name, const char *body)
{
    row_path(path, size, name);
    FILE *f = fopen(path, "w");
    if (!f)
        return -1;
    fprintf(f, "#!/bin/sh\n%s", body);
    /* Closing comes before any run: it writes out the buffered text, whose errors show up here,
       and Linux refuses to execute a file that is still open for writing. */
    if (fclose(f) != 0)
        return -1;
    return chmod(path, 0700);
}

/* Whether the kit can run a program of the row's directory itself: a
 * directory mounted noexec would fail every check for a reason of its own.
 * 0, or the row is not reachable. */
static int runnable(struct outcome *out)
{
    char probe[200];
    if (write_script(probe, sizeof probe, "probe.cgi", "exit 0\n") != 0) {
        fail(out, "the kit cannot write a program into %s: %s", row_dir(), strerror(errno));
        return -1;
    }
    pid_t pid = fork();
    if (pid == 0) {
        for (int fd = 3; fd < 1024; ++fd)
            close(fd);
        /* Executes the file by its path rather than through `sh file`, because only a direct
           execution meets the noexec mount and the mode bits. A failure ends as 127, which the
           status test below rejects. */
        execl(probe, probe, (char *)NULL);
        _exit(127);
    }
    int status = 0;
    const int collected = pid > 0 && wait_child(pid, 5000, &status);
    /* A probe that has not ended within 5 seconds is ended here, so it does not stay behind when
       the row gives up. */
    if (pid > 0 && !collected)
        end_child(pid);
    if (!collected || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        unreachable(out, "the kit cannot run programs in %s (mounted noexec? set TMPDIR to another directory)",
                    row_dir());
        return -1;
    }
    return 0;
}

/* A program of the row's directory, `name` with `body`, where the kit can
 * run programs: 0, or the row failed or is not reachable. */
static int ready_program(struct outcome *out, char *path, size_t size, const char *name, const char *body)
{
    /* The probe goes first so that an environment that cannot run scripts is reported as
       unreachable, not as a fault of call_cgi. */
    if (runnable(out) != 0)
        return -1;
    if (write_script(path, size, name, body) != 0) {
        fail(out, "the kit cannot write its program: %s", strerror(errno));
        return -1;
    }
    return 0;
}

/* Runs call_cgi and stores in `took` the milliseconds from before the call to after its return, so
   starting and collecting the program count too. */
static int timed_cgi(const char *path, const char *text, int64_t *took)
{
    const int64_t start = now_ms();
    step("call_cgi");
    int r = call_cgi(path, text, 0);
    *took = now_ms() - start;
    return r;
}

/* What the program saw, one line each, or NULL. */
static char *read_seen(const char *path)
{
    /* One buffer serves every call, so a result lasts only until the next read. At most 1023 bytes
       are kept; the last place is for the terminator. */
    static char seen[1024];
    FILE *f = fopen(path, "r");
    if (!f)
        return NULL;
    size_t n = fread(seen, 1, sizeof seen - 1, f);
    fclose(f);
    seen[n] = '\0';
    return seen;
}

static enum verdict check_runs(struct outcome *out)
{
    char script[200], seen_path[200], body[600];
    row_path(seen_path, sizeof seen_path, "seen");
    snprintf(body, sizeof body,
             "{ printf '%%s\\n' \"$1\" \"${QUERY_STRING-unset}\" \"${REQUEST_METHOD-unset}\" \"$#\"; } > '%s'\n",
             seen_path);
    if (ready_program(out, script, sizeof script, "ok.cgi", body) != 0)
        return out->verdict;
    int64_t took;
    int r = timed_cgi(script, CGI_TEXT, &took); /* the daemon does not look at it */
    const char *seen = read_seen(seen_path);
    char expected[600];
    snprintf(expected, sizeof expected, "%s\n%s\nGET\n1\n", CGI_TEXT, CGI_TEXT);
    if (!seen)
        return fail(out, "the program did not run (it leaves a file); call_cgi gave %d", r);
    if (strcmp(seen, expected) != 0)
        return fail(out, "the program saw argv[1], QUERY_STRING, REQUEST_METHOD and the argument count as:\n%s",
                    seen);
    return pass(out, NULL);
}

static enum verdict check_descriptors(struct outcome *out)
{
    char script[200], seen_path[200], body[600];
    row_path(seen_path, sizeof seen_path, "seen");
    snprintf(body, sizeof body,
             "{ if ( true <&%d ) 2>/dev/null; then echo open; else echo closed; fi\n"
             "  sed -n 's/^SigIgn:[[:space:]]*//p' /proc/self/status 2>/dev/null; } > '%s'\n",
             PROBE_FD, seen_path);
    if (ready_program(out, script, sizeof script, "fds.cgi", body) != 0)
        return out->verdict;
    int probe = open("/dev/null", O_RDONLY);
    if (probe < 0 || dup2(probe, PROBE_FD) != PROBE_FD)
        return fail(out, "the kit cannot open descriptor %d", PROBE_FD);
    signal(SIGUSR1, SIG_IGN); /* the program must start with every signal at its default */
    int64_t took;
    int r = timed_cgi(script, "x=1", &took);
    signal(SIGUSR1, SIG_DFL);
    close(PROBE_FD);
    close(probe);
    const char *seen = read_seen(seen_path);
    if (!seen)
        return fail(out, "the program did not run (it leaves a file); call_cgi gave %d", r);
    if (strncmp(seen, "open", 4) == 0)
        return fail(out, "the program inherited the caller's descriptor %d", PROBE_FD);
    const char *ignored = strchr(seen, '\n');
    if (ignored && ignored[1] && strspn(ignored + 1, "0\n") != strlen(ignored + 1))
        return fail(out, "the program started with signals ignored (SigIgn %.16s)", ignored + 1);
    return pass(out, NULL);
}

/* Whether a process `pid` is gone (collected, not a zombie). Signal 0
 * sends nothing. */
static int gone_within(pid_t pid, int ms)
{
    /* A zombie still answers signal 0, so only ESRCH counts as gone. With `ms` 0 there is a single
       try and no sleep. */
    const int64_t end = now_ms() + ms;
    while (kill(pid, 0) == 0 || errno != ESRCH) {
        if (now_ms() >= end)
            return 0;
        sleep_ms(20);
    }
    return 1;
}

static enum verdict check_time_limit(struct outcome *out)
{
    char script[200], pids[200], body[600];
    row_path(pids, sizeof pids, "pids");
    /* The program and a child in its group, both hanging. */
    snprintf(body, sizeof body, "sleep 60 &\necho $$ $! > '%s'\nwait\n", pids);
    if (ready_program(out, script, sizeof script, "hang.cgi", body) != 0)
        return out->verdict;
    int64_t took;
    int r = timed_cgi(script, "x=1", &took);
    long program = 0, child = 0;
    FILE *f = fopen(pids, "r");
    if (f) {
        if (fscanf(f, "%ld %ld", &program, &child) != 2)
            program = child = 0;
        fclose(f);
    }
    if (took < CGI_TIME_LIMIT * 1000 - 200 || took > CGI_TIME_LIMIT * 1000 + 1500)
        return fail(out, "a program that hangs was ended after %lld ms (the limit is %d s; call_cgi gave %d)",
                    (long long)took, CGI_TIME_LIMIT, r);
    if (program <= 0 || child <= 0)
        return fail(out, "the program did not say its pids");
    if (!gone_within((pid_t)program, 0))
        return fail(out, "the program is still there (a zombie or running) after call_cgi returned");
    if (!gone_within((pid_t)child, 2000))
        return fail(out, "the program's child in its process group outlived it");
    return pass(out, "%lld ms, call_cgi gave %d", (long long)took, r);
}

static enum verdict check_own_children(struct outcome *out)
{
    char script[200];
    if (ready_program(out, script, sizeof script, "slow.cgi", "sleep 1\n") != 0)
        return out->verdict;
    pid_t ended = fork();
    if (ended == 0)
        _exit(7);
    pid_t ending = fork();
    if (ending == 0) {
        child_detach();
        sleep_ms(200); /* ends while call_cgi waits */
        _exit(8);
    }
    if (ended < 0 || ending < 0) {
        end_child(ended);
        end_child(ending);
        return fail(out, "the kit cannot fork");
    }
    sleep_ms(100);
    int64_t took;
    timed_cgi(script, "x=1", &took); /* the daemon does not look at the result */
    int status_ended = 0, status_ending = 0;
    pid_t got_ended = waitpid(ended, &status_ended, WNOHANG);
    int have_ending = wait_child(ending, 2000, &status_ending);
    pid_t got_ending = have_ending && WIFEXITED(status_ending) && WEXITSTATUS(status_ending) == 8 ? ending : -1;
    /* Only a child still there is ended: one that call_cgi collected is
     * no longer the kit's to signal. */
    if (got_ended == 0)
        end_child(ended);
    if (!have_ending)
        end_child(ending);
    if (got_ended != ended || !WIFEXITED(status_ended) || WEXITSTATUS(status_ended) != 7)
        return fail(out, "call_cgi collected the caller's own child that had ended before it");
    if (got_ending != ending)
        return fail(out, "call_cgi collected the caller's own child that ended while it waited");
    return pass(out, NULL);
}

#define CGI_H "tavrin_cgi.h"

static const struct row ROWS[] = {
    {CGI_H, NULL, NULL, check_exports, USER_ORVANE | USER_ASSIST, NULL, ROW_EXPORTS, 0},
    {CGI_H, "call_cgi: runs the program with the text as argv[1] and QUERY_STRING, byte for byte, and "
            "REQUEST_METHOD=GET (the daemon does not look at the result)",
     "call_cgi", check_runs, USER_ORVANE, "the VPN clients' programs do not get their switch", 0, 0},
    {CGI_H, "call_cgi: the program has descriptors 0-2 only and every signal at its default", "call_cgi",
     check_descriptors, USER_ORVANE, "the VPN programs hold the daemon's sockets open, or ignore the signals that "
                                     "end them",
     0, 0},
    {CGI_H, "call_cgi: a hanging program is ended after CGI_TIME_LIMIT (" KIT_TEXT(CGI_TIME_LIMIT) " s) with its process group, and collected",
     "call_cgi", check_time_limit, USER_ORVANE,
     "a hanging VPN program holds the daemon past a client's wait, or leaves processes behind", 0, 0},
    {CGI_H, "call_cgi: collects only its own child, never one of the caller's", "call_cgi", check_own_children,
     USER_ORVANE,
     "the broadcaster's child (sl_snd) is collected behind the daemon's back, which may then signal a pid that is "
     "no longer its child",
     0, 0},
};

const struct row_table cgi_rows = ROW_TABLE(ROWS);
