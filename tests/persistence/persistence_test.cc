// The daemon's configuration persistence, in-process: the core's schema,
// load and save steps and the tick's automatic save against small modules
// that keep settings in the file, through the real parameter-file service.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "config_check.h"
#include "control.h"
#include "fixture.h"
#include "fixture_modules.h"
#include "main_loop.h"
#include "persistence.h"
#include "tavrin_fake.h"
#include "tavrin_host.h"

namespace {

bool exists(const char *path)
{
    struct stat st {};
    return lstat(path, &st) == 0;
}

bool file_exists() { return exists(CONFIG_PATH); }

unsigned mode_of(const std::string &path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

ino_t inode_of(const char *path)
{
    struct stat st {};
    return lstat(path, &st) == 0 ? st.st_ino : 0;
}

std::string file_text() { return fixture::read_file(CONFIG_PATH); }

void write_file(const std::string &text) { fixture::write_file(CONFIG_PATH, text); }

class Persistence : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavrin_fake::reset();
        reset_modules();
        uptime_now = last_tick_second = last_save_uptime = 0;
        config_dirty = 0;
        for (const char *path : {CONFIG_PATH, CONFIG_BAD_PATH, CONFIG_BAD_SECOND_PATH})
            unlink(path);
        tavrin_host::clock_hold(true);
        tavrin_fake::script(
            "get_run_time", [this](tavrin_fake::fake_call &) { return uptime_; }, -1);
    }

    void TearDown() override { tavrin_host::clock_hold(false); }

    // The daemon's start steps, as a fresh process takes them.
    void start()
    {
        reset_modules();
        uptime_now = last_tick_second = last_save_uptime = 0;
        config_dirty = 0;
        control_entry(CTRL_INIT, nullptr, 0, 0);
        control_entry(CTRL_SCHEMA, nullptr, 0, 0);
        control_entry(CTRL_LOAD, nullptr, 0, 0);
        control_entry(CTRL_START, nullptr, 0, 0);
    }

    // One tick in the next wall-clock second at `uptime`.
    void tick_at(int uptime)
    {
        uptime_ = uptime;
        tavrin_host::clock_shift_wall(1);
        daemon_tick();
    }

    static size_t saves() { return tavrin_fake::calls_named("save_openparamefile").size(); }

    static bool has(const std::string &line) { return file_text().find(line + "\n") != std::string::npos; }

    int uptime_ = 0;
};

TEST_F(Persistence, WithoutAFileEveryModuleStartsOnDefaultsAndTheFirstAutomaticSaveWritesIt)
{
    start();
    for (int id : {1, 2, 4}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(times(id, CTRL_DEFAULTS), 1);
        EXPECT_EQ(received[id].back(), CTRL_START);
        EXPECT_EQ(times(id, CTRL_LOADED), 1);
    }
    EXPECT_EQ(alpha.enable, kAlphaDefaultEnable);
    EXPECT_EQ(config_dirty, 1) << "the registration counts as a change";

    tick_at(1);
    tick_at(2);
    EXPECT_FALSE(file_exists());
    tick_at(3);
    ASSERT_TRUE(file_exists());
    EXPECT_EQ(config_dirty, 0);
    const std::string text = file_text();
    EXPECT_LT(text.find("[orvane_parame]"), text.find("[alpha]"));
    EXPECT_TRUE(has("name=\"alpha-default\""));
    EXPECT_TRUE(has("[alpha/alpha_item 1]"));
    EXPECT_TRUE(has("level=-1"));
    EXPECT_TRUE(has("ip=192.168.0.1"));

    // The settings survive a restart.
    alpha.enable = 42;
    alpha.items[1] = time_union{1, 0x3e, 22, 30, 6, 15, {}};
    beta.level = 9;
    ASSERT_EQ(control_entry(CTRL_SAVE, nullptr, 0, 0), 0);
    start();
    EXPECT_EQ(times(1, CTRL_DEFAULTS), 0);
    EXPECT_EQ(alpha.enable, 42);
    EXPECT_EQ(std::memcmp(&alpha.items[1], "\x01\x3e\x16\x1e\x06\x0f", 6), 0);
    EXPECT_EQ(beta.level, 9);
}

