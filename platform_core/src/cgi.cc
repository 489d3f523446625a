// call_cgi: one CGI program as a child of the caller, waited for by its pid
// within a bound, so a hanging program cannot hold the daemon's one thread.
// The wait sleeps in poll until something happens: the program's exit (a
// pid descriptor), its output, or its exec's report; nothing polls in steps.
// What the program writes comes through a pipe of ours and reaches the
// console only up to CGI_OUTPUT_LIMIT bytes. A program stopped at its time
// limit is held back for CGI_BACKOFF_TIME: the calls meanwhile answer
// CGI_TIMED_OUT at once, so a queue of requests that would each start it
// again costs its clients nothing.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "call_budget.h"
#include "child_fds.h"
#include "console_write.h"
#include "monotonic.h"
#include "tavrin_cgi.h"
#include "tavrin_core.h"

extern char **environ;

namespace {

using core::monotonic_ms;

// Inside a request: whether one is open, and when its programs' time ends
// (0 until its first program starts).
bool g_in_request = false;
int64_t g_budget_end = 0;

// Programs stopped at their time limit lately, by path: each held back from
// `stopped` until the back-off period has passed since. A path too long for
// a slot is not held back; with every slot taken, the one stopped longest
// ago gives its place.
struct held_back {
    char path[256];
    int64_t stopped;
    bool skip_said; // the console said the first skip of this period
};
constexpr int HELD_BACK_SLOTS = 8;
held_back g_held[HELD_BACK_SLOTS];

// The back-off period in ms: CGI_BACKOFF_TIME, or a shorter one from the
// environment (CGI_BACKOFF_MS, 0 to switch it off), for tests that cannot
// wait the whole period.
int64_t backoff_ms()
{
    static const char NAME[] = "CGI_BACKOFF_MS=";
    const int64_t full = CGI_BACKOFF_TIME * 1000;
    for (char **e = environ; e && *e; ++e) {
        if (strncmp(*e, NAME, sizeof NAME - 1) != 0)
            continue;
        const char *value = *e + sizeof NAME - 1;
        char *rest = nullptr;
        const long ms = strtol(value, &rest, 10);
        return rest != value && *rest == '\0' && ms >= 0 && ms < full ? ms : full;
    }
    return full;
}

// The slot holding `path` back now, or null.
held_back *held_back_now(const char *path, int64_t now)
{
    const int64_t period = backoff_ms();
    for (held_back &h : g_held)
        if (h.path[0] && strcmp(h.path, path) == 0)
            return now - h.stopped < period ? &h : nullptr;
    return nullptr;
}

void hold_back(const char *path, int64_t now)
{
    if (strlen(path) >= sizeof g_held[0].path)
        return;
    // Its own slot, else a free one, else the one stopped longest ago.
    held_back *slot = nullptr;
    for (held_back &h : g_held)
        if (strcmp(h.path, path) == 0)
            slot = &h;
    for (held_back &h : g_held)
        if (!slot && !h.path[0])
            slot = &h;
    if (!slot) {
        slot = &g_held[0];
        for (held_back &h : g_held)
            if (h.stopped < slot->stopped)
                slot = &h;
    }
    strcpy(slot->path, path);
    slot->stopped = now;
    slot->skip_said = false;
}

void release(const char *path)
{
    for (held_back &h : g_held)
        if (strcmp(h.path, path) == 0)
            h.path[0] = '\0';
}

void console_line(const char *format, ...) __attribute__((format(printf, 1, 2)));
void console_line(const char *format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n > 0)
        core::console_write(line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1);
}

// Milliseconds as seconds for a console line: "30 s", "2.5 s".
struct seconds_text {
    char text[32];
    explicit seconds_text(int64_t ms)
    {
        if (ms % 1000 == 0)
            snprintf(text, sizeof text, "%lld s", static_cast<long long>(ms / 1000));
        else
            snprintf(text, sizeof text, "%lld.%03lld s", static_cast<long long>(ms / 1000),
                     static_cast<long long>(ms % 1000));
    }
};

// The environment the program gets: the caller's, with the query in place of
// any QUERY_STRING or REQUEST_METHOD it had. One block from the heap: the
// pointers, then the query's entry (the caller's entries are used as they
// are). Null when there is no memory for it; the caller frees it.
char **cgi_environment(const char *text)
{
    static const char QUERY[] = "QUERY_STRING=";
    static char method[] = "REQUEST_METHOD=GET";
    size_t kept = 0;
    for (char **e = environ; e && *e; ++e)
        ++kept;
    const size_t text_length = strlen(text);
    const size_t pointers = (kept + 3) * sizeof(char *);
    char **env = static_cast<char **>(malloc(pointers + sizeof QUERY + text_length));
    if (!env)
        return nullptr;
    size_t n = 0;
    for (char **e = environ; e && *e; ++e)
        if (strncmp(*e, "QUERY_STRING=", 13) != 0 && strncmp(*e, "REQUEST_METHOD=", 15) != 0)
            env[n++] = *e;
    char *query = reinterpret_cast<char *>(env) + pointers;
    memcpy(query, QUERY, sizeof QUERY - 1);
    memcpy(query + sizeof QUERY - 1, text, text_length + 1);
    env[n++] = query;
    env[n++] = method;
    env[n] = nullptr;
    return env;
}

