// The stand-in of the programs the daemon starts (tools/standin), run
// directly: the journal's order numbers, also for stand-ins that start at
// the same moment, and a CGI start that needs no program but the shell.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "live.h"

namespace {

const std::string STATE = "/app/sim/standin/";
const std::string PPTP = "/app/pptp_client/pptp_client_set_total_policy_route.cgi";
const std::string L2TP = "/app/l2tp_client/l2tp_client_set_total_policy_route.cgi";
const std::string SL_SND = "/app/standin/bin/sl_snd";

// Runs the stand-in at `path` with `arg` to its end, with `search_path` as
// its PATH when given; its exit status, what it printed in *out.
int run(const std::string &path, const char *search_path = nullptr, std::string *out = nullptr)
{
    int output[2];
    if (pipe(output) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(output[1], 1);
        dup2(output[1], 2);
        close(output[0]);
        close(output[1]);
        if (search_path)
            setenv("PATH", search_path, 1);
        execl(path.c_str(), path.c_str(), "total_policy_route_enable=1", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(output[1]);
    std::string text;
    char chunk[512];
    for (ssize_t n; (n = read(output[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<size_t>(n));
    close(output[0]);
    int status = -1;
    waitpid(pid, &status, 0);
    if (out)
        *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The order numbers of the journal's lines, in file order.
std::vector<long> numbers()
{
    std::vector<long> out;
    for (const std::string &line : live::standin_journal())
        out.push_back(std::stol(line));
    return out;
}

// Starts every program of `paths` at once (each child waits on one pipe,
// closed when all are forked) and collects them; their exit statuses.
std::vector<int> start_together(const std::vector<std::string> &paths)
{
    int gate[2];
    EXPECT_EQ(pipe(gate), 0);
    std::vector<pid_t> pids;
    for (const std::string &path : paths) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(gate[1]);
            char byte;
            while (read(gate[0], &byte, 1) > 0) {
            }
            close(gate[0]);
            execl(path.c_str(), path.c_str(), "total_policy_route_enable=1", static_cast<char *>(nullptr));
            _exit(127);
        }
        pids.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);
    std::vector<int> statuses;
    for (const pid_t pid : pids) {
        int status = -1;
        waitpid(pid, &status, 0);
        statuses.push_back(status);
    }
    return statuses;
}

class Standin : public ::testing::Test {
protected:
    void SetUp() override
    {
        live::install_standins();
        for (const char *file : {"journal", "journal.next", "journal.lock", "sl_snd.mode"})
            std::remove((STATE + file).c_str());
    }
};

TEST_F(Standin, NumbersCountFromOneAndStartAgainWhenTheJournalIsRemoved)
{
    for (const std::string &path : {PPTP, L2TP, PPTP})
        ASSERT_EQ(run(path), 0);
    EXPECT_EQ(numbers(), (std::vector<long>{1, 2, 3}));

    std::remove((STATE + "journal").c_str());
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(run(L2TP), 0);
    EXPECT_EQ(numbers(), (std::vector<long>{1, 2}));

    // A journal kept from before its count was (no journal.next): counted.
    std::remove((STATE + "journal.next").c_str());
    ASSERT_EQ(run(PPTP), 0);
    EXPECT_EQ(numbers(), (std::vector<long>{1, 2, 3}));
}

TEST_F(Standin, StandinsStartingAtOnceTakeDistinctNumbers)
{
    // sl_snd ends after its start here, so that it can run beside the CGI
    // programs to its end.
    std::ofstream(STATE + "sl_snd.mode") << "exit 0\n";
    const std::vector<std::string> programs = {SL_SND, PPTP, L2TP, PPTP, SL_SND, L2TP, PPTP, L2TP};
    constexpr int ROUNDS = 4;
    for (int round = 0; round < ROUNDS; ++round)
        for (const int status : start_together(programs))
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const std::vector<long> taken = numbers();
    ASSERT_EQ(taken.size(), programs.size() * ROUNDS);
    const std::set<long> distinct(taken.begin(), taken.end());
    EXPECT_EQ(distinct.size(), taken.size()) << "two stand-ins took one number";
    EXPECT_EQ(*distinct.begin(), 1);
    EXPECT_EQ(*distinct.rbegin(), static_cast<long>(taken.size()));
}

TEST_F(Standin, ALockLineLeftBehindDoesNotStopTheStandins)
{
    // Of a process that is gone: it holds nothing.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    std::ofstream(STATE + "journal.lock") << gone << "\n";
    ASSERT_EQ(run(PPTP), 0);

    // Of a live process that never lets go (its pid came to another
    // program): passed over after a while.
    const pid_t other = fork();
    if (other == 0) {
        pause();
        _exit(0);
    }
    std::ofstream(STATE + "journal.lock") << other << "\n";
    EXPECT_EQ(run(L2TP), 0);
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    EXPECT_EQ(numbers(), (std::vector<long>{1, 2}));
}

TEST_F(Standin, ACgiStartNeedsNoProgramButTheShell)
{
    // With nothing on the search path, any program the start ran would be
    // missing (and say so on its error output).
    for (const std::string &path : {PPTP, L2TP}) {
        std::string out;
        ASSERT_EQ(run(path, "/nonexistent", &out), 0);
        EXPECT_EQ(out, "");
    }
    const std::vector<std::string> journal = live::standin_journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].rfind("1 pptp_client_set_total_policy_route.cgi pid=", 0), 0u) << journal[0];
    EXPECT_NE(journal[1].find("2 l2tp_client_set_total_policy_route.cgi pid="), std::string::npos) << journal[1];
    EXPECT_NE(journal[1].find(" query= args: total_policy_route_enable=1"), std::string::npos) << journal[1];
}

} // namespace
