// The daemon's configuration persistence, in-process: the core's schema,
// load and save steps and the tick's automatic save against small modules
// that keep settings in the file, through the real parameter-file service.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "control.h"
#include "fixture.h"
#include "fixture_modules.h"
#include "main_loop.h"
#include "persistence.h"
#include "tavrin_fake.h"
#include "tavrin_host.h"

namespace {

bool file_exists() { return access(CONFIG_PATH, F_OK) == 0; }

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
        unlink(CONFIG_PATH);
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

TEST_F(Persistence, AFailedSaveDeletesTheFileAndKeepsTheChangesInMemory)
{
    const char *failing[] = {"save_openparamefile", "txt_write_parame"};
    for (const char *call : failing) {
        SCOPED_TRACE(call);
        start();
        ASSERT_EQ(control_entry(CTRL_SAVE, nullptr, 0, 0), 0);
        ASSERT_TRUE(file_exists());
        alpha.enable = 12;
        ++config_dirty;
        tavrin_fake::clear_calls();
        tavrin_fake::fail(call, call[0] == 's' ? 0 : -3);
        tick_at(3);
        EXPECT_FALSE(file_exists());
        EXPECT_EQ(config_dirty, 0);
        EXPECT_EQ(alpha.enable, 12);
        EXPECT_EQ(tavrin_fake::calls_named("save_param").size(), 1u);
        EXPECT_EQ(control_entry(CTRL_SAVE, nullptr, 0, 0), 0) << "the next save works again";
        EXPECT_TRUE(has("enable=12"));
        tavrin_fake::fail(call, call[0] == 's' ? 0 : -3);
        EXPECT_EQ(control_entry(CTRL_SAVE, nullptr, 0, 0), -1);
        start();
        EXPECT_EQ(times(1, CTRL_DEFAULTS), 1) << "no file: defaults";
    }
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

} // namespace
