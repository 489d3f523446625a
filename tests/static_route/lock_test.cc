// The pid-file lock between two processes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "static_route.h"
#include "tavrin_fake.h"

namespace {

// already_running(path) in a child: its exit status (its result, or 1 when
// it ended the process itself).
int in_child(const char *path)
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(already_running(path) == 1 ? 11 : 10);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Read by another process: closing any descriptor of the file would end
// this process's record lock.
std::string contents(const char *path)
{
    std::string text;
    FILE *p = popen(("cat " + std::string(path)).c_str(), "r");
    if (!p)
        return text;
    char buffer[64];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        text.append(buffer, n);
    pclose(p);
    return text;
}

} // namespace

TEST(RouteLock, ASecondProcessFindsTheLockAndLeavesTheFile)
{
    tavrin_fake::reset();
    const char *path = "/tmp/route.pid";
    {
        std::ofstream(path) << "stale text that is longer than a pid";
    }
    ASSERT_EQ(already_running(path), 0);
    const std::string mine = std::to_string(getpid()) + std::string(1, '\0');
    EXPECT_EQ(contents(path), mine);

    EXPECT_EQ(in_child(path), 11);
    EXPECT_EQ(contents(path), mine);
    EXPECT_EQ(in_child("/tmp/no/such/dir/route.pid"), 1);
}
