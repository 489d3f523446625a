// call_cgi: one CGI program as a child of the caller, waited for by its pid
// within a bound, so a hanging program cannot hold the daemon's one thread.
// The wait sleeps in poll until something happens: the program's exit (a
// pid descriptor), its output, or its exec's report; nothing polls in steps.
// What the program writes comes through a pipe of ours and reaches the
// console only up to CGI_OUTPUT_LIMIT bytes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "call_budget.h"
#include "console_write.h"
#include "fake_hooks.h"
#include "tavrin_cgi.h"

extern char **environ;

namespace {

int64_t now_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Inside a request: whether one is open, and when its programs' time ends
// (0 until its first program starts).
bool g_in_request = false;
int64_t g_budget_end = 0;

// The environment the program gets: the caller's, with the query in place of
// any QUERY_STRING or REQUEST_METHOD it had.
std::vector<std::string> cgi_environment(const char *text)
{
    std::vector<std::string> env;
    for (char **e = environ; e && *e; ++e)
        if (std::strncmp(*e, "QUERY_STRING=", 13) != 0 && std::strncmp(*e, "REQUEST_METHOD=", 15) != 0)
            env.emplace_back(*e);
    env.emplace_back(std::string("QUERY_STRING=") + text);
    env.emplace_back("REQUEST_METHOD=GET");
    return env;
}

// In the child, between vfork and exec: only async-signal-safe calls, and
// nothing written to memory but its own stack (it shares the caller's). It
// starts with every signal blocked, so none reaches a handler of the caller
// before the dispositions are back to their defaults. Its output and errors
// go to `output_fd`; the exec-failure pipe moves to descriptor 3 and closes
// on exec; everything above it is closed now.
[[noreturn]] void become_program(const char *path, char *const argv[], char *const envp[], int report_fd,
                                 int output_fd)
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
    closefrom(4);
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
        char chunk[16384];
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
                tavrin_impl::console_write(chunk, show);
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
        const int64_t left = end - now_ms();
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

namespace tavrin_impl {

void call_budget_begin()
{
    g_in_request = true;
    g_budget_end = 0;
}

void call_budget_end() { g_in_request = false; }

} // namespace tavrin_impl

extern "C" int call_cgi(const char *path, const char *text, int flags)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept(
            [&] {
                tavrin_fake::fake_call call{"call_cgi", {flags}, path ? path : "", {}, {}};
                if (text)
                    call.data.assign(text, text + std::strlen(text));
                return call;
            },
            &scripted))
        return scripted;
    if (!path || !text || flags != 0)
        return CGI_BAD_ARGUMENT;

    const int64_t start = now_ms();
    int64_t end = start + CGI_TIME_LIMIT * 1000;
    if (g_in_request) {
        if (g_budget_end == 0)
            g_budget_end = start + CGI_REQUEST_LIMIT * 1000;
        if (g_budget_end <= start)
            return CGI_TIMED_OUT; // the request's programs used its time: this one is not started
        if (g_budget_end < end)
            end = g_budget_end;
    }

    std::string arg0(path), arg1(text);
    char *argv[] = {arg0.data(), arg1.data(), nullptr};
    std::vector<std::string> env = cgi_environment(text);
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int report[2], output[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return CGI_NO_PROCESS;
    if (pipe2(output, O_CLOEXEC) != 0) {
        close(report[0]);
        close(report[1]);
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
        become_program(path, argv, envp.data(), report[1], output[1]);
    const int fork_error = errno;
    sigprocmask(SIG_SETMASK, &caller_mask, nullptr);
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
    if (run.output.dropped) {
        char line[256];
        const int n = std::snprintf(line, sizeof line, "call_cgi: %s wrote %llu more bytes, not shown\n", path,
                                    run.output.dropped);
        if (n > 0)
            tavrin_impl::console_write(line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1);
    }
    if (run.exec_error != 0)
        return CGI_NOT_RUN;
    if (status == -1)
        return CGI_TIMED_OUT;
    if (WIFSIGNALED(status))
        return CGI_CRASHED;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? CGI_OK : CGI_FAILED;
}
