#include "live.h"

#include "tavrin_host.h"
#include "tavrin_ipc.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace live {
namespace {

std::string env_or(const char *name, const char *fallback)
{
    const char *v = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return v && *v ? v : fallback;
}

std::vector<std::string> split_words(const std::string &line)
{
    // Splits at white space with no quoting, so a path with a space in it becomes two words. An
    // empty line gives no words, which leaves the command without an emulator.
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

int next_log = 0;

} // namespace

int64_t now_ms()
{
    timespec ts{};
    // The monotonic clock keeps deadlines right when the wall clock is set during a test.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::string built(const std::string &relative) { return env_or("ORVANE_BUILD_DIR", ".") + "/" + relative; }

std::string source(const std::string &relative) { return env_or("ORVANE_SOURCE_DIR", ".") + "/" + relative; }

void sleep_ms(int ms)
{
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    // When a signal interrupts the sleep, nanosleep stores the remaining time in ts, so the loop
    // sleeps only the rest.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

std::string Process::output() const
{
    // Opened afresh on each call, so it picks up what the child has written since. A log that does
    // not exist yet reads as empty text.
    std::ifstream in(log_path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Process::wait_output(const std::string &text, int timeout_ms) const
{
    const int64_t end = now_ms() + timeout_ms;
    do {
        if (output().find(text) != std::string::npos)
            return true;
        sleep_ms(20);
    } while (now_ms() < end);
    // One more look catches text that arrived during the last sleep.
    return output().find(text) != std::string::npos;
}

Process start(const std::vector<std::string> &argv, int output_fd)
{
    std::vector<std::string> full = split_words(env_or("ORVANE_EMULATOR", ""));
    full.insert(full.end(), argv.begin(), argv.end());
    Process p;
    // Chosen before the fork so that parent and child agree on the name. The pid separates test
    // processes, the counter the starts within one.
    p.log_path = "/tmp/live-" + std::to_string(getpid()) + "-" + std::to_string(++next_log) + ".log";
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(p.log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        // Done after the log is in place, so only standard output moves and errors stay in the
        // log.
        if (output_fd >= 0)
            dup2(output_fd, 1);
        std::vector<char *> args;
        for (std::string &s : full)
            args.push_back(s.data());
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied
        // from the test, and the failure shows as status 127.
        _exit(127);
    }
    p.pid = pid;
    return p;
}

int wait_exit(Process &process, int timeout_ms)
{
    if (process.pid <= 0)
        return -1;
    const int64_t end = now_ms() + timeout_ms;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(process.pid, &status, WNOHANG);
        if (r == process.pid) {
            // Marks the child as collected, so a later wait or stop cannot hit an unrelated
            // process that was given the same pid.
            process.pid = -1;
            if (WIFEXITED(status))
                return WEXITSTATUS(status);
            // A child ended by SIGKILL, signal 9, gives 137.
            return 128 + WTERMSIG(status);
        }
        if (now_ms() >= end)
            return -1;
        sleep_ms(10);
    }
}

void stop(Process &process, int grace_ms)
{
    if (process.pid <= 0)
        return;
    kill(process.pid, SIGTERM);
    // -1 with a positive pid means the grace period ran out; a child that ended in time has had
    // its pid set to -1.
    if (wait_exit(process, grace_ms) == -1 && process.pid > 0) {
        kill(process.pid, SIGKILL);
        wait_exit(process, 5000);
    }
}

bool running(const Process &process)
{
    if (process.pid <= 0)
        return false;
    int status = 0;
    // With WNOHANG, waitpid returns 0 as long as the child exists and has not ended.
    return waitpid(process.pid, &status, WNOHANG) == 0;
}

bool wait_path(const std::string &path, int timeout_ms)
{
    const int64_t end = now_ms() + timeout_ms;
    struct stat st {};
    do {
        if (stat(path.c_str(), &st) == 0)
            return true;
        sleep_ms(10);
    } while (now_ms() < end);
    return stat(path.c_str(), &st) == 0;
}

int run(const std::vector<std::string> &argv, std::string *out, int timeout_ms)
{
    Process p = start(argv);
    int status = wait_exit(p, timeout_ms);
    // After a timeout the program is ended first, so that nothing still writes to the log when it
    // is read and removed.
    if (status == -1) {
        stop(p);
        status = -1;
    }
    if (out)
        *out = p.output();
    unlink(p.log_path.c_str());
    return status;
}

void install_standins()
{
    const std::string script = source("tools/standin/install");
    pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", script.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid > 0)
        waitpid(pid, &status, 0);
    const char *path = std::getenv("PATH");
    const std::string dir = "/app/standin/bin";
    // rfind from position 0 tests for a prefix, so repeated calls do not lengthen PATH. The change
    // is made in the test process itself, and programs started later inherit it.
    if (!path || std::string(path).rfind(dir + ":", 0) != 0)
        setenv("PATH", (dir + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
}

std::vector<std::string> standin_journal()
{
    std::vector<std::string> lines;
    std::ifstream in("/app/sim/standin/journal");
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

namespace {

// Children of `parent` in state `zombie` (true) or any other state.
std::vector<int> children_in(int parent, bool zombie)
{
    std::vector<int> found;
    DIR *proc = opendir("/proc");
    if (!proc)
        return found;
    while (dirent *e = readdir(proc)) {
        const int pid = std::atoi(e->d_name);
        // atoi gives 0 for names such as "self" or "..", which leaves the numeric process
        // directories.
        if (pid <= 0)
            continue;
        std::ifstream in(std::string("/proc/") + e->d_name + "/stat");
        std::string stat;
        std::getline(in, stat);
        const size_t close = stat.rfind(')'); // the name may hold spaces
        // A process can vanish between readdir and the open; its line is then empty and it is
        // skipped here.
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        int ppid = 0;
        // For "12 (a b) S 7 ..." the rest begins after the parenthesis, giving state S and parent
        // 7.
        rest >> state >> ppid;
        if (ppid == parent && (state == 'Z') == zombie)
            found.push_back(pid);
    }
    closedir(proc);
    return found;
}

} // namespace

std::vector<int> zombie_children(int parent) { return children_in(parent, true); }

std::vector<int> children_of(int parent) { return children_in(parent, false); }

Process start_daemon(int console_fd)
{
    install_standins();
    // A socket file left by an earlier daemon would make wait_path succeed before the new one is
    // up.
    unlink(DAEMON_SOCKET);
    Process daemon = start({built("daemon/orvane")}, console_fd);
    // Command 9 serves as the probe: a result of 0 means the daemon answers. The pauses add up to
    // at most about 10 seconds, plus the time of the requests.
    if (wait_path(DAEMON_SOCKET, 30000))
        for (int i = 0; i < 500 && daemon_request(9) != 0; ++i)
            sleep_ms(20);
    return daemon;
}

int daemon_request(uint32_t command)
{
    ipc_arg a{IPC_KIND_INT, 4, 0}, b{IPC_KIND_INT, 4, 0}, c{IPC_KIND_INT, 4, 0};
    return qv_ipc(DAEMON_SOCKET, command, 3, &a, &b, &c);
}

int daemon_request(uint32_t command, void *buffer, uint32_t size)
{
    // The argument carries the buffer's address as a number, so the buffer must stay valid until
    // the call returns.
    ipc_arg a{IPC_KIND_BUFFER, size, static_cast<ipc_word>(reinterpret_cast<uintptr_t>(buffer))};
    ipc_arg b{IPC_KIND_INT, 4, 0}, c{IPC_KIND_INT, 4, 0};
    return qv_ipc(DAEMON_SOCKET, command, 3, &a, &b, &c);
}

int connect_daemon()
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, DAEMON_SOCKET);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // When socket() itself fails, fd is already -1 and is returned as it is. On success the caller
    // owns the descriptor and closes it.
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int post_event(uint32_t group, uint32_t code)
{
    // Bytes 4 to 7 stay zero; both numbers are copied in the host's byte order.
    uint8_t message[12] = {};
    std::memcpy(message, &code, 4);
    std::memcpy(message + 8, &group, 4);
    return tavrin_host::event_post(message, sizeof message);
}

Outcome run_built(const std::string &relative, const std::vector<std::string> &args)
{
    std::vector<std::string> argv{built(relative)};
    argv.insert(argv.end(), args.begin(), args.end());
    Outcome r;
    r.status = run(argv, &r.out);
    return r;
}

Process start_wisp_service()
{
    Process service = start({built("tools/wisp-sim/wisp-sim")});
    service.wait_output("listening", 30000);
    return service;
}

Outcome run_built_with_input(const std::string &relative, const std::vector<std::string> &args,
                             const std::string &input_path)
{
    // The child of start() inherits standard input: point ours at the file
    // for the moment of the fork.
    const int saved = dup(0);
    const int input = open(input_path.c_str(), O_RDONLY | O_CLOEXEC);
    Outcome r;
    // On failure the test's descriptors are closed again and the default Outcome is returned, with
    // status -1 and no text.
    if (saved < 0 || input < 0 || dup2(input, 0) < 0) {
        if (input >= 0)
            close(input);
        if (saved >= 0)
            close(saved);
        return r;
    }
    // Descriptor 0 is now a duplicate without the close-on-exec flag, so the started program keeps
    // its input.
    close(input);
    std::vector<std::string> argv{built(relative)};
    argv.insert(argv.end(), args.begin(), args.end());
    Process p = start(argv);
    // The child got its own copy of the descriptor table at the fork, so restoring ours does not
    // touch its input.
    dup2(saved, 0);
    close(saved);
    r.status = wait_exit(p, 60000);
    if (r.status == -1)
        stop(p);
    r.out = p.output();
    unlink(p.log_path.c_str());
    return r;
}

} // namespace live
