// The built daemon and its parameter file: requests over IPC save and load
// it, and whatever modules the daemon has, the file it writes passes
// `tavrin param check`.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "daemon_fixture.h"
#include "orvane/orvane_ipc.h"
#include "tavrin_host.h"

namespace {

const std::string kConfig = "/app/app_config/orvane/config";
const std::string kDir = "/app/app_config/orvane";
const std::string kKept = kConfig + ".bad";

// A file that cannot be opened gives an empty string, so comparing with a text saved earlier also
// fails when the file has vanished.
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

// lstat looks at the path itself and does not follow a link. On failure the zeroed structure comes
// back, so inode 0 stands for "no such file".
struct stat status_of(const std::string &path)
{
    struct stat st {};
    lstat(path.c_str(), &st);
    return st;
}

// Fills the file system of `dir` with a file of its own until it refuses
// more; true when it did.
bool fill(const std::string &dir)
{
    const int fd = open((dir + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    static const char block[4096] = {};
    ssize_t n;
    // A write that fits only in part returns a smaller count and the loop goes on; it ends when
    // nothing more is taken. errno is read before close, which may change it, and ENOSPC tells a
    // full file system from other errors.
    while ((n = write(fd, block, sizeof block)) > 0) {
    }
    const bool full = n < 0 && errno == ENOSPC;
    close(fd);
    return full;
}

class DaemonFile : public RunningDaemon {
protected:
    void TearDown() override
    {
        // The base class finishes first and the mount goes after it. MNT_DETACH takes the mount
        // away even if something still has a file open there.
        RunningDaemon::TearDown();
        if (mounted_)
            umount2(kDir.c_str(), MNT_DETACH);
    }

    // A small file system of its own over the file's directory (inside this
    // test's sandbox), so that the test can fill it; false where the sandbox
    // lets no one mount.
    bool mount_small_dir()
    {
        // The results are ignored because the directories may exist already; if they are really
        // missing, the mount fails and the caller skips the test. With 64k, at most 16 blocks of
        // 4096 bytes fill it.
        mkdir("/app/app_config", 0755);
        mkdir(kDir.c_str(), 0755);
        mounted_ = mount("orvane-test", kDir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") == 0;
        return mounted_;
    }

    bool mounted_ = false;
};

TEST_F(DaemonFile, AFullDirectoryKeepsTheFileSavedBefore)
{
    // The daemon is stopped before the mount and started after it, so that all its work on the
    // directory happens inside the small file system.
    live::stop(daemon);
    if (!mount_small_dir())
        GTEST_SKIP() << "no tmpfs in this sandbox: " << std::strerror(errno);
    daemon = live::start_daemon();
    ASSERT_TRUE(live::running(daemon)) << daemon.output();
    ASSERT_EQ(request(6), 0);
    const std::string saved = contents(kConfig);
    // The file says 0 for this setting before the request below changes it. The daemon's record
    // then differs from the file, and finding the same text afterwards means that the failed save
    // did not get through.
    ASSERT_NE(saved.find("orvane.led.close_wired=0\n"), std::string::npos) << saved;

    ASSERT_TRUE(fill(kDir));
    ASSERT_EQ(request(LED_CMD_WIRED_SET), 0) << "a change: the wired-port LEDs dark";
    EXPECT_EQ(request(6), -1);
    EXPECT_EQ(contents(kConfig), saved) << "the file saved before stays at its path";
    EXPECT_TRUE(daemon.wait_output("saving the parameter file failed", 2000)) << daemon.output();
    live::stop(daemon); // its last save fails the same way
    EXPECT_EQ(contents(kConfig), saved);

    // The same file system stays mounted for the restart, so what the daemon loads here is the
    // file that outlived the failed saves.
    unlink((kDir + "/filler").c_str());
    daemon = live::start_daemon();
    ASSERT_TRUE(live::running(daemon)) << daemon.output();
    EXPECT_EQ(request(9), 0);
    EXPECT_EQ(daemon.output().find("did not load"), std::string::npos) << daemon.output();
    EXPECT_EQ(check_file(), 0);
}

TEST_F(DaemonFile, AStartWithAnUnchangedFileWritesNothing)
{
    ASSERT_EQ(request(6), 0);
    live::stop(daemon);
    const struct stat before = status_of(kConfig);
    ASSERT_NE(before.st_ino, 0u);
    daemon = live::start_daemon();
    ASSERT_TRUE(live::running(daemon)) << daemon.output();
    tavrin_host::clock_advance_uptime(10); // past the first automatic save
    // Calls are counted from after the clock moved, and the loop waits for two more, for at most 5
    // seconds (50 times 100 ms). The check after it is needed because the loop also ends when that
    // time runs out.
    const uint32_t ticks = tavrin_host::counted_calls("get_run_time");
    for (int i = 0; i < 50 && tavrin_host::counted_calls("get_run_time") < ticks + 2; ++i)
        live::sleep_ms(100);
    ASSERT_GE(tavrin_host::counted_calls("get_run_time"), ticks + 2) << "two ticks after the uptime moved";
    const struct stat after = status_of(kConfig);
    // A save puts a new file in place of the old one, so the inode would change even if the text
    // were the same. The modification time covers a write into the existing file.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was not written again";
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(DaemonFile, SaveWritesACheckableFileAndLoadTakesAnEditedOne)
{
    EXPECT_EQ(request(6), 0);
    ASSERT_TRUE(live::wait_path(kConfig, 1000));
    EXPECT_EQ(check_file(), 0);
    std::string out;
    ASSERT_EQ(live::run({live::built("tools/tavrin/tavrin"), "param"}, &out), 0);
    // Both searches must find the same position, so the first header that starts a line after
    // another is that of the root section.
    EXPECT_EQ(out.find("\n[orvane_parame]\n"), out.find("\n[")) << "the root section first";

    // The temporary stream closes at the end of this statement, so the whole text is in the file
    // before the load request goes out.
    std::ofstream(kConfig, std::ios::trunc) << "not a parameter file\n";
    EXPECT_EQ(request(4), 0) << "a bad file puts the modules to defaults, the load still succeeds";
    EXPECT_EQ(request(6), 0);
    EXPECT_EQ(check_file(), 0) << "the rewritten file is whole again";
}

TEST_F(DaemonFile, AFifoAsTheFileDoesNotHoldUpTheStart)
{
    // The daemon saves once more while stopping, so it has to be gone before its file is replaced
    // by the FIFO.
    live::stop(daemon);
    unlink(kConfig.c_str());
    ASSERT_EQ(mkfifo(kConfig.c_str(), 0600), 0);
    daemon = live::start_daemon();
    ASSERT_TRUE(live::running(daemon)) << daemon.output();
    EXPECT_EQ(request(9), 0) << "the socket opened: the FIFO was not waited on";
    EXPECT_TRUE(daemon.wait_output("not a regular file", 1000)) << daemon.output();
    EXPECT_EQ(request(6), 0);
    EXPECT_EQ(check_file(), 0) << "the save put a parameter file in the FIFO's place";
}

TEST_F(DaemonFile, AnUnreadableFileIsKeptAsideBeforeTheFirstSave)
{
    // The second round finds the copy from the first already in place. The new bad file must
    // replace it, which is why one path, kKept, is compared each time.
    for (const char *text : {"[orvane_parame]\nthis line is not a key\n", "second bad file\n"}) {
        SCOPED_TRACE(text);
        live::stop(daemon);
        unlink(kConfig.c_str());
        std::ofstream(kConfig) << text;
        // The mode is set explicitly so that the umask has no say. The copy must end up as 0600,
        // so 0644 must not be carried over.
        ASSERT_EQ(chmod(kConfig.c_str(), 0644), 0);
        daemon = live::start_daemon();
        ASSERT_TRUE(live::running(daemon)) << daemon.output();
        // This save replaces the bad file at its path, so the copy has to exist by then or the
        // text would be lost.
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
