// call_cgi: one CGI program as a child of the caller, waited for by its pid
// within a bound, so a hanging program cannot hold the daemon's one thread.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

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

void pause_ms(int ms)
{
    timespec ts{0, ms * 1000000L};
    nanosleep(&ts, nullptr);
}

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

// In the child, between fork and exec: only async-signal-safe calls. The
// exec-failure pipe moves to descriptor 3 and closes on exec; everything
// above it is closed now.
[[noreturn]] void become_program(const char *path, char *const argv[], char *const envp[], int report_fd)
{
    setpgid(0, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig)
        signal(sig, SIG_DFL);
    if (report_fd != 3) {
        dup2(report_fd, 3);
        report_fd = 3;
    }
    fcntl(report_fd, F_SETFD, FD_CLOEXEC);
    closefrom(4);
    execve(path, argv, envp);
    const int error = errno;
    ssize_t ignored = write(report_fd, &error, sizeof error);
    (void)ignored;
    _exit(127);
}

// Collects `pid` within the time limit; past it, ends its process group and
// the program itself and collects it. Returns the wait status or -1 on a
// time-out.
int collect_within_limit(pid_t pid)
{
    const int64_t end = now_ms() + CGI_TIME_LIMIT * 1000;
    int status = 0;
    for (int pause = 1;; pause = pause < 20 ? pause * 2 : 20) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return status;
        if (r < 0 && errno != EINTR)
            return status; // not ours any more: nothing left to wait for
        if (now_ms() >= end)
            break;
        pause_ms(pause);
    }
    kill(-pid, SIGKILL); // the program and whatever it started in its group
    kill(pid, SIGKILL);  // also when it moved to a group of its own
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return -1;
}

} // namespace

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

    std::string arg0(path), arg1(text);
    char *argv[] = {arg0.data(), arg1.data(), nullptr};
    std::vector<std::string> env = cgi_environment(text);
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return CGI_NO_PROCESS;
    const pid_t pid = fork();
    if (pid == 0)
        become_program(path, argv, envp.data(), report[1]);
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        return CGI_NO_PROCESS;
    }
    setpgid(pid, pid); // also here, so the group exists before any kill

    // The pipe closes on a successful exec; an errno arrives when it failed.
    int exec_error = 0;
    ssize_t got;
    while ((got = read(report[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
    }
    close(report[0]);

    const int status = collect_within_limit(pid);
    if (got == static_cast<ssize_t>(sizeof exec_error))
        return CGI_NOT_RUN;
    if (status == -1)
        return CGI_TIMED_OUT;
    if (WIFSIGNALED(status))
        return CGI_CRASHED;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? CGI_OK : CGI_FAILED;
}
