// The daemon held by what it starts or writes to: hanging VPN programs and
// the clients waiting behind them, events that come meanwhile, and a
// console that is a pipe nobody reads, a pipe whose reader ended, a file, or
// a terminal that stops background writers.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "live.h"
#include "orvane/boa_deny_cfg.h"
#include "orvane/orvane_ipc.h"
#include "orvane/vpn_route_cfg.h"
#include "tavrin_cgi.h"
#include "tavrin_host.h"
#include "tavrin_host_lan.h"

namespace {

const std::string PPTP_MODE = "/app/sim/standin/pptp_client_set_total_policy_route.cgi.mode";
const std::string L2TP_MODE = "/app/sim/standin/l2tp_client_set_total_policy_route.cgi.mode";

void behave(const std::string &mode_file, const std::string &mode) { std::ofstream(mode_file) << mode << "\n"; }

// The VPN programs started, "pptp" or "l2tp", in journal order.
std::vector<std::string> programs_started()
{
    std::vector<std::string> out;
    for (const std::string &line : live::standin_journal())
        if (line.find(" pptp_client_") != std::string::npos)
            out.emplace_back("pptp");
        else if (line.find(" l2tp_client_") != std::string::npos)
            out.emplace_back("l2tp");
    return out;
}

// Waits (bounded) until `count` VPN programs were started.
bool programs_reach(size_t count)
{
    for (int i = 0; i < 400; ++i) {
        if (programs_started().size() >= count)
            return true;
        live::sleep_ms(10);
    }
    return false;
}

class HeldDaemon : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavrin_host::router_reset();
        unlink(ORVANE_CONFIG_PATH);
        behave(PPTP_MODE, "run"); // what a test before left
        behave(L2TP_MODE, "run");
    }
    void TearDown() override
    {
        if (console_reader >= 0)
            close(console_reader);
        live::stop(daemon);
        unsetenv("CGI_BACKOFF_MS");
    }

    // Starts the daemon with its console on `console_fd` (its errors to its
    // log).
    void start_with_console(int console_fd)
    {
        daemon = live::start_daemon(console_fd);
        ASSERT_TRUE(live::wait_path(live::DAEMON_SOCKET, 0)) << daemon.output();
        ASSERT_TRUE(live::running(daemon)) << daemon.output();
        ASSERT_TRUE(programs_reach(2)) << "the start hands both switches over";
    }

    // Starts it with a console pipe whose read end stays with the test.
    void start_with_console_pipe()
    {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        fcntl(ends[0], F_SETFD, FD_CLOEXEC);
        start_with_console(ends[1]);
        close(ends[1]);
        console_reader = ends[0];
    }

    // An LED window that holds now: the daemon writes a console line at once.
    static void console_line_from_the_daemon()
    {
        struct tm when {};
        when.tm_year = 2026 - 1900;
        when.tm_mon = 2;
        when.tm_mday = 4; // a Wednesday
        when.tm_hour = 23;
        when.tm_min = 30;
        tavrin_host::clock_set_local(when);
        const live::Outcome r = live::run_built("tools/assist/assist", {"set-led-timer", "wed 23:00-01:00"});
        ASSERT_EQ(r.status, 0) << r.out;
    }

    live::Process daemon;
    int console_reader = -1;
};

TEST_F(HeldDaemon, TwoHangingProgramsStillGetTheClientItsAnswer)
{
    daemon = live::start_daemon();
    ASSERT_TRUE(programs_reach(2));
    behave(PPTP_MODE, "hang");
    behave(L2TP_MODE, "hang");
    vpn_route_cfg both{0, 1, 1};
    // The platform client gives up after 5 s: an answer at all is the bound.
    EXPECT_EQ(live::daemon_request(VPN_ROUTE_CMD_SET, &both), 0) << "answered within the client's 5 s";
    EXPECT_EQ(programs_started(), (std::vector<std::string>{"pptp", "l2tp", "pptp", "l2tp"})) << "PPTP first";
    // Both were stopped at their limit: a reload now starts neither (they are
    // held back for CGI_BACKOFF_TIME) and is answered at once.
    EXPECT_EQ(live::daemon_request(4), 0) << "answered within the client's 5 s";
    EXPECT_EQ(programs_started().size(), 4u);
    EXPECT_TRUE(live::children_of(daemon.pid).empty()) << "the hanging programs are gone";
    vpn_route_cfg got{};
    ASSERT_EQ(live::daemon_request(VPN_ROUTE_CMD_GET, &got), 0);
    EXPECT_EQ(got.pptp_route_enable, 1);
    EXPECT_EQ(got.l2tp_route_enable, 1);
}

