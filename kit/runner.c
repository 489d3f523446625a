#define _GNU_SOURCE
#include "runner.h"

#include <dirent.h>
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

#include "library.h"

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

/* Whether import `im` belongs to the exports row `row`: one of the row's
 * users imports it (not weak: a weak import loads without it), from the
 * row's header or, with ROW_ANY_HEADER, from any. */
static unsigned import_users(const struct kit_import *im, const struct row *row)
{
    const unsigned users = im->users & ~im->weak & row->users;
    if (!users || (row->flags & ROW_ANY_HEADER))
        return users;
    const size_t n = strcspn(row->header, " ");
    return strlen(im->header) == n && strncmp(im->header, row->header, n) == 0 ? users : 0;
}

/* Appends to `out` (of `size`, `*used` written) the imports of an exports
 * row, grouped by who imports them, each group followed by its users when
 * the row has more than one; only the missing ones with `missing_only`.
 * Returns how many it named. */
static int list_imports(const struct row *row, int missing_only, char *out, size_t size, size_t *used)
{
    unsigned done = 0; /* user sets already listed */
    int named = 0;
    for (size_t i = 0; i < kit_import_count; ++i) {
        const unsigned users = import_users(&kit_imports[i], row);
        if (!users || (done & (1u << users)))
            continue;
        done |= 1u << users;
        int in_group = 0;
        for (size_t j = i; j < kit_import_count; ++j) {
            if (import_users(&kit_imports[j], row) != users ||
                (missing_only && library_has(kit_imports[j].name)))
                continue;
            int w = snprintf(out + *used, size - *used, "%s%s", named ? (in_group ? " " : ", ") : "",
                             kit_imports[j].name);
            if (w > 0 && *used + (size_t)w < size)
                *used += (size_t)w;
            ++in_group;
            ++named;
        }
        if (in_group && ((row->users & (row->users - 1)) || missing_only)) {
            char who[80];
            users_text(users, who, sizeof who);
            int w = snprintf(out + *used, size - *used, " (%s)", who);
            if (w > 0 && *used + (size_t)w < size)
                *used += (size_t)w;
        }
    }
    return named;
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
    char missing[OUTCOME_REASON_MAX - 100];
    size_t used = 0;
    missing[0] = '\0';
    if (list_imports(this_row(), 1, missing, sizeof missing, &used))
        return fail(out, "missing: %s; a deliverable that imports a missing call does not load", missing);
    return pass(out, NULL);
}

const char *title_of(const struct row *row)
{
    static char title[1024];
    if (!(row->flags & ROW_EXPORTS))
        return row->title;
    char who[80];
    users_text(row->users, who, sizeof who);
    size_t used = (size_t)snprintf(title, sizeof title, "exports what %s import%s: ", who,
                                   (row->users & (row->users - 1)) ? "" : "s");
    if (used >= sizeof title || !list_imports(row, 0, title, sizeof title, &used))
        return NULL;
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
            r->out.verdict = code >= 0 && code < VERDICT_COUNT ? (enum verdict)code : VERDICT_FAIL;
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
        /* msg_send_once is how the kit posts a message: no deliverable
         * but the route facility calls it. */
        unreachable(out, "not checked: the check needs %s, which the library lacks%s", missing,
                    strstr(missing, "msg_send_once") ? " (the kit posts its test messages with it)" : "");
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
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        run_child(row, fds[1]);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        fail(out, "the kit cannot fork: %s", strerror(errno));
        return;
    }
    setpgid(pid, pid);

    const unsigned seconds = row->seconds ? row->seconds : DEFAULT_SECONDS;
    const int64_t end = now_ms() + (int64_t)seconds * 1000;
    struct report r;
    memset(&r, 0, sizeof r);
    char buffer[OUTCOME_REASON_MAX + 2 * STEP_MAX + 16];
    size_t used = 0;
    int timed_out = 0;
    for (;;) {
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

static const char *const LABELS[VERDICT_COUNT] = {"PASS", "FAIL", "UNSAFE", "NOT REACHABLE"};

/* Writes `text`, every line after its first indented under the title. */
static void print_indented(const char *text)
{
    for (const char *p = text; *p; ++p) {
        putchar(*p);
        if (*p == '\n')
            printf("%-15s", "");
    }
}

static void print_line(const struct row *row, const char *title, const struct outcome *out)
{
    printf("%-15s%s", LABELS[out->verdict], title);
    if (out->reason[0]) {
        printf(" -- ");
        print_indented(out->reason);
    }
    if ((out->verdict == VERDICT_FAIL || out->verdict == VERDICT_UNSAFE) && row->relies) {
        char who[80];
        users_text(row->users, who, sizeof who);
        printf("\n%-15srelied on by %s: ", "", who);
        print_indented(row->relies);
    }
    putchar('\n');
    fflush(stdout);
}

void run_table(const struct row_table *table, const struct run_options *options, struct tally *tally)
{
    for (size_t i = 0; i < table->count; ++i) {
        const struct row *row = &table->rows[i];
        const char *title = title_of(row);
        if (!title) /* an exports row of a header they import nothing of */
            continue;
        if (options->only && !strstr(title, options->only))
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
        print_line(row, title, &out);
        ++tally->counts[out.verdict];
        if ((out.verdict == VERDICT_FAIL || out.verdict == VERDICT_UNSAFE) && !(row->flags & ROW_EXPORTS) &&
            tally->noted_count < TALLY_NOTED_MAX) {
            tally->noted[tally->noted_count] = row;
            tally->noted_verdict[tally->noted_count++] = out.verdict;
        }
    }
}

/* The closing line of one deliverable. */
static void print_deliverable(unsigned user, const struct tally *tally)
{
    printf("%s: ", user_name(user));
    int missing = 0;
    for (size_t i = 0; i < kit_import_count; ++i) {
        const struct kit_import *im = &kit_imports[i];
        if ((im->users & user) && !(im->weak & user) && !library_has(im->name))
            printf("%s%s", missing++ ? " " : "does not load (missing: ", im->name);
    }
    printf("%s", missing ? ")" : "loads");
    unsigned counts[VERDICT_COUNT] = {0};
    for (unsigned i = 0; i < tally->noted_count; ++i)
        if (tally->noted[i]->users & user)
            ++counts[tally->noted_verdict[i]];
    if (!counts[VERDICT_FAIL] && !counts[VERDICT_UNSAFE]) {
        printf("; no check failed for it\n");
        return;
    }
    printf("; for it %u failed, %u unsafe:\n", counts[VERDICT_FAIL], counts[VERDICT_UNSAFE]);
    for (unsigned i = 0; i < tally->noted_count; ++i)
        if (tally->noted[i]->users & user)
            printf("    %-7s%s\n", LABELS[tally->noted_verdict[i]], title_of(tally->noted[i]));
}

void print_closing(const struct tally *tally)
{
    printf("\n%u passed, %u failed, %u unsafe, %u not reachable\n", tally->counts[VERDICT_PASS],
           tally->counts[VERDICT_FAIL], tally->counts[VERDICT_UNSAFE], tally->counts[VERDICT_UNREACHABLE]);
    for (unsigned user = 1; user < 1u << USER_COUNT; user <<= 1)
        print_deliverable(user, tally);
    fflush(stdout);
}
