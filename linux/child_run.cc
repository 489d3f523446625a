#include "child_run.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace tavrin_linux {
namespace {

// In the child: the default signal dispositions, an empty mask, `input` and
// `output` as descriptors 0-2 (kept as they are when negative), nothing
// above 2 open, then the program.
[[noreturn]] void become(const char *const argv[], int input, int output, long open_max)
{
    struct sigaction plain;
    memset(&plain, 0, sizeof plain);
    plain.sa_handler = SIG_DFL;
    for (int s = 1; s < 65; ++s)
        sigaction(s, &plain, nullptr);
    if (input >= 0 && (dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(output, 2) < 0))
        _exit(127);
    for (int fd = 3; fd < open_max; ++fd)
        close(fd);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(argv[0], const_cast<char *const *>(argv));
    _exit(127);
}

// fork with every signal blocked until the child has reset them, so that no
// handler of the caller runs in the child; everything the child needs is
// prepared before. The child's pid, or -1.
pid_t spawn(const char *const argv[], int input, int output)
{
    long open_max = sysconf(_SC_OPEN_MAX);
    if (open_max < 0 || open_max > 65536)
        open_max = 65536;
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    const pid_t pid = fork();
    if (pid == 0)
        become(argv, input, output, open_max);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return pid;
}

int result_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : CHILD_CRASHED; }

// Collects the child by its pid. It has closed its output, so it is
// normally gone already; one that lives on without it is waited for in
// short steps up to the deadline, then killed.
int collect(pid_t pid, long long deadline)
{
    int status = 0;
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return result_of(status);
        if (r < 0 && errno != EINTR)
            return CHILD_NOT_RUN;
        if (monotonic_ms() >= deadline)
            break;
        const struct timespec step = {0, 5000000};
        nanosleep(&step, nullptr);
    }
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return CHILD_TIMED_OUT;
}

} // namespace

int child_run(const char *const argv[], const char *input, size_t size, int limit_ms)
{
    // Standard input is a socket, so that a child that stops reading
    // cannot raise SIGPIPE here (send with MSG_NOSIGNAL); the output pipe's
    // end tells when the child is gone.
    int feed[2], out[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, feed) != 0)
        return CHILD_NOT_RUN;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(feed[0]);
        close(feed[1]);
        return CHILD_NOT_RUN;
    }
    const pid_t pid = spawn(argv, feed[1], out[1]);
    close(feed[1]);
    close(out[1]);
    if (pid < 0) {
        close(feed[0]);
        close(out[0]);
        return CHILD_NOT_RUN;
    }
    fcntl(feed[0], F_SETFL, O_NONBLOCK);
    const long long deadline = monotonic_ms() + limit_ms;
    size_t sent = 0;
    bool feeding = true, open_output = true;
    if (size == 0) {
        close(feed[0]);
        feeding = false;
    }
    while (open_output && monotonic_ms() < deadline) {
        pollfd p[2] = {{out[0], POLLIN, 0}, {feeding ? feed[0] : -1, POLLOUT, 0}};
        const long long left = deadline - monotonic_ms();
        if (poll(p, 2, static_cast<int>(left > 0 ? left : 0)) < 0 && errno != EINTR)
            break;
        if (p[0].revents) {
            char discard[512];
            const ssize_t n = read(out[0], discard, sizeof discard);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
                open_output = false;
        }
        if (feeding && p[1].revents) {
            const ssize_t n = send(feed[0], input + sent, size - sent, MSG_NOSIGNAL);
            if (n > 0)
                sent += static_cast<size_t>(n);
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || sent == size) {
                close(feed[0]); // the end of the input
                feeding = false;
            }
        }
    }
    if (feeding)
        close(feed[0]);
    close(out[0]);
    return collect(pid, open_output ? 0 : deadline);
}

long long monotonic_ms()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void sleep_ms(int ms)
{
    const struct timespec t = {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

bool child_start(child *c, const char *const argv[])
{
    c->pid = spawn(argv, -1, -1);
    return c->pid > 0;
}

bool child_reap(child *c)
{
    if (c->pid <= 0)
        return true;
    int status;
    const pid_t r = waitpid(c->pid, &status, WNOHANG);
    if (r == c->pid || (r < 0 && errno == ECHILD)) {
        c->pid = -1;
        return true;
    }
    return false;
}

void child_stop(child *c, int grace_ms)
{
    if (c->pid <= 0 || child_reap(c))
        return;
    kill(c->pid, SIGTERM);
    const long long deadline = monotonic_ms() + grace_ms;
    while (monotonic_ms() < deadline) {
        if (child_reap(c))
            return;
        sleep_ms(10);
    }
    kill(c->pid, SIGKILL);
    int status;
    while (waitpid(c->pid, &status, 0) < 0 && errno == EINTR) {
    }
    c->pid = -1;
}

} // namespace tavrin_linux
