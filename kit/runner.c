/*
 * Runs the rows that pass the filters one after another, each check in a forked child, and prints
 * a verdict line for each. The child sends a record per step and a last one for its verdict
 * through a pipe; the parent reads until the pipe closes or the time limit ends, collects the
 * child and removes the row's directory. A crash or hang thus costs one row, and the last step
 * received tells where it happened. The row and its directory are file-wide variables set before
 * the fork, so a check can ask for them.
 */
#define _GNU_SOURCE
#include "runner.h"

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

/* A check without a limit of its own: generous, since the kit also runs
 * under an emulator, and every check that waits on purpose says so. */
#define DEFAULT_SECONDS 20u
#define STEP_MAX 64

static char g_dir[256];
/* The pipe's write end in a row's child; -1 in the parent and after child_detach, where step sends
   nothing. */
static int g_report = -1;
static unsigned g_serial;
static const struct row *g_row;

const char *row_dir(void) { return g_dir; }

const struct row *this_row(void) { return g_row; }

static void write_all(int fd, const char *data, size_t length)
{
    while (length > 0) {
        ssize_t n = write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        length -= (size_t)n;
    }
}

/* The record goes out by a direct write, not through stdio, so it is in the pipe even when the
   process dies right afterwards. 'S', 64 characters, the newline and the terminator make STEP_MAX
   + 3, so a longer name is cut but keeps its newline. */
void step(const char *call)
{
    char line[STEP_MAX + 3];
    int n = snprintf(line, sizeof line, "S%.*s\n", STEP_MAX, call);
    if (g_report >= 0 && n > 0)
        write_all(g_report, line, (size_t)n);
}

/* For a process that a check forks: judge reads until every copy of the write end is closed, so a
   process that kept one and outlived the check would turn its verdict into a timeout. */
void child_detach(void)
{
    if (g_report >= 0)
        close(g_report);
    g_report = -1;
}

int library_has(const char *name)
{
    dlerror();
    return dlsym(RTLD_DEFAULT, name) != NULL;
}

/* The calls of the space-separated list that the library lacks, in `out`
 * separated by spaces; their number. */
static int missing_calls(const char *calls, char *out, size_t size)
{
    int missing = 0;
    size_t used = 0;
    out[0] = '\0';
    for (const char *p = calls ? calls : ""; *p;) {
        while (*p == ' ')
            ++p;
        size_t n = strcspn(p, " ");
        char name[64];
        if (n > 0 && n < sizeof name) {
            memcpy(name, p, n);
            name[n] = '\0';
            if (!library_has(name)) {
                /* Once the text no longer fits, used stops growing while the count goes on, so the
                   result is right even when the list is cut. */
                int w = snprintf(out + used, size - used, "%s%s", missing ? " " : "", name);
                if (w > 0 && used + (size_t)w < size)
                    used += (size_t)w;
                ++missing;
            }
        }
        p += n;
    }
    return missing;
}

enum verdict check_exports(struct outcome *out)
{
    char missing[400];
    /* judge lets a ROW_EXPORTS row run although calls are missing, so they are reported here as a
       failure and not as NOT REACHABLE. */
    if (missing_calls(this_row()->calls, missing, sizeof missing))
        return fail(out, "missing: %s (a deliverable that calls it does not load)", missing);
    return pass(out, NULL);
}

/* What a row's line says it checks. */
static const char *title_of(const struct row *row)
{
    /* Overwritten by the next call for such a row. --only searches this text too, so a call named
       in it finds the row. */
    static char title[400];
    if (!(row->flags & ROW_EXPORTS))
        return row->title;
    snprintf(title, sizeof title, "exports what the deliverables import: %s", row->calls);
    return title;
}

