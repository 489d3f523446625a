#include "child.h"

#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace radio {

long long monotonic_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void sleep_ms(int ms)
{
    struct timespec ts = {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

bool child_start(child *c, const char *const *argv)
{
    c->pid = -1;
    // Everything is prepared before the fork: the child only resets, closes
    // and executes.
    long open_max = sysconf(_SC_OPEN_MAX);
    if (open_max < 0 || open_max > 65536)
        open_max = 65536;
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    const pid_t pid = fork();
    if (pid == 0) {
        struct sigaction dfl = {};
        dfl.sa_handler = SIG_DFL;
        for (int s = 1; s < 65; ++s)
            sigaction(s, &dfl, nullptr);
        for (int fd = 3; fd < open_max; ++fd)
            close(fd);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execv(argv[0], const_cast<char *const *>(argv));
        _exit(127);
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (pid < 0)
        return false;
    c->pid = pid;
    return true;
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

} // namespace radio
