// Saving: the old file stays whole until the new one is complete, and no
// temporary file outlives its save.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "fixture.h"
#include "tavrin_fake.h"

namespace {

// Names come back sorted because readdir promises no order. A directory that cannot be opened
// gives an empty list, the same as one with no files.
std::vector<std::string> entries(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (const dirent *e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The child is waited for before its number is used: until then it remains as a zombie, and its
// pid would still count as an existing process.
pid_t dead_pid()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// Builds the name a save gives its temporary file: the target's name with the process and a
// counter, so temp_name(42, 3) is ".config.42.3.tmp".
std::string temp_name(pid_t pid, int n) { return "." + std::string("config.") + std::to_string(pid) + "." + std::to_string(n) + ".tmp"; }

class ParamSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavrin_fake::reset();
        ASSERT_TRUE(fixture::build(&root_, &record_));
        record_ = fixture::filled(1);
        dir_ = "/app/" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
        path_ = dir_ + "/config";
    }

    std::string dir_, path_; // a directory of each test's own
    txt_list root_{};
    fixture::Record record_{};
};

TEST_F(ParamSave, CreatesTheDirectoryAndLeavesOnlyTheFile)
{
    const std::string deep = "/app/a/b/c/config";
    ASSERT_EQ(fixture::save(deep, &root_), 0);
    EXPECT_EQ(entries("/app/a/b/c"), std::vector<std::string>{"config"});
    // The second save replaces a file that already exists, and again no temporary file may remain
    // beside it.
    ASSERT_EQ(fixture::save(deep, &root_), 0);
    EXPECT_EQ(entries("/app/a/b/c"), std::vector<std::string>{"config"});
}

TEST_F(ParamSave, TheDescriptorIsNeverAStandardOne)
{
    const int saved_stdin = dup(0);
    // open returns the lowest free number, so with 0 closed a plain open would return 0. The save
    // has to move its descriptor to 3 or above, or output meant for a standard stream could end up
    // in the file.
    close(0);
    const int fd = save_openparamefile(path_.c_str());
    // Standard input is put back before the first check, so that a failure does not leave the rest
    // of the run without it.
    dup2(saved_stdin, 0);
    close(saved_stdin);
    EXPECT_GE(fd, 3);
    EXPECT_EQ(txt_write_parame(fd, &root_), 0);
    close(fd);
    save_param();
}

TEST_F(ParamSave, AFailedWriteKeepsTheOldFileWhole)
{
    ASSERT_EQ(fixture::save(path_, &root_), 0);
    const std::string old_text = fixture::read_file(path_);

    txt_list broken{9999, 1}; // a dead handle: the text cannot be made
    const int fd = save_openparamefile(path_.c_str());
    ASSERT_GT(fd, 0);
    // The failing write removes its own temporary file: the directory is clean below although
    // save_param has not been called.
    EXPECT_NE(txt_write_parame(fd, &broken), 0);
    close(fd);
    EXPECT_EQ(fixture::read_file(path_), old_text);
    EXPECT_EQ(entries(dir_), std::vector<std::string>{"config"});

    // This descriptor is open and writable but did not come from save_openparamefile, so the
    // writer has no target for it and returns -1.
    const int other = open((dir_ + "/other").c_str(), O_CREAT | O_WRONLY, 0644);
    EXPECT_EQ(txt_write_parame(other, &root_), -1) << "not a descriptor of a save";
    close(other);
    unlink((dir_ + "/other").c_str());
    EXPECT_EQ(fixture::read_file(path_), old_text);
}

TEST_F(ParamSave, SaveParamRemovesWhatUnfinishedSavesLeft)
{
    ASSERT_EQ(fixture::save(path_, &root_), 0);
    const std::string old_text = fixture::read_file(path_);
    // The parent is a live process other than this one. A temporary file with its pid may belong
    // to a save still under way, so it must be kept. "config.x.1.tmp" stays for another reason: x
    // is not a process number.
    const pid_t alive = getppid();
    const std::vector<std::string> kept = {"." + std::string("config.x.1.tmp"), "config", "notes",
                                           temp_name(alive, 1)};
    for (const std::string &name : kept)
        if (name != "config")
            fixture::write_file(dir_ + "/" + name, "x");
    // Two leftovers that must go: one of a process that has ended, and one with this process's own
    // pid.
    fixture::write_file(dir_ + "/" + temp_name(dead_pid(), 3), "half a");
    fixture::write_file(dir_ + "/" + temp_name(getpid(), 99), "given up");

    const int opened = save_openparamefile(path_.c_str()); // opened, never written
    ASSERT_GT(opened, 0);
    close(opened);
    // save_param takes no path; it cleans up where earlier opens of this process put their files,
    // including the save opened and closed just above.
    EXPECT_EQ(save_param(), 0);
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(dir_), expected);
    EXPECT_EQ(fixture::read_file(path_), old_text);
}

TEST_F(ParamSave, ReportsItselfToTheTestDouble)
{
    tavrin_fake::fail("save_openparamefile", 0);
    EXPECT_EQ(fixture::save(path_, &root_), -100);
    tavrin_fake::fail("txt_write_parame", -3);
    EXPECT_EQ(fixture::save(path_, &root_), -3);
    EXPECT_EQ(entries(dir_), std::vector<std::string>{}) << "the unwritten save left nothing";
    EXPECT_EQ(tavrin_fake::calls_named("save_openparamefile")[0].text, path_);
    // The fixture ends both saves with save_param, even when the open or the write has failed.
    // That call is what clears away the file opened by the second save.
    EXPECT_EQ(tavrin_fake::calls_named("save_param").size(), 2u);
}

} // namespace