static void remove_tree(const char *path)
{
    struct stat st;
    /* lstat, so a symbolic link is itself unlinked and what it points to stays. A path that does
       not exist is no error. */
    if (lstat(path, &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        DIR *dir = opendir(path);
        if (dir) {
            struct dirent *e;
            while ((e = readdir(dir)) != NULL) {
                if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
                    continue;
                char child[512];
                if (snprintf(child, sizeof child, "%s/%s", path, e->d_name) < (int)sizeof child)
                    remove_tree(child);
            }
            closedir(dir);
        }
        rmdir(path);
    } else {
        unlink(path);
    }
}

static int make_row_dir(void)
{
    const char *base = getenv("TMPDIR");
    if (!base || !*base)
        base = "/tmp";
    /* For example /tmp/tavrin-kit.1234.1 for the first row of process 1234. A directory left by an
       earlier process with the same number is removed first, since mkdir fails on an existing one. */
    snprintf(g_dir, sizeof g_dir, "%s/tavrin-kit.%d.%u", base, (int)getpid(), ++g_serial);
    remove_tree(g_dir);
    return mkdir(g_dir, 0700);
}

/* The row's child: runs the check and reports. Never returns. */
static void run_child(const struct row *row, int report)
{
    setpgid(0, 0);
    g_report = report;
    /* The library's console lines would mix with the kit's report. */
    int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) {
        dup2(null_fd, STDOUT_FILENO);
        close(null_fd);
    }
    struct outcome out;
    memset(&out, 0, sizeof out);
    /* The value returned counts, not what the check left in out.verdict. */
    out.verdict = row->check(&out);
    char line[OUTCOME_REASON_MAX + 8];
    int n = snprintf(line, sizeof line, "V%d%s", (int)out.verdict, out.reason);
    if (n > 0)
        write_all(report, line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1);
    /* _exit runs no exit handlers and flushes no stdio buffers inherited from the parent. */
    _exit(0);
}

struct report {
    char step[STEP_MAX + 1];
    int have_verdict;
    struct outcome out;
};

/* Takes the child's records: "S<call>\n" for each step, then
 * "V<verdict><reason>" up to the end. */
static void take_records(struct report *r, char *buffer, size_t *used)
{
    /* Whole records are used up and an unfinished one moves to the front for the next read. With
       "Sqv_ipc\nSget" the newline is at 7, so n is 7 - 0 - 1 = 6, the length of "qv_ipc"; start
       becomes 8, and "Sget" is kept with *used at 4. */
    size_t start = 0;
    while (start < *used) {
        if (buffer[start] == 'V') {
            /* The verdict runs to the end: kept at the buffer's start and
             * taken again whole after every read. */
            memmove(buffer, buffer + start, *used - start);
            *used -= start;
            if (*used < 2)
                return;
            r->have_verdict = 1;
            const int code = buffer[1] - '0';
            r->out.verdict = code >= VERDICT_PASS && code <= VERDICT_UNREACHABLE ? (enum verdict)code : VERDICT_FAIL;
            size_t n = *used - 2;
            if (n >= sizeof r->out.reason)
                n = sizeof r->out.reason - 1;
            memcpy(r->out.reason, buffer + 2, n);
            r->out.reason[n] = '\0';
            return;
        }
        char *end = memchr(buffer + start, '\n', *used - start);
        if (!end)
            break;
        size_t n = (size_t)(end - (buffer + start)) - 1;
        if (n > STEP_MAX)
            n = STEP_MAX;
        memcpy(r->step, buffer + start + 1, n);
        r->step[n] = '\0';
        start = (size_t)(end - buffer) + 1;
    }
    memmove(buffer, buffer + start, *used - start);
    *used -= start;
}

