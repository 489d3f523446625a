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

long now_ms()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

[[noreturn]] void become(const char *const argv[], int input, int output)
{
    sigset_t none;
    sigemptyset(&none);
    struct sigaction plain;
    memset(&plain, 0, sizeof plain);
    plain.sa_handler = SIG_DFL;
    for (int s = 1; s < 65; ++s)
        sigaction(s, &plain, nullptr);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(output, 2) < 0)
        _exit(127);
    long last = sysconf(_SC_OPEN_MAX);
    if (last < 0 || last > 65536)
        last = 65536;
    for (int fd = 3; fd < last; ++fd)
        close(fd);
    execv(argv[0], const_cast<char *const *>(argv));
    _exit(127);
}

int result_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : CHILD_CRASHED; }

// Collects the child by its pid. It has closed its output, so it is
// normally gone already; one that lives on without it is waited for in
// short steps up to the deadline, then killed.
int collect(pid_t pid, long deadline)
{
    int status = 0;
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return result_of(status);
        if (r < 0 && errno != EINTR)
            return CHILD_NOT_RUN;
        if (now_ms() >= deadline)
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
    const pid_t pid = fork();
    if (pid == 0)
        become(argv, feed[1], out[1]);
    close(feed[1]);
    close(out[1]);
    if (pid < 0) {
        close(feed[0]);
        close(out[0]);
        return CHILD_NOT_RUN;
    }
    fcntl(feed[0], F_SETFL, O_NONBLOCK);
    const long deadline = now_ms() + limit_ms;
    size_t sent = 0;
    bool feeding = true, open_output = true;
    if (size == 0) {
        close(feed[0]);
        feeding = false;
    }
    while (open_output && now_ms() < deadline) {
        pollfd p[2] = {{out[0], POLLIN, 0}, {feeding ? feed[0] : -1, POLLOUT, 0}};
        const long left = deadline - now_ms();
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

} // namespace tavrin_linux