// Occurrences of `text` in the file at `path`.
size_t count_in_file(const std::string &path, const std::string &text)
{
    std::ifstream in(path);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string s = whole.str();
    size_t n = 0;
    for (size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + text.size()))
        ++n;
    return n;
}

// A client of the platform (5 s) sending a set of both switches; its pid.
pid_t start_set_client(int32_t value)
{
    const pid_t pid = fork();
    if (pid == 0) {
        vpn_route_cfg r{0, value, value};
        _exit(live::daemon_request(VPN_ROUTE_CMD_SET, &r) == 0 ? 0 : 1);
    }
    return pid;
}

// Sets queued behind a set whose two programs hang: once stopped at their
// limit, the programs are held back, so the queue is answered at once and a
// good client behind it gets its answer within its deadline.
TEST_F(HeldDaemon, QueuedSetsBehindHangingProgramsLeaveEveryClientItsDeadline)
{
    for (const int queued : {10, 100}) {
        SCOPED_TRACE(queued);
        const std::string console = "/tmp/held-console-" + std::to_string(queued);
        const int fd = open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        behave(PPTP_MODE, "run"); // the first round left them hanging
        behave(L2TP_MODE, "run");
        std::remove("/app/sim/standin/journal");
        start_with_console(fd);
        close(fd);
        const size_t started = programs_started().size();
        ASSERT_EQ(started, 2u);
        behave(PPTP_MODE, "hang");
        behave(L2TP_MODE, "hang");

        std::vector<pid_t> clients{start_set_client(1)};
        ASSERT_TRUE(programs_reach(started + 1)) << "the first set's PPTP program hangs";
        const int64_t held = live::now_ms();
        for (int i = 0; i < queued; ++i)
            clients.push_back(start_set_client(i + 2));
        const int64_t asked = live::now_ms();
        vpn_route_cfg got{};
        EXPECT_EQ(live::daemon_request(VPN_ROUTE_CMD_GET, &got), 0) << "the good client is answered within its 5 s";
        const int64_t answered = live::now_ms();
        int unanswered = 0;
        for (const pid_t pid : clients) {
            int status = -1;
            if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                ++unanswered;
        }
        const int64_t all = live::now_ms();
        EXPECT_EQ(unanswered, 0) << "every set is answered within the platform client's 5 s";
        std::printf("behind %d queued sets (both programs hanging): the good client asked %lld ms into the hold, "
                    "answered after %lld ms; every set answered %lld ms into the hold\n",
                    queued, static_cast<long long>(asked - held), static_cast<long long>(answered - asked),
                    static_cast<long long>(all - held));
        EXPECT_EQ(programs_started().size(), started + 2) << "each program started once, then held back";
        EXPECT_EQ(count_in_file(console, "/pptp_client_set_total_policy_route.cgi stopped at its time limit of 2 s; "
                                         "not started again for 30 s\n"),
                  1u);
        EXPECT_EQ(count_in_file(console, "/l2tp_client_set_total_policy_route.cgi stopped at its request's time "
                                         "limit of 4 s for all its programs; not started again for 30 s\n"),
                  1u);
        EXPECT_EQ(count_in_file(console, ".cgi not started: it was stopped at its time limit "), 2u)
            << "once per program and period";
        EXPECT_TRUE(live::children_of(daemon.pid).empty());
        live::stop(daemon);
    }
}

// Once the period is over, a program that now runs normally is started
// again. The period is shortened for the test.
TEST_F(HeldDaemon, AHeldBackProgramRunsAgainOnceThePeriodIsOver)
{
    setenv("CGI_BACKOFF_MS", "2000", 1);
    const std::string console = "/tmp/held-console";
    const int fd = open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    start_with_console(fd);
    close(fd);
    behave(L2TP_MODE, "hang");
    const int64_t began = live::now_ms();
    vpn_route_cfg set{0, 0, 1};
    ASSERT_EQ(live::daemon_request(VPN_ROUTE_CMD_SET, &set), 0);
    const size_t started = programs_started().size();
    behave(L2TP_MODE, "run");
    int64_t ran_again = -1;
    for (int32_t value = 2; ran_again < 0 && live::now_ms() - began < 30000; ++value) {
        set.l2tp_route_enable = value;
        ASSERT_EQ(live::daemon_request(VPN_ROUTE_CMD_SET, &set), 0);
        if (programs_started().size() > started)
            ran_again = live::now_ms();
        else
            live::sleep_ms(20);
    }
    ASSERT_GE(ran_again, 0) << "started again within 30 s";
    std::ifstream in(console);
    std::stringstream lines;
    lines << in.rdbuf();
    EXPECT_GE(ran_again - began, 2000 + 2000) << "not before its limit and then the period had passed\n"
                                              << lines.str();
    EXPECT_EQ(count_in_file(console, "call_cgi: /app/l2tp_client/l2tp_client_set_total_policy_route.cgi stopped at "
                                     "its time limit of 2 s; not started again for 2 s\n"),
              1u);
    EXPECT_EQ(count_in_file(console, "call_cgi: /app/l2tp_client/l2tp_client_set_total_policy_route.cgi not "
                                     "started: it was stopped at its time limit "),
              1u)
        << "once for the period";
    EXPECT_EQ(programs_started().size(), started + 1);
}