TEST_F(Persistence, AutomaticSavesComeThreeSecondsApartAndGatherQuickChanges)
{
    start();
    tick_at(3);
    ASSERT_EQ(saves(), 1u);

    alpha.enable = 1; // one second after the save
    ++config_dirty;
    tick_at(4);
    tick_at(5);
    EXPECT_EQ(saves(), 1u);
    beta.level = 5;
    ++config_dirty;
    tick_at(6);
    EXPECT_EQ(saves(), 2u);
    EXPECT_TRUE(has("enable=1"));
    EXPECT_TRUE(has("level=5"));

    tick_at(20);
    EXPECT_EQ(saves(), 2u) << "nothing changed";
    beta.level = 6; // long after the last save: written at the next tick
    ++config_dirty;
    tick_at(20);
    EXPECT_EQ(saves(), 3u);
    EXPECT_TRUE(has("level=6"));
    EXPECT_EQ(last_save_uptime, 20u);
}

TEST_F(Persistence, SaveAndLoadRequestsActAtOnceWhateverTheirArguments)
{
    start();
    int junk = 5;
    alpha.enable = 3;
    config_dirty = 4;
    EXPECT_EQ(control_entry(CTRL_SAVE, &junk, 8, 9), 0);
    EXPECT_EQ(config_dirty, 0);
    EXPECT_TRUE(has("enable=3"));

    std::string text = file_text();
    text.replace(text.find("enable=3"), 8, "enable=99");
    write_file(text);
    EXPECT_EQ(control_entry(CTRL_LOAD, &junk, 8, 9), 0);
    EXPECT_EQ(alpha.enable, 99);
    for (int id : {1, 2, 4}) {
        EXPECT_EQ(times(id, CTRL_LOADED), 2) << id;
        EXPECT_EQ(received[id].back(), CTRL_LOADED) << id;
    }
    EXPECT_EQ(times(1, CTRL_DEFAULTS), 1) << "only the start had no file";
}

TEST_F(Persistence, AnUnparsableFileGivesDefaultsToEveryModuleAndIsRewritten)
{
    const std::string files[] = {
        std::string("\x7f"
                    "ELF\x02\x01\x01\0\0\0\0",
                    11),
        "[alpha]\nenable=55\n\n[beta]\nlevel=many\n", // alpha's part alone would read
    };
    for (const std::string &bad : files) {
        SCOPED_TRACE(bad);
        write_file(bad);
        start();
        for (int id : {1, 2, 4})
            EXPECT_EQ(times(id, CTRL_DEFAULTS), 1);
        EXPECT_EQ(times(1, CTRL_LOADED), 1);
        EXPECT_EQ(alpha.enable, kAlphaDefaultEnable);
        EXPECT_EQ(beta.level, kBetaDefaultLevel);
        tick_at(3);
        EXPECT_TRUE(has("enable=7"));
        EXPECT_TRUE(has("level=-1"));
        start();
        EXPECT_EQ(times(1, CTRL_DEFAULTS), 0) << "the rewritten file reads";
    }
}

