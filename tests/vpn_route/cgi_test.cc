// call_cgi on the host: real child processes (the stand-ins and system
// programs), the text delivered whole, failures reported within the bound,
// no zombie, and no other child of the caller touched.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "live.h"
#include "tavrin_cgi.h"

namespace {

// Most cases go to the PPTP path. The L2TP path is called just for the hanging program in the
// failure table.
const char *const PPTP = "/app/pptp_client/pptp_client_set_total_policy_route.cgi";
const char *const L2TP = "/app/l2tp_client/l2tp_client_set_total_policy_route.cgi";

// The temporary stream is closed at the end of the statement, so the mode is in its file before a
// program that reads it can be started.
void behave(const std::string &program, const std::string &mode)
{
    std::ofstream("/app/sim/standin/" + program + ".mode") << mode << "\n";
}

class CallCgi : public ::testing::Test {
protected:
    void SetUp() override
    {
        live::install_standins();
        std::remove("/app/sim/standin/journal");
        std::remove("/app/sim/standin/pptp_client_set_total_policy_route.cgi.mode");
    }
    void TearDown() override
    {
        unsetenv("CGI_BACKOFF_MS");
        EXPECT_TRUE(live::zombie_children(getpid()).empty());
    }
};

// Starts of `program` in the stand-ins' journal.
size_t starts_of(const std::string &program)
{
    size_t n = 0;
    for (const std::string &line : live::standin_journal())
        if (line.find(" " + program + " pid=") != std::string::npos && line.find(" start ") != std::string::npos)
            ++n;
    return n;
}

// A program stopped at its limit is not started again for the back-off
// period, whatever it would do now; others still run. The period is read at
// each call: only a valid value shorter than CGI_BACKOFF_TIME shortens it.
TEST_F(CallCgi, AProgramStoppedAtItsLimitIsHeldBackForThePeriod)
{
    const std::string l2tp = "l2tp_client_set_total_policy_route.cgi";
    behave(l2tp, "hang");
    ASSERT_EQ(call_cgi(L2TP, "total_policy_route_enable=1", 0), CGI_TIMED_OUT);
    ASSERT_EQ(starts_of(l2tp), 1u);
    behave(l2tp, "run");
    struct Case {
        const char *period; // null: not set
        int result;
    };
    const Case cases[] = {
        {nullptr, CGI_TIMED_OUT},
        {"abc", CGI_TIMED_OUT},
        {"-1", CGI_TIMED_OUT},
        {"30000", CGI_TIMED_OUT},
        {"", CGI_TIMED_OUT},
        {"5x", CGI_TIMED_OUT},
        {"600000", CGI_TIMED_OUT},
        {"0", CGI_OK},
    };
    size_t starts = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.period ? c.period : "(not set)");
        if (c.period)
            setenv("CGI_BACKOFF_MS", c.period, 1);
        else
            unsetenv("CGI_BACKOFF_MS");
        EXPECT_EQ(call_cgi(L2TP, "total_policy_route_enable=2", 0), c.result);
        starts += c.result == CGI_OK ? 1 : 0;
        EXPECT_EQ(starts_of(l2tp), starts) << "started only when the period is over";
        EXPECT_EQ(call_cgi(PPTP, "total_policy_route_enable=2", 0), CGI_OK) << "another program runs";
    }
    // Ran normally: no longer held back, whatever the period.
    unsetenv("CGI_BACKOFF_MS");
    EXPECT_EQ(call_cgi(L2TP, "total_policy_route_enable=3", 0), CGI_OK);
    EXPECT_EQ(starts_of(l2tp), starts + 1);
}

TEST_F(CallCgi, TheTextArrivesWholeAsArgumentAndQuery)
{
    // The & and the %20 would show a text that was split or decoded on its way. The same bytes are
    // expected in the query and in the arguments.
    const std::string text = "total_policy_route_enable=-2147483648&x=a%20b";
    EXPECT_EQ(call_cgi(PPTP, text.c_str(), 0), CGI_OK);
    const auto journal = live::standin_journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_NE(journal[0].find("1 pptp_client_set_total_policy_route.cgi pid="), std::string::npos) << journal[0];
    EXPECT_NE(journal[0].find(" query=" + text + " args: " + text), std::string::npos) << journal[0];
}

TEST_F(CallCgi, FailuresAreReportedAndLeaveNothingBehind)
{
    struct Case {
        const char *what;
        const char *path;
        const char *mode;
        int result;
    };
    // The mode is of no account in the two rows with CGI_NOT_RUN, whose paths name no program that
    // can be started.
    const Case cases[] = {
        {"non-zero exit", PPTP, "exit 3", CGI_FAILED},
        {"fails", PPTP, "fail", CGI_FAILED},
        {"crashes", PPTP, "crash", CGI_CRASHED},
        {"missing", "/app/pptp_client/no_such.cgi", "run", CGI_NOT_RUN},
        {"not executable", "/app/sim/standin", "run", CGI_NOT_RUN},
        {"hangs: ended after the limit", L2TP, "hang", CGI_TIMED_OUT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        behave("pptp_client_set_total_policy_route.cgi", c.mode);
        behave("l2tp_client_set_total_policy_route.cgi", c.mode);
        EXPECT_EQ(call_cgi(c.path, "total_policy_route_enable=1", 0), c.result);
        EXPECT_TRUE(live::zombie_children(getpid()).empty());
        // Nothing may still run either, so the hanging program has to be ended and collected
        // before call_cgi returns.
        EXPECT_TRUE(live::children_of(getpid()).empty());
    }
    // A null program, a null text and a third argument other than 0 are each refused.
    EXPECT_EQ(call_cgi(nullptr, "x", 0), CGI_BAD_ARGUMENT);
    EXPECT_EQ(call_cgi(PPTP, nullptr, 0), CGI_BAD_ARGUMENT);
    EXPECT_EQ(call_cgi(PPTP, "x", 1), CGI_BAD_ARGUMENT);
}

TEST_F(CallCgi, ACallerChildIsLeftAloneAndNoDescriptorIsInherited)
{
    // This child stays uncollected during the call. A wait for any child inside call_cgi would
    // take its status, and the waitpid below would then fail.
    const pid_t mine = fork();
    if (mine == 0)
        _exit(7);
    ASSERT_GT(mine, 0);
    live::sleep_ms(100); // ended, waiting to be collected by its parent
    const int leaked = open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 0);
    // dup2 leaves close-on-exec off on the new descriptor, so 40 would pass to the program unless
    // call_cgi closes it.
    ASSERT_EQ(dup2(leaked, 40), 40);

    // ls lists its own descriptors: 0-2 and the one it reads the list with.
    const int out = open("/tmp/fds", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Standard output points at the file just for the call, and is put back before any expectation
    // can print.
    const int saved = dup(1);
    dup2(out, 1);
    const int r = call_cgi("/bin/ls", "/proc/self/fd", 0);
    dup2(saved, 1);
    close(saved);
    close(out);
    EXPECT_EQ(r, CGI_OK);
    std::ifstream in("/tmp/fds");
    std::stringstream listed;
    listed << in.rdbuf();
    EXPECT_EQ(listed.str().find("40\n"), std::string::npos) << listed.str();
    // Finding descriptor 2 proves that the listing was captured. An empty file would also have no
    // 40 in it.
    EXPECT_NE(listed.str().find("2\n"), std::string::npos) << listed.str();

    int status = 0;
    EXPECT_EQ(waitpid(mine, &status, 0), mine) << "call_cgi collected a child it did not start";
    EXPECT_EQ(WEXITSTATUS(status), 7);
    close(40);
    close(leaked);
}

} // namespace