// Adds a LAN host that is up; the platform posts its host event.
void add_host(int n)
{
    tavrin_host::lan_host_record h;
    h.name = "h" + std::to_string(n);
    h.mac[0] = 2;
    h.mac[4] = static_cast<uint8_t>(n >> 8);
    h.mac[5] = static_cast<uint8_t>(n);
    h.ip = htonl(0x0a000000u | static_cast<uint32_t>(n + 1)); // 10.0.x.y
    h.state_bits = 1u << 3;
    ASSERT_EQ(tavrin_host::lan_host_add(h), 0);
}

uint32_t host_ip(int n) { return htonl(0x0a000000u | static_cast<uint32_t>(n + 1)); }

TEST_F(HeldDaemon, EventsThatComeWhileAProgramHangsAreAllTaken)
{
    setenv("CGI_BACKOFF_MS", "0", 1); // the program hangs twice, one set after the other
    daemon = live::start_daemon();
    ASSERT_TRUE(programs_reach(2));
    boa_deny_cfg on{1, 0, inet_addr("192.168.1.10")};
    ASSERT_EQ(live::daemon_request(BOA_DENY_CMD_SET, &on), 0);
    behave(PPTP_MODE, "hang");

    // 100 hosts appear while the daemon waits for a hanging program.
    live::Process set = live::start({live::built("tools/tavrin/tavrin"), "vpn", "set", "pptp=1"});
    ASSERT_TRUE(programs_reach(3));
    for (int n = 0; n < 100; ++n)
        add_host(n);
    // The set is answered (stored), and the tool says the program was
    // stopped at its time limit.
    EXPECT_EQ(live::wait_exit(set, 10000), 1) << set.output();
    EXPECT_NE(set.output().find("pptp_client_set_total_policy_route.cgi) reached the time limit of 2 s"),
              std::string::npos)
        << set.output();
    for (int n = 0; n < 100; ++n) {
        bool refused = false;
        for (int i = 0; i < 200 && !refused; ++i) {
            refused = tavrin_host::web_admin_refuses(host_ip(n)) >= 0;
            if (!refused)
                live::sleep_ms(20);
        }
        EXPECT_TRUE(refused) << "host " << n << " was listed";
    }

    // Again, with more hosts and then the shutdown event.
    const pid_t client = fork();
    if (client == 0) {
        vpn_route_cfg two{0, 2, 0};
        _exit(live::daemon_request(VPN_ROUTE_CMD_SET, &two) == 0 ? 0 : 1);
    }
    ASSERT_TRUE(programs_reach(4));
    for (int n = 100; n < 150; ++n)
        add_host(n);
    EXPECT_EQ(live::post_event(8, 3), 1);
    int status = -1;
    EXPECT_EQ(waitpid(client, &status, 0), client);
    EXPECT_EQ(status, 0) << "the set was answered";
    EXPECT_EQ(live::wait_exit(daemon, 20000), 0) << "stopped by the shutdown event\n"
                                                 << daemon.output();
    std::ifstream saved(ORVANE_CONFIG_PATH);
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_NE(text.str().find("pptp_route_enable=2"), std::string::npos) << "saved at the shutdown:\n"
                                                                         << text.str();
}

TEST_F(HeldDaemon, AConsolePipeWhoseReaderEndedDoesNotKillTheDaemon)
{
    start_with_console_pipe();
    close(console_reader);
    console_reader = -1;
    console_line_from_the_daemon();
    live::sleep_ms(200);
    EXPECT_TRUE(live::running(daemon)) << "no SIGPIPE";
    EXPECT_EQ(live::daemon_request(ORVANE_REQ_TICK), 0);
}