TEST_F(Persistence, AFailedSaveKeepsTheFileSavedBeforeAndTheChangesInMemory)
{
    const char *failing[] = {"save_openparamefile", "txt_write_parame"};
    for (const char *call : failing) {
        SCOPED_TRACE(call);
        unlink(CONFIG_PATH);
        start();
        ASSERT_EQ(control_entry(CTRL_SAVE, nullptr, 0, 0), 0);
        const std::string saved = file_text();
        alpha.enable = 12;
        ++config_dirty;
        tavrin_fake::clear_calls();
        tavrin_fake::fail(call, call[0] == 's' ? 0 : -3);
        tick_at(3);
        EXPECT_EQ(file_text(), saved) << "the file saved before stays whole at its path";
        EXPECT_FALSE(exists(CONFIG_BAD_PATH)) << "nothing to keep aside";
        EXPECT_EQ(config_dirty, 0);
        EXPECT_EQ(alpha.enable, 12);
        EXPECT_EQ(tavrin_fake::calls_named("save_param").size(), 1u);
        EXPECT_NE(tavrin_fake::console().find("saving the parameter file failed"), std::string::npos);
        EXPECT_EQ(control_entry(CTRL_SAVE, nullptr, 0, 0), 0) << "the next save works again";
        EXPECT_TRUE(has("enable=12"));
        tavrin_fake::fail(call, call[0] == 's' ? 0 : -3);
        alpha.enable = 13;
        EXPECT_EQ(control_entry(CTRL_SAVE, nullptr, 0, 0), -1);
        start();
        EXPECT_EQ(times(1, CTRL_DEFAULTS), 0) << "the next start reads the file saved last";
        EXPECT_EQ(alpha.enable, 12);
    }
}

// A platform that rewrites the file in place may leave part of it at the
// path when a save fails. That part is kept aside, neither read at the next
// start as if it were whole nor deleted, and it never replaces a file kept
// aside before.
TEST_F(Persistence, WhatAFailedSaveLeavesAtThePathIsKeptAside)
{
    start();
    ASSERT_EQ(control_entry(CTRL_SAVE, nullptr, 0, 0), 0);
    const std::string kept_before = "[alpha]\nenable=many\n";
    fixture::write_file(CONFIG_BAD_PATH, kept_before);
    const std::string part = "[orvane_parame]\n\n[alpha]\nenable=1";
    tavrin_fake::script(
        "save_openparamefile", [](tavrin_fake::fake_call &) { return open(CONFIG_PATH, O_WRONLY | O_TRUNC | O_CLOEXEC); }, 1);
    tavrin_fake::script(
        "txt_write_parame", [&part](tavrin_fake::fake_call &call) {
            return write(static_cast<int>(call.ints[0]), part.data(), part.size()) > 0 ? -3 : -4;
        },
        1);
    alpha.enable = 14;
    EXPECT_EQ(control_entry(CTRL_SAVE, nullptr, 0, 0), -1);
    EXPECT_EQ(config_dirty, 0);
    EXPECT_FALSE(file_exists());
    EXPECT_EQ(fixture::read_file(CONFIG_BAD_SECOND_PATH), part);
    EXPECT_EQ(mode_of(CONFIG_BAD_SECOND_PATH), 0600u);
    EXPECT_EQ(fixture::read_file(CONFIG_BAD_PATH), kept_before);
    EXPECT_NE(tavrin_fake::console().find(std::string("kept as ") + CONFIG_BAD_SECOND_PATH), std::string::npos);
    EXPECT_EQ(control_entry(CTRL_SAVE, nullptr, 0, 0), 0);
    EXPECT_TRUE(has("enable=14"));
}

