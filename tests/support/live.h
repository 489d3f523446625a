// Helpers for tests that start the built programs inside the test's sandbox.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace live {

// Path of a built file, relative to the build tree ($ORVANE_BUILD_DIR).
std::string built(const std::string &relative);
// Path of a file of the checkout ($ORVANE_SOURCE_DIR).
std::string source(const std::string &relative);

// A started program whose standard output and error go to a file.
struct Process {
    pid_t pid = -1;
    std::string log_path;
    // Everything it printed so far.
    std::string output() const;
    // Waits until its output contains `text`; false after `timeout_ms`.
    bool wait_output(const std::string &text, int timeout_ms) const;
};

// Starts `argv` (argv[0] a built program) through the emulator of a cross
// build ($ORVANE_EMULATOR) when there is one. With `output_fd`, its standard
// output goes there instead (its errors still to the log).
Process start(const std::vector<std::string> &argv, int output_fd = -1);
// Waits for it to end; its exit status, or -1 after `timeout_ms`, or
// 128 + signal when a signal ended it.
int wait_exit(Process &process, int timeout_ms);
// Sends SIGTERM, then SIGKILL after `grace_ms`, and reaps it.
void stop(Process &process, int grace_ms = 2000);
bool running(const Process &process);

// Waits until `path` exists; false after `timeout_ms`.
bool wait_path(const std::string &path, int timeout_ms);
// Runs a program to its end and returns its exit status; its output in *out.
int run(const std::vector<std::string> &argv, std::string *out = nullptr, int timeout_ms = 60000);

// The daemon's IPC socket.
constexpr const char *DAEMON_SOCKET = "/tmp/.orvane.ipc";
// Starts the build's daemon and waits (bounded) until it serves requests:
// its socket appears before its first answer. The caller checks `running`.
// With `console_fd`, its console lines go there (start's `output_fd`).
Process start_daemon(int console_fd = -1);
// A request to the daemon with three empty arguments; its result.
int daemon_request(uint32_t command);
// A request with `size` bytes at `buffer` as argument 1 (the daemon reads
// and writes them) and two empty integers; its result.
int daemon_request(uint32_t command, void *buffer, uint32_t size);
// The same with a record of the daemon's interface.
template <typename Record>
int daemon_request(uint32_t command, Record *record)
{
    return daemon_request(command, record, sizeof *record);
}
// A raw connection to the daemon's socket; the descriptor or -1.
int connect_daemon();
// Posts an event with `group` at byte 8 and `code` at byte 0; returns the
// number of subscribers reached.
int post_event(uint32_t group, uint32_t code);

// A built program run to its end: its exit status and what it printed.
struct Outcome {
    int status = -1;
    std::string out;
    bool has(const std::string &text) const { return out.find(text) != std::string::npos; }
};
// Runs the built program at `relative` (e.g. "tools/assist/assist") with `args`.
Outcome run_built(const std::string &relative, const std::vector<std::string> &args);

// Installs the stand-ins for the programs the daemon starts (sl_snd, the VPN
// clients' CGI programs; tools/standin) into this sandbox's /app and puts
// sl_snd's directory first on the search path; start_daemon does it too.
void install_standins();
// The stand-ins' journal (/app/sim/standin/journal), one line per entry.
std::vector<std::string> standin_journal();

// Pids of the zombie children of `parent` (ended, not collected).
std::vector<int> zombie_children(int parent);
// The children of `parent` that still run.
std::vector<int> children_of(int parent);

// Starts the build's wisp-sim (serving "/tmp/igd_wisp_ipc") and waits
// (bounded) until it listens. The caller checks `running`.
Process start_wisp_service();
// run_built with standard input read from the file at `input_path`.
Outcome run_built_with_input(const std::string &relative, const std::vector<std::string> &args,
                             const std::string &input_path);

// Sleeps `ms` milliseconds.
void sleep_ms(int ms);
// Milliseconds of CLOCK_MONOTONIC.
int64_t now_ms();

} // namespace live