// In the child, between vfork and exec: only async-signal-safe calls, and
// nothing written to memory but its own stack (it shares the caller's). It
// starts with every signal blocked, so none reaches a handler of the caller
// before the dispositions are back to their defaults. Its output and errors
// go to `output_fd`; the exec-failure pipe moves to descriptor 3 and closes
// on exec; everything above it is closed now.
[[noreturn]] void become_program(const char *path, char *const argv[], char *const envp[], int report_fd,
                                 int output_fd, int fd_limit)
{
    setpgid(0, 0);
    for (int sig = 1; sig < NSIG; ++sig)
        signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Both up out of the way first: either may sit at 1, 2 or 3.
    report_fd = fcntl(report_fd, F_DUPFD, 10);
    output_fd = fcntl(output_fd, F_DUPFD, 10);
    dup2(output_fd, 1);
    dup2(output_fd, 2);
    dup2(report_fd, 3);
    fcntl(3, F_SETFD, FD_CLOEXEC);
    core::close_from(4, fd_limit);
    execve(path, argv, envp);
    const int error = errno;
    ssize_t ignored = write(3, &error, sizeof error);
    (void)ignored;
    _exit(127);
}

// The program's output: the first CGI_OUTPUT_LIMIT bytes to the console,
// the rest counted and dropped.
struct output_pass {
    size_t shown = 0;
    unsigned long long dropped = 0;

    // Reads what the pipe holds; false at its end.
    bool take(int fd)
    {
        char chunk[8192];
        for (;;) {
            const ssize_t n = read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
            size_t show = static_cast<size_t>(n);
            if (show > CGI_OUTPUT_LIMIT - shown)
                show = CGI_OUTPUT_LIMIT - shown;
            if (show)
                core::console_write(chunk, show);
            shown += show;
            dropped += static_cast<size_t>(n) - show;
        }
    }
};

struct child_run {
    pid_t pid;
    int pid_fd;    // readable once the program ended; -1 where the kernel has none
    int output_fd; // -1 at its end
    int report_fd; // -1 once the exec reported
    int exec_error = 0;
    output_pass output;
};

// Waits for `run.pid` until `end` (ms): its exit, or the time. Returns the
// wait status, or -1 when the time ran out (the program still runs).
int wait_until(child_run &run, int64_t end)
{
    int status = 0;
    for (;;) {
        pollfd fds[3];
        int count = 0;
        if (run.pid_fd >= 0)
            fds[count++] = pollfd{run.pid_fd, POLLIN, 0};
        if (run.output_fd >= 0)
            fds[count++] = pollfd{run.output_fd, POLLIN, 0};
        if (run.report_fd >= 0)
            fds[count++] = pollfd{run.report_fd, POLLIN, 0};
        const int64_t left = end - monotonic_ms();
        if (left <= 0)
            return -1;
        // Without a pid descriptor the exit shows only through waitpid,
        // asked at least every 20 ms.
        const int timeout = run.pid_fd < 0 && left > 20 ? 20 : static_cast<int>(left);
        if (poll(fds, static_cast<nfds_t>(count), timeout) < 0 && errno != EINTR)
            return -1;
        if (run.report_fd >= 0) {
            ssize_t got;
            while ((got = read(run.report_fd, &run.exec_error, sizeof run.exec_error)) < 0 && errno == EINTR) {
            }
            if (got != -1 || errno != EAGAIN) {
                close(run.report_fd); // the exec happened, or reported its errno
                run.report_fd = -1;
            }
        }
        if (run.output_fd >= 0 && !run.output.take(run.output_fd)) {
            close(run.output_fd);
            run.output_fd = -1;
        }
        pid_t r;
        while ((r = waitpid(run.pid, &status, WNOHANG)) < 0 && errno == EINTR) {
        }
        if (r == run.pid || r < 0)
            return status; // ended (or not ours any more: nothing to wait for)
    }
}