// Whatever a link at the path points to, it is neither read nor changed: the
// link moves aside as it is, and the file written next is a file of its own.
TEST_F(Persistence, ALinkAtThePathIsKeptAsideWithoutTouchingWhatItPointsTo)
{
    const std::string target = "/app/elsewhere";
    for (const char *text : {"not a parameter file\n", "[alpha]\nenable=44\n"}) {
        SCOPED_TRACE(text);
        fixture::write_file(target, text);
        ASSERT_EQ(chmod(target.c_str(), 0644), 0);
        write_file("");
        unlink(CONFIG_PATH);
        ASSERT_EQ(symlink(target.c_str(), CONFIG_PATH), 0);
        start();
        EXPECT_EQ(times(1, CTRL_DEFAULTS), 1) << "refused like a FIFO: defaults";
        EXPECT_EQ(alpha.enable, kAlphaDefaultEnable);
        struct stat st {};
        ASSERT_EQ(lstat(CONFIG_BAD_PATH, &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link itself moved aside";
        tick_at(3);
        ASSERT_EQ(lstat(CONFIG_PATH, &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_TRUE(has("enable=7"));
        EXPECT_EQ(mode_of(target), 0644u);
        EXPECT_EQ(fixture::read_file(target), text);
    }
    EXPECT_NE(tavrin_fake::console().find("not a regular file"), std::string::npos);
}

TEST_F(Persistence, AFileThatDidNotLoadAndCannotBeKeptAsideIsNotSavedOver)
{
    const std::string bad = "[alpha]\nenable=many\n";
    const std::string in_the_way[] = {CONFIG_BAD_PATH, CONFIG_BAD_SECOND_PATH};

    // A directory where config.bad would go: the file takes the second name.
    fixture::write_file(in_the_way[0] + "/something", "");
    write_file(bad);
    start();
    EXPECT_FALSE(file_exists());
    EXPECT_EQ(fixture::read_file(in_the_way[1]), bad);
    unlink(in_the_way[1].c_str());

    // No name can take it: it stays, and no save replaces it.
    fixture::write_file(in_the_way[1] + "/something", "");
    write_file(bad);
    start();
    EXPECT_EQ(times(1, CTRL_DEFAULTS), 1);
    EXPECT_NE(tavrin_fake::console().find("cannot be kept aside"), std::string::npos);
    tick_at(3);
    alpha.enable = 5;
    ++config_dirty;
    tick_at(6);
    EXPECT_EQ(file_text(), bad) << "neither the automatic saves";
    EXPECT_EQ(control_entry(CTRL_SAVE, nullptr, 0, 0), -1) << "nor a request";
    EXPECT_EQ(control_entry(CTRL_SAVE, nullptr, 0, 0), -1);
    EXPECT_EQ(config_dirty, 0);
    EXPECT_EQ(file_text(), bad);
    // Said once, with why, however many saves fail so.
    const std::string console = tavrin_fake::console();
    const std::string said = "orvane: settings are not being saved: no save replaces the parameter file at " +
                             std::string(CONFIG_PATH) +
                             " (it did not load, and no name can take it to keep it aside); changes stay in "
                             "memory only until it is moved, or mended and read again\n";
    const size_t first = console.find(said);
    EXPECT_NE(first, std::string::npos) << console;
    EXPECT_EQ(console.find(said, first + 1), std::string::npos) << console;
    EXPECT_EQ(console.find("orvane: not saved"), std::string::npos) << console;

    // Once a person mends it and has it read again, saves go on.
    write_file("[alpha]\nenable=8\n");
    EXPECT_EQ(control_entry(CTRL_LOAD, nullptr, 0, 0), 0);
    EXPECT_EQ(alpha.enable, 8);
    alpha.enable = 9;
    EXPECT_EQ(control_entry(CTRL_SAVE, nullptr, 0, 0), 0);
    EXPECT_TRUE(has("enable=9"));
    for (const std::string &dir : in_the_way) {
        unlink((dir + "/something").c_str());
        rmdir(dir.c_str());
    }
}

TEST_F(Persistence, AStartWithAnUnchangedFileWritesNothing)
{
    start();
    alpha.enable = 21;
    ASSERT_EQ(control_entry(CTRL_SAVE, nullptr, 0, 0), 0);
    const ino_t saved = inode_of(CONFIG_PATH);
    start();
    EXPECT_EQ(config_dirty, 1) << "the registration still counts as a change";
    tavrin_fake::clear_calls();
    for (int uptime = 1; uptime <= 10; ++uptime)
        tick_at(uptime);
    EXPECT_EQ(saves(), 0u);
    EXPECT_EQ(config_dirty, 0) << "cleared all the same";
    EXPECT_EQ(inode_of(CONFIG_PATH), saved);

    alpha.enable = 22; // undone before the next automatic save
    ++config_dirty;
    alpha.enable = 21;
    ++config_dirty;
    tick_at(14);
    EXPECT_EQ(saves(), 0u);
    beta.level = 3;
    ++config_dirty;
    tick_at(18);
    EXPECT_EQ(saves(), 1u);
    EXPECT_TRUE(has("level=3"));

    unlink(CONFIG_PATH); // behind the daemon's back: written again at the next change
    ++config_dirty;
    tick_at(22);
    EXPECT_TRUE(has("level=3"));
    EXPECT_EQ(control_entry(CTRL_SAVE, nullptr, 0, 0), 0);
    EXPECT_EQ(saves(), 3u) << "a request writes at once, changed or not";
}

// Keys a file lacks keep what memory held before a reload: such a file
// reads the same only into a fresh start's records, so the next change
// after a reload is written.
TEST_F(Persistence, AfterAReloadTheNextChangeIsWritten)
{
    start();
    beta.level = 3;
    ASSERT_EQ(control_entry(CTRL_SAVE, nullptr, 0, 0), 0);
    write_file("[alpha]\nenable=7\n"); // what memory holds, without beta's keys
    ASSERT_EQ(control_entry(CTRL_LOAD, nullptr, 0, 0), 0);
    EXPECT_EQ(beta.level, 3);
    ++config_dirty;
    tick_at(5);
    EXPECT_TRUE(has("level=3"));
}

// A section that is not declared through the key tables (config_register)
// cannot be compared with the file: its changes are written all the same.
TEST_F(Persistence, ASectionRegisteredByHandIsAlwaysSaved)
{
    start();
    tick_at(3);
    static int32_t extra = 0;
    txt_head *head = txt_head_add(&param_root, &extra, "extra", 1, sizeof extra);
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(txt_add(&head->keys, "value", 4, TXT_TYPE_INT, 0), 0);
    extra = 5;
    ++config_dirty;
    tick_at(6);
    EXPECT_TRUE(has("value=5"));
}

TEST_F(Persistence, ARepeatedSchemaRequestRegistersEverySectionOnce)
{
    start();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(control_entry(CTRL_SCHEMA, nullptr, 0, 0), 0);
    alpha.enable = 31;
    ASSERT_EQ(control_entry(CTRL_SAVE, nullptr, 0, 0), 0);
    const std::string text = file_text();
    EXPECT_EQ(text.find("[alpha]"), text.rfind("[alpha]"));
    alpha.enable = 0;
    EXPECT_EQ(control_entry(CTRL_LOAD, nullptr, 0, 0), 0);
    EXPECT_EQ(alpha.enable, 31);
}

// The schema broadcast answers with the last module's result, so a module
// before it that refused its section does not show there; the section check
// judges each module by its own result.
TEST_F(Persistence, TheSectionCheckNamesAModuleThatRefusedItsSection)
{
    write_file("[orvane_parame]\n");
    struct check_case {
        bool alpha_refuses;
        bool every_section;
        int alpha_result;
    };
    for (const check_case c : {check_case{false, true, 0}, check_case{true, false, -1}}) {
        SCOPED_TRACE(c.alpha_refuses ? "alpha refuses" : "every module registers");
        alpha_schema_refuses = c.alpha_refuses;
        EXPECT_EQ(config_schema(), 0) << "the broadcast's result is the last module's, whoever refused";
        bool every_section = !c.every_section;
        EXPECT_EQ(config_check(CONFIG_PATH, &every_section), 0);
        EXPECT_EQ(every_section, c.every_section);
        int result = 99;
        ASSERT_STREQ(config_check_module(0, &result), "alpha");
        EXPECT_EQ(result, c.alpha_result);
        for (int position = 1; position < MODULE_COUNT; ++position) {
            ASSERT_NE(config_check_module(position, &result), nullptr);
            EXPECT_EQ(result, 0) << position;
        }
        EXPECT_EQ(config_check_module(MODULE_COUNT, &result), nullptr);
    }
    alpha_schema_refuses = false;
}

} // namespace