TEST_F(HeldDaemon, AConsolePipeNobodyReadsNeverBlocksTheDaemon)
{
    start_with_console_pipe();
    behave(PPTP_MODE, "flood");
    vpn_route_cfg set{0, 1, 0};
    EXPECT_EQ(live::daemon_request(VPN_ROUTE_CMD_SET, &set), 0);
    console_line_from_the_daemon(); // the pipe is full, or nearly
    console_line_from_the_daemon();
    // A daemon blocked in its console write would not answer before the
    // client's deadline.
    EXPECT_EQ(live::daemon_request(ORVANE_REQ_TICK), 0);
}

TEST_F(HeldDaemon, AFloodingProgramAddsABoundedAmountToAConsoleFile)
{
    const std::string console = "/tmp/held-console";
    const int fd = open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    start_with_console(fd);
    close(fd);
    struct stat before {};
    ASSERT_EQ(stat(console.c_str(), &before), 0);
    behave(PPTP_MODE, "flood");
    vpn_route_cfg set{0, 1, 0};
    EXPECT_EQ(live::daemon_request(VPN_ROUTE_CMD_SET, &set), 0);
    struct stat after {};
    ASSERT_EQ(stat(console.c_str(), &after), 0);
    EXPECT_LE(after.st_size - before.st_size, static_cast<off_t>(CGI_OUTPUT_LIMIT + 256));
    std::ifstream in(console);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("call_cgi: /app/pptp_client/pptp_client_set_total_policy_route.cgi wrote "),
              std::string::npos)
        << text.str().substr(0, 200);
}

} // namespace

namespace {

// Reads the terminal's master side until `text` shows or `timeout_ms`
// passes: what it read.
std::string read_terminal_until(int master, const std::string &text, int timeout_ms)
{
    std::string seen;
    const int64_t end = live::now_ms() + timeout_ms;
    while (seen.find(text) == std::string::npos) {
        const int64_t left = end - live::now_ms();
        pollfd p{master, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
        char buffer[256];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        seen.append(buffer, static_cast<size_t>(n));
    }
    return seen;
}

} // namespace

// A daemon started as a background job of a terminal that stops background
// writers (stty tostop): a session of its own with a pseudo-terminal, the
// daemon in a process group that is not the terminal's foreground one.
TEST_F(HeldDaemon, ABackgroundJobOfAStoppingTerminalIsNeverStoppedByItsConsole)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slave_name = ptsname(master);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t session = fork();
    ASSERT_GE(session, 0);
    if (session == 0) {
        close(report[0]);
        setsid();
        const int slave = open(slave_name.c_str(), O_RDWR); // the session's terminal
        termios t{};
        if (slave < 0 || tcgetattr(slave, &t) != 0)
            _exit(1);
        t.c_lflag |= TOSTOP;
        tcsetattr(slave, TCSANOW, &t);
        const pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0); // a background job
            // The terminal stops the writer's whole group: this process
            // catches it (the daemon gets the default again at its exec).
            struct sigaction caught {};
            caught.sa_handler = [](int) {};
            sigaction(SIGTTOU, &caught, nullptr);
            live::install_standins();
            live::Process d = live::start({live::built("daemon/orvane")}, slave);
            int32_t pid = d.pid;
            ssize_t ignored = write(report[1], &pid, sizeof pid);
            int status = 0;
            const char how = waitpid(d.pid, &status, WUNTRACED) == d.pid && WIFSTOPPED(status) ? 'S' : 'E';
            if (how == 'S') {
                kill(d.pid, SIGKILL);
                waitpid(d.pid, &status, 0);
            }
            ignored = write(report[1], &how, 1);
            (void)ignored;
            _exit(0);
        }
        int status = 0;
        waitpid(job, &status, 0);
        _exit(0);
    }
    close(report[1]);
    int32_t pid = -1;
    pollfd started{report[0], POLLIN, 0};
    ASSERT_EQ(poll(&started, 1, 30000), 1);
    ASSERT_EQ(read(report[0], &pid, sizeof pid), static_cast<ssize_t>(sizeof pid));
    const std::string seen = read_terminal_until(master, "ready on", 30000);
    pollfd p{report[0], POLLIN, 0};
    const bool stopped_early = poll(&p, 1, 0) == 1;
    kill(pid, SIGTERM);
    char how = 0;
    pollfd ended{report[0], POLLIN, 0};
    EXPECT_EQ(poll(&ended, 1, 30000), 1);
    EXPECT_EQ(read(report[0], &how, 1), 1);
    EXPECT_EQ(how, 'E') << "the daemon was stopped by the terminal";
    EXPECT_FALSE(stopped_early);
    EXPECT_NE(seen.find("orvane: ready on"), std::string::npos) << seen;
    int status = 0;
    EXPECT_EQ(waitpid(session, &status, 0), session);
    close(report[0]);
    close(master);
}