// Past the limit: ends the program's process group and the program itself,
// and collects it.
void end_program(pid_t pid)
{
    kill(-pid, SIGKILL); // the program and whatever it started in its group
    kill(pid, SIGKILL);  // also when it moved to a group of its own
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

int open_pid_fd(pid_t pid)
{
#ifdef SYS_pidfd_open
    const long fd = syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
        return static_cast<int>(fd);
    }
#endif
    (void)pid;
    return -1;
}

} // namespace

namespace core {

void call_budget_begin()
{
    g_in_request = true;
    g_budget_end = 0;
}

void call_budget_end() { g_in_request = false; }

} // namespace core

extern "C" int core_call_cgi(const char *path, const char *text, int flags)
{
    if (!path || !text || flags != 0)
        return CGI_BAD_ARGUMENT;

    const int64_t start = monotonic_ms();
    if (held_back *h = held_back_now(path, start)) {
        if (!h->skip_said) { // once per period: a queue of skips says it once
            h->skip_said = true;
            console_line("call_cgi: %s not started: it was stopped at its time limit %s ago and is held back "
                         "for %s (further calls until then are not started either)\n",
                         path, seconds_text(start - h->stopped).text, seconds_text(backoff_ms()).text);
        }
        return CGI_TIMED_OUT;
    }
    int64_t end = start + CGI_TIME_LIMIT * 1000;
    bool request_bound = false;
    if (g_in_request) {
        if (g_budget_end == 0)
            g_budget_end = start + CGI_REQUEST_LIMIT * 1000;
        if (g_budget_end <= start)
            return CGI_TIMED_OUT; // the request's programs used its time: this one is not started
        if (g_budget_end < end) {
            end = g_budget_end;
            request_bound = true;
        }
    }

    // execve takes its strings as not const, and leaves them as they are.
    char *argv[] = {const_cast<char *>(path), const_cast<char *>(text), nullptr};
    char **envp = cgi_environment(text);
    if (!envp)
        return CGI_NO_PROCESS;
    const int fd_limit = core::descriptor_limit();

    int report[2], output[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        free(envp);
        return CGI_NO_PROCESS;
    }
    if (pipe2(output, O_CLOEXEC) != 0) {
        close(report[0]);
        close(report[1]);
        free(envp);
        return CGI_NO_PROCESS;
    }
    // vfork, not fork: the caller waits until the exec, without copying its
    // page tables or taking a copy-on-write fault for each page it writes
    // afterwards (a few tenths of a millisecond for a freshly started
    // daemon, twice at its start). The child sets its errno in our memory.
    sigset_t all, caller_mask;
    sigfillset(&all);
    sigprocmask(SIG_SETMASK, &all, &caller_mask);
    const pid_t pid = vfork();
    if (pid == 0)
        become_program(path, argv, envp, report[1], output[1], fd_limit);
    const int fork_error = errno;
    sigprocmask(SIG_SETMASK, &caller_mask, nullptr);
    free(envp); // the child has its copy since its exec
    close(report[1]);
    close(output[1]);
    if (pid < 0) {
        close(report[0]);
        close(output[0]);
        errno = fork_error;
        return CGI_NO_PROCESS;
    }
    setpgid(pid, pid); // also here, where vfork is a fork (qemu-user): the group exists before any kill
    fcntl(report[0], F_SETFL, O_NONBLOCK);
    fcntl(output[0], F_SETFL, O_NONBLOCK);

    child_run run{pid, open_pid_fd(pid), output[0], report[0], 0, {}};
    int status = wait_until(run, end);
    if (status == -1)
        end_program(pid);
    if (run.output_fd >= 0) { // what it wrote before it ended; never waits for more
        run.output.take(run.output_fd);
        close(run.output_fd);
    }
    if (run.report_fd >= 0)
        close(run.report_fd);
    if (run.pid_fd >= 0)
        close(run.pid_fd);
    if (run.output.dropped)
        console_line("call_cgi: %s wrote %llu more bytes, not shown\n", path, run.output.dropped);
    if (status == -1 && run.exec_error == 0) {
        const int64_t backoff = backoff_ms();
        if (request_bound)
            console_line("call_cgi: %s stopped at its request's time limit of %d s for all its programs; "
                         "not started again for %s\n",
                         path, CGI_REQUEST_LIMIT, seconds_text(backoff).text);
        else
            console_line("call_cgi: %s stopped at its time limit of %d s; not started again for %s\n", path,
                         CGI_TIME_LIMIT, seconds_text(backoff).text);
        if (backoff > 0)
            hold_back(path, monotonic_ms());
    } else {
        release(path);
    }
    if (run.exec_error != 0)
        return CGI_NOT_RUN;
    if (status == -1)
        return CGI_TIMED_OUT;
    if (WIFSIGNALED(status))
        return CGI_CRASHED;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? CGI_OK : CGI_FAILED;
}
