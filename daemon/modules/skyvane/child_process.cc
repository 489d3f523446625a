// The real seam: fork and exec with a clean child, kill, and waitpid for one
// pid without waiting. SIGCHLD keeps its default; nothing here collects a
// child by any other means.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <errno.h>
#include <limits.h>

#include "skyvane_state.h"

namespace {

// Between fork and exec only async-signal-safe calls. _exit, not exit: the
// child must not flush the daemon's buffered output or run its exit handlers.
// Every descriptor from 3 below `fd_limit` is closed (the platform library's
// sockets may lack close-on-exec): a plain loop, since the C libraries of a
// router do not all have closefrom, and closing a descriptor that is not
// open costs one quick system call. Its output goes to /dev/null, not to
// the daemon's console: a broadcaster that writes for 180 s could fill a
// console pipe (and block the daemon's next line) or a console file.
[[noreturn]] void become(char *const argv[], int fd_limit)
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig)
        signal(sig, SIG_DFL);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, 1);
        dup2(null, 2);
    }
    for (int fd = 3; fd < fd_limit; ++fd)
        close(fd);
    execvp(argv[0], argv);
    _exit(127);
}

// The process's descriptor limit (RLIMIT_NOFILE), read before the fork:
// sysconf is not async-signal-safe. An unlimited or unknown one counts as
// 65536, more than a router's kernel hands out.
int descriptor_limit()
{
    const long limit = sysconf(_SC_OPEN_MAX);
    return limit > 0 && limit <= INT_MAX ? static_cast<int>(limit) : 65536;
}

int launch(char *const argv[])
{
    const int fd_limit = descriptor_limit();
    const pid_t pid = fork();
    if (pid == 0)
        become(argv, fd_limit);
    return pid < 0 ? -1 : pid;
}

int send_signal(int pid, int sig) { return pid > 0 ? kill(pid, sig) : -1; }

int collect(int pid)
{
    if (pid <= 0)
        return -1;
    int r;
    while ((r = waitpid(pid, nullptr, WNOHANG)) < 0 && errno == EINTR) {
    }
    return r;
}

const child_seam *current = &process_seam;

} // namespace

const child_seam process_seam = {launch, send_signal, collect};

const child_seam &skyvane_seam() { return *current; }

void skyvane_use_seam(const child_seam *seam) { current = seam ? seam : &process_seam; }
