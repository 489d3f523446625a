// The real seam: fork and exec with a clean child, kill, and waitpid for one
// pid without waiting. SIGCHLD keeps its default; nothing here collects a
// child by any other means.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "child_seam.h"

namespace {

// Between fork and exec only async-signal-safe calls. _exit, not exit: the
// child must not flush the daemon's buffered output or run its exit handlers.
// Its output goes to /dev/null, not to the daemon's console: a broadcaster
// that writes for 180 s could fill a console pipe (and block the daemon's
// next line) or a console file.
[[noreturn]] void become(char *const argv[])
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
    closefrom(3);
    execvp(argv[0], argv);
    _exit(127);
}

int launch(char *const argv[])
{
    const pid_t pid = fork();
    if (pid == 0)
        become(argv);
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
