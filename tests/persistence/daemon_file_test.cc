// The built daemon and its parameter file: requests over IPC save and load
// it, and whatever modules the daemon has, the file it writes passes
// `tavrin param check`.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "daemon_fixture.h"

namespace {

const std::string kConfig = "/app/app_config/orvane/config";
const std::string kKept = kConfig + ".bad";

std::string contents(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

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

TEST_F(DaemonFile, AFifoAsTheFileDoesNotHoldUpTheStart)
{
    live::stop(daemon);
    unlink(kConfig.c_str());
    ASSERT_EQ(mkfifo(kConfig.c_str(), 0600), 0);
    daemon = live::start_daemon();
    ASSERT_TRUE(live::running(daemon)) << daemon.output();
    EXPECT_EQ(request(9), 0) << "the socket opened: the FIFO was not waited on";
    EXPECT_EQ(request(6), 0);
    EXPECT_EQ(check_file(), 0) << "the save put a parameter file in the FIFO's place";
}

TEST_F(DaemonFile, AnUnreadableFileIsKeptAsideBeforeTheFirstSave)
{
    for (const char *text : {"[orvane_parame]\nthis line is not a key\n", "second bad file\n"}) {
        SCOPED_TRACE(text);
        live::stop(daemon);
        unlink(kConfig.c_str());
        std::ofstream(kConfig) << text;
        ASSERT_EQ(chmod(kConfig.c_str(), 0644), 0);
        daemon = live::start_daemon();
        ASSERT_TRUE(live::running(daemon)) << daemon.output();
        EXPECT_EQ(request(6), 0) << "a save, as the first automatic one would";
        EXPECT_EQ(contents(kKept), text) << "one copy: the latest unreadable file";
        struct stat st {};
        ASSERT_EQ(stat(kKept.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(check_file(), 0) << "the daemon wrote a whole file of its own";
        std::string out;
        EXPECT_NE(live::run({live::built("tools/tavrin/tavrin"), "param", "check", kKept}, &out), 0)
            << "the kept file shows where it is wrong";
    }
    EXPECT_NE(daemon.output().find(kKept), std::string::npos) << "the console says where the file went";
}

} // namespace
