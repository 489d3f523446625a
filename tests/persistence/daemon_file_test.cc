// The built daemon and its parameter file: requests over IPC save and load
// it, and whatever modules the daemon has, the file it writes passes
// `tavrin param check`.
#include <unistd.h>

#include <fstream>

#include "daemon_fixture.h"

namespace {

const std::string kConfig = "/app/app_config/orvane/config";

int check_file()
{
    std::string out;
    return live::run({live::built("tools/tavrin/tavrin"), "param", "check", kConfig}, &out);
}

class DaemonFile : public RunningDaemon {};

TEST_F(DaemonFile, SaveWritesACheckableFileAndLoadTakesAnEditedOne)
{
    EXPECT_EQ(request(6), 0);
    ASSERT_TRUE(live::wait_path(kConfig, 1000));
    EXPECT_EQ(check_file(), 0);
    std::string out;
    ASSERT_EQ(live::run({live::built("tools/tavrin/tavrin"), "param"}, &out), 0);
    EXPECT_EQ(out.find("\n[orvane_parame]\n"), out.find("\n[")) << "the root section first";

    std::ofstream(kConfig, std::ios::trunc) << "not a parameter file\n";
    EXPECT_EQ(request(4), 0) << "a bad file puts the modules to defaults, the load still succeeds";
    EXPECT_EQ(request(6), 0);
    EXPECT_EQ(check_file(), 0) << "the rewritten file is whole again";
}

} // namespace
