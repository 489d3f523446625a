// The real process seam: a launched child keeps descriptors 0-2 only, the
// highest one the limit allows included, and is collected by its pid.
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "skyvane_state.h"
#include "live.h"

namespace {

TEST(ProcessSeam, TheChildKeepsOnlyDescriptorsZeroToTwo)
{
    const long limit = sysconf(_SC_OPEN_MAX);
    ASSERT_GT(limit, 41);
    const int leaked = open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 0);
    const int top = static_cast<int>(limit - 1);
    ASSERT_EQ(dup2(leaked, 40), 40);
    ASSERT_EQ(dup2(leaked, top), top);

    // ls lists its own descriptors: 0-2 and the one it reads the list with.
    char sh[] = "/bin/sh", dash_c[] = "-c", line[] = "exec ls /proc/self/fd >/tmp/fds";
    char *argv[] = {sh, dash_c, line, nullptr};
    const int pid = process_seam.launch(argv);
    ASSERT_GT(pid, 0);
    int collected = 0;
    for (int i = 0; i < 200 && collected == 0; ++i) {
        collected = process_seam.collect(pid);
        if (collected == 0)
            live::sleep_ms(50);
    }
    EXPECT_EQ(collected, pid);
    EXPECT_LT(process_seam.collect(pid), 0) << "a collected pid is no child any more";

    std::ifstream in("/tmp/fds");
    std::stringstream listed;
    listed << in.rdbuf();
    EXPECT_NE(listed.str().find("2\n"), std::string::npos) << listed.str();
    EXPECT_EQ(listed.str().find("40\n"), std::string::npos) << listed.str();
    EXPECT_EQ(listed.str().find(std::to_string(top) + "\n"), std::string::npos) << listed.str();
    close(top);
    close(40);
    close(leaked);
}

} // namespace
