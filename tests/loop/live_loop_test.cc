// The daemon's loop, watched from outside while it runs in the sandbox.
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "daemon_fixture.h"
#include "tavrin_host.h"

namespace {

// The daemon reads uptime exactly once per tick, so the count of those
// reads counts its ticks.
uint32_t ticks() { return tavrin_host::counted_calls("get_run_time"); }

// Waits until the process is really stopped (state T in /proc).
bool wait_stopped(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    // kill() returns before the stop is bound to have taken effect, so the state is polled: 500
    // tries of 10 ms, about 5 s at most.
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(path);
        std::string stat;
        std::getline(in, stat);
        // The command name in parentheses may itself hold spaces or a ')', so the state letter is
        // found from the last one: in "12 (orvane) T 1" it stands two places further on.
        size_t close_paren = stat.rfind(')');
        if (close_paren != std::string::npos && close_paren + 2 < stat.size() && stat[close_paren + 2] == 'T')
            return true;
        live::sleep_ms(10);
    }
    return false;
}

TEST_F(RunningDaemon, AnswersATickOverIpcAndKeepsItsSocketOwnerOnly)
{
    EXPECT_EQ(request(9), 0);
    struct stat st {};
    ASSERT_EQ(lstat("/tmp/.orvane.ipc", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RunningDaemon, TicksOncePerSecondWithoutTrafficAndAfterTheClockIsSetBack)
{
    uint32_t before = ticks();
    live::sleep_ms(3500);
    uint32_t during = ticks() - before;
    // At one tick a second, 3.5 s hold three or four; the lower bound leaves room for one that
    // comes late.
    EXPECT_GE(during, 2u);
    EXPECT_LE(during, 4u); // once per second, not once per pass

    // Wall time jumps back an hour. A loop that timed its ticks by it would now stay silent for
    // that long, so a single tick within 2.5 s is enough.
    tavrin_host::clock_shift_wall(-3600);
    before = ticks();
    live::sleep_ms(2500);
    EXPECT_GE(ticks() - before, 1u);
}

TEST_F(RunningDaemon, ServesTheRequestBeforeTheEventOfTheSamePass)
{
    // With the daemon stopped, queue an event and a whole request (a tick,
    // three empty arguments, as the wire document lays it out).
    ASSERT_EQ(kill(daemon.pid, SIGSTOP), 0);
    ASSERT_TRUE(wait_stopped(daemon.pid));
    // The event goes in first, so order of arrival cannot be what puts the request ahead.
    ASSERT_EQ(post(5, 1), 1);
    int client = connect_raw();
    ASSERT_GE(client, 0);
    // Sixteen words make the 64-byte head: magic, command 9, three arguments, a reserved 0, then
    // kind 4, length 4 and a 64-bit zero value (two words) for each argument.
    uint32_t head[16] = {0x3151564f, 9, 3, 0, 4, 4, 0, 0, 4, 4, 0, 0, 4, 4, 0, 0};
    ASSERT_EQ(send(client, head, sizeof head, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof head));
    const uint32_t accepted = tavrin_host::counted_calls("ipc_server_accept2");
    const uint32_t received = tavrin_host::counted_calls("nlk_msg_recv");

    ASSERT_EQ(kill(daemon.pid, SIGCONT), 0);
    uint32_t reply[4] = {};
    ASSERT_EQ(recv(client, reply, sizeof reply, MSG_WAITALL), static_cast<ssize_t>(sizeof reply));
    close(client);
    EXPECT_EQ(reply[0], 0x3152564fu);
    EXPECT_EQ(reply[1], 0u);
    // The reply may come before the event has been taken, so the test waits up to 2 s (100 times
    // 20 ms) for its receive.
    for (int i = 0; i < 100 && tavrin_host::counted_calls("nlk_msg_recv") == received; ++i)
        live::sleep_ms(20);
    // Exactly one new call of each ties the last calls compared below to this request and this
    // event.
    EXPECT_EQ(tavrin_host::counted_calls("ipc_server_accept2"), accepted + 1);
    EXPECT_EQ(tavrin_host::counted_calls("nlk_msg_recv"), received + 1);
    EXPECT_LT(tavrin_host::counted_last("ipc_server_accept2"), tavrin_host::counted_last("nlk_msg_recv"));
}

TEST_F(RunningDaemon, OnlyTheShutdownCodeOfTheSystemGroupEndsIt)
{
    ASSERT_EQ(post(8, 4), 1); // another system code goes to the modules
    // Without the pause the check could pass before the daemon had looked at the event.
    live::sleep_ms(300);
    EXPECT_TRUE(live::running(daemon));
    EXPECT_EQ(request(9), 0);

    ASSERT_EQ(post(8, 3), 1);
    EXPECT_EQ(live::wait_exit(daemon, 10000), 0) << daemon.output();
}

// The search resumes one character after the start of a match, so overlapping matches count too:
// "aa" is found twice in "aaa".
size_t count(const std::string &text, const std::string &part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST_F(RunningDaemon, SaysOnceThatItIsReadyAndOnceThatItStopped)
{
    EXPECT_EQ(count(daemon.output(), "orvane: ready on /tmp/.orvane.ipc\n"), 1u) << daemon.output();
    EXPECT_EQ(count(daemon.output(), "orvane: stopped"), 0u) << daemon.output();
    ASSERT_EQ(kill(daemon.pid, SIGTERM), 0);
    EXPECT_EQ(live::wait_exit(daemon, 10000), 0) << daemon.output();
    const std::string out = daemon.output();
    EXPECT_EQ(count(out, "orvane: stopped\n"), 1u) << out;
    EXPECT_LT(out.find("orvane: ready"), out.find("orvane: stopped")) << out;
}

TEST(DaemonArguments, HelpAndVersionPrintAndExitAnythingElseIsRefused)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        const char *printed;
    };
    // A row needs at least one argument, since the checks print args[0]. An accepted option ends
    // with status 0, a refusal with 2.
    const Case cases[] = {
        {{"--help"}, 0, "usage: orvane [--help | --version]\nThe router's assistant daemon"},
        {{"--version"}, 0, "orvane 1."},
        {{"-d"}, 2, "orvane: unknown option '-d'\nusage: orvane [--help | --version]\n"},
        {{"--bogus"}, 2, "orvane: unknown option '--bogus'\n"},
        {{"--help", "--version"}, 2, "orvane: one option at most\nusage: orvane"},
        {{""}, 2, "usage: orvane"},
    };
    for (const Case &c : cases) {
        const live::Outcome o = live::run_built("daemon/orvane", c.args);
        EXPECT_EQ(o.status, c.status) << c.args[0] << ": " << o.out;
        EXPECT_TRUE(o.has(c.printed)) << c.args[0] << ": " << o.out;
        EXPECT_FALSE(o.has("orvane: ready")) << c.args[0] << ": it started: " << o.out;
    }
}

} // namespace