static void judge(const struct row *row, struct outcome *out)
{
    char missing[400];
    if (!(row->flags & ROW_EXPORTS) && missing_calls(row->calls, missing, sizeof missing)) {
        unreachable(out, "not checked: the library has no %s", missing);
        return;
    }
    g_row = row;
    if (make_row_dir() != 0) {
        fail(out, "the kit cannot make its directory %s: %s", g_dir, strerror(errno));
        return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        fail(out, "the kit cannot make a pipe: %s", strerror(errno));
        return;
    }
    /* Closed on exec, so a program the check executes does not hold the pipe open. */
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    /* Text still buffered would be copied into the child and could be printed twice. */
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        run_child(row, fds[1]);
    }
    /* While the parent held its own write end, read would never report the end. */
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        fail(out, "the kit cannot fork: %s", strerror(errno));
        return;
    }
    /* Both sides set the group, so it exists whichever runs first and the group kill below can
       reach it. */
    setpgid(pid, pid);

    const unsigned seconds = row->seconds ? row->seconds : DEFAULT_SECONDS;
    const int64_t end = now_ms() + (int64_t)seconds * 1000;
    struct report r;
    memset(&r, 0, sizeof r);
    char buffer[OUTCOME_REASON_MAX + 2 * STEP_MAX + 16];
    size_t used = 0;
    int timed_out = 0;
    for (;;) {
        /* Worked out anew on each pass, so interruptions and small reads do not stretch the limit. */
        const int left = (int)(end - now_ms());
        if (left <= 0) {
            timed_out = 1;
            break;
        }
        struct pollfd p = {fds[0], POLLIN, 0};
        int ready = poll(&p, 1, left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        ssize_t n = read(fds[0], buffer + used, sizeof buffer - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        used += (size_t)n;
        take_records(&r, buffer, &used);
        if (used == sizeof buffer) /* a record too long for the buffer: dropped */
            used = 0;
    }
    close(fds[0]);
    int status = 0;
    if (timed_out) {
        kill(-pid, SIGKILL); /* the check and whatever it started */
        kill(pid, SIGKILL);
    }
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    remove_tree(g_dir);

    const char *where = r.step[0] ? r.step : "the kit itself";
    /* A timeout outranks a verdict already received, and a verdict outranks the way the child
       ended. */
    if (timed_out)
        fail(out, "no verdict within %u s: hung in %s", seconds, where);
    else if (r.have_verdict)
        *out = r.out;
    else if (WIFSIGNALED(status))
        fail(out, "the check crashed with signal %d (%s) in %s", WTERMSIG(status), strsignal(WTERMSIG(status)),
             where);
    else if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        fail(out, "the check ended with status 127 in %s: the loader could not resolve a call of the library",
             where);
    else
        fail(out, "the check ended (status %d) without a verdict, in %s", WIFEXITED(status) ? WEXITSTATUS(status) : -1,
             where);
}

static void print_line(const struct row *row, const struct outcome *out)
{
    /* Indexed by the verdict, so the order must follow the enum's values. The longest label has 13
       characters, so the field of 15 leaves two spaces before the title. */
    static const char *const labels[] = {"PASS", "FAIL", "NOT REACHABLE"};
    printf("%-15s%s", labels[out->verdict], title_of(row));
    if (out->reason[0]) {
        printf(" -- ");
        for (const char *p = out->reason; *p; ++p) {
            putchar(*p);
            if (*p == '\n')
                printf("%-15s", "");
        }
    }
    putchar('\n');
    fflush(stdout);
}

void run_table(const struct row_table *table, const struct run_options *options, struct tally *tally)
{
    for (size_t i = 0; i < table->count; ++i) {
        const struct row *row = &table->rows[i];
        if (options->only && !strstr(title_of(row), options->only))
            continue;
        if (!tally->header || strcmp(tally->header, row->header) != 0) {
            printf("\n== %s\n", row->header);
            tally->header = row->header;
        }
        struct outcome out;
        memset(&out, 0, sizeof out);
        if ((row->flags & ROW_WRITES) && !options->writes)
            unreachable(&out, "not run: it changes the router's settings (--writes runs it)");
        else
            judge(row, &out);
        print_line(row, &out);
        if (out.verdict == VERDICT_PASS)
            ++tally->passed;
        else if (out.verdict == VERDICT_FAIL)
            ++tally->failed;
        else
            ++tally->unreachable;
    }
}
