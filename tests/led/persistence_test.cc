// The module's section of the parameter file, through the daemon's own
// schema, load and save against the host's parameter-file service.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "control.h"
#include "led_fixture.h"
#include "led_module.h"
#include "led_state.h"
#include "persistence.h"
#include "tavrin_fake.h"
#include "tavrin_param.h"

namespace {

// Replaces the parameter file with `text`. An ofstream creates no directories, so both levels are
// made first; where one exists, mkdir fails and its result is ignored. The temporary stream closes
// at the end of its statement, so the text is in the file before a load opens it.
void write_config(const std::string &text)
{
    mkdir("/app/app_config", 0755);
    mkdir("/app/app_config/orvane", 0755);
    std::ofstream(CONFIG_PATH) << text;
}

class LedConfig : public LedModule {
protected:
    // Each test begins without a file and with the sections registered, which load and save work
    // from. Registering marks the configuration dirty, so the flag goes back to 0 afterwards.
    void SetUp() override
    {
        LedModule::SetUp();
        std::remove(CONFIG_PATH);
        ASSERT_EQ(control_entry(CTRL_SCHEMA, nullptr, 0, 0), 0);
        config_dirty = 0;
    }
};

// Finds a section from its key list: `keys` must point at the keys member inside a txt_head, and
// stepping back by that member's offset gives the start of the head.
txt_head *head_of_keys(void *keys)
{
    return reinterpret_cast<txt_head *>(static_cast<char *>(keys) - offsetof(txt_head, keys));
}

TEST_F(LedModule, RegistersControlAndTimerSectionsWithTheirKeys)
{
    std::vector<txt_head *> heads; // led_control, then led_timer
    std::vector<void *> entries;
    // Each scripted call hands over a section's key list and the window it describes. Collecting
    // both is how the test reaches the two heads.
    tavrin_fake::script(
        "igd_time_union_param_init", [&](tavrin_fake::fake_call &c) {
            heads.push_back(head_of_keys(c.ptrs[0]));
            entries.push_back(c.ptrs[1]);
            return 0;
        },
        -1);
    txt_list root{};
    EXPECT_EQ(led_ctrl_handler(CTRL_SCHEMA, &root, 0, 0), 0);
    EXPECT_EQ(config_dirty, 1);
    std::vector<std::string> order;
    for (const tavrin_fake::fake_call &c : tavrin_fake::calls())
        order.push_back(c.name + " " + c.text);
    // Both sections are added before the first key. An igd_time_union_param_init call records no
    // text, hence the trailing space.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "txt_head_add led_control", "txt_head_add led_timer",
                         "txt_add orvane.led.enable", "txt_add orvane.led.action",
                         "txt_add orvane.led.close_wired", "igd_time_union_param_init ",
                         "igd_time_union_param_init "}));
    const auto adds = tavrin_fake::calls_named("txt_head_add");
    // The sizes fit together: six led_timer entries of 44 bytes from data_offset 60 end at 60 + 6
    // * 44 = 324, the size given for led_control.
    EXPECT_EQ(adds[0].ints, (std::vector<long long>{1, 324}));
    EXPECT_EQ(adds[1].ints, (std::vector<long long>{6, 44}));
    const auto keys = tavrin_fake::calls_named("txt_add");
    EXPECT_EQ(keys[0].ints, (std::vector<long long>{4, 2, 0}));
    EXPECT_EQ(keys[1].ints, (std::vector<long long>{4, 2, 48}));
    EXPECT_EQ(keys[2].ints, (std::vector<long long>{4, 2, 56}));
    const auto windows = tavrin_fake::calls_named("igd_time_union_param_init");
    EXPECT_EQ(windows[0].ints, (std::vector<long long>{8}));
    EXPECT_EQ(windows[1].ints, (std::vector<long long>{0}));

    ASSERT_EQ(heads.size(), 2u);
    EXPECT_STREQ(heads[0]->name, "led_control");
    EXPECT_STREQ(heads[1]->name, "led_timer");
    EXPECT_EQ(entries[0], static_cast<void *>(&led_state.cfg.legacy_timer));
    EXPECT_EQ(entries[1], static_cast<void *>(&led_state.cfg.timers[0].window));
    EXPECT_EQ(heads[0]->attr, 2u);
    EXPECT_EQ(heads[1]->data_offset, 60u);
    // led_timer hangs below led_control, so the root counts one section although two were added.
    EXPECT_EQ(root.count, 1u);

    // The section's reset routine is the module's defaults.
    ASSERT_NE(heads[0]->set_default, 0u);
    // 9 differs from the default of 2, so the reset shows. The routine is held as an integer and
    // goes through uintptr_t to become callable; it also releases the LEDs.
    led_state.cfg.action = 9;
    clear();
    reinterpret_cast<txt_default_fn>(static_cast<uintptr_t>(heads[0]->set_default))();
    EXPECT_EQ(led_state.cfg.action, 2);
    EXPECT_EQ(led_calls(), release_calls());
}

TEST_F(LedModule, RegistrationFailsWithoutAListOrASection)
{
    txt_list root{};
    // The first call fails by the null section scripted here, the second by its null list. Neither
    // may register a key or mark the configuration dirty.
    tavrin_fake::fail("txt_head_add", 0);
    EXPECT_EQ(led_ctrl_handler(CTRL_SCHEMA, &root, 0, 0), -1);
    EXPECT_EQ(led_ctrl_handler(CTRL_SCHEMA, nullptr, 0, 0), -1);
    EXPECT_EQ(config_dirty, 0);
    EXPECT_TRUE(tavrin_fake::calls_named("txt_add").empty());
}

TEST_F(LedConfig, ALegacyWindowMovesToEntryZeroAndIsSavedInTheNewForm)
{
    write_config("[led_control]\n"
                 "orvane.led.enable=1\n"
                 "window.enabled=yes\n"
                 "window.days=mon,tue\n"
                 "window.start=22:30\n"
                 "window.end=06:15\n"
                 "[led_control/led_timer 0]\n" // lost to the legacy window
                 "window.enabled=yes\n"
                 "window.days=sun\n"
                 "window.start=01:00\n"
                 "window.end=02:00\n");
    // The load moves the legacy window into entry 0 and zeroes legacy_timer, so 22:30 to 06:15
    // replaces the file's 01:00 to 02:00.
    ASSERT_EQ(control_entry(CTRL_LOAD, nullptr, 0, 0), 0);
    const led_ctrl_cfg loaded = read();
    const time_union zero{};
    const time_union legacy = window(1, MON | TUE, 22, 30, 6, 15);
    EXPECT_EQ(std::memcmp(&loaded.legacy_timer, &zero, sizeof zero), 0);
    EXPECT_EQ(std::memcmp(&loaded.timers[0].window, &legacy, sizeof legacy), 0);
    EXPECT_EQ(loaded.timers[0].slot, 0);
    EXPECT_EQ(loaded.enable, 1);

    ASSERT_EQ(control_entry(CTRL_SAVE, nullptr, 0, 0), 0);
    // Read back into a cleared record without the load's migration step.
    std::memset(&led_state.cfg, 0, sizeof led_state.cfg);
    FILE *f = load_openparamefile(CONFIG_PATH);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(txt_read_parame(f, &param_root), 0);
    std::fclose(f);
    // A raw read does not migrate, so a zero legacy_timer here shows that the save wrote the
    // window under led_timer.
    EXPECT_EQ(std::memcmp(&led_state.cfg.legacy_timer, &zero, sizeof zero), 0);
    EXPECT_EQ(std::memcmp(&led_state.cfg.timers[0].window, &legacy, sizeof legacy), 0);
    EXPECT_EQ(led_state.cfg.enable, 1);
}

TEST_F(LedConfig, TheWiredSettingSurvivesASaveAndLoad)
{
    // The command takes lit or not and the record keeps the opposite: 0 is stored as close_wired
    // 1, and the get turns it back into 0.
    ASSERT_EQ(control_entry(LED_CMD_WIRED_SET, nullptr, 0, 0), 0);
    ASSERT_EQ(control_entry(CTRL_SAVE, nullptr, 0, 0), 0);
    // Back to the default 0, so the 1 seen after the load has to come from the file.
    ASSERT_EQ(control_entry(CTRL_INIT, nullptr, 0, 0), 0);
    ASSERT_EQ(led_state.cfg.close_wired, 0);
    ASSERT_EQ(control_entry(CTRL_LOAD, nullptr, 0, 0), 0);
    EXPECT_EQ(led_state.cfg.close_wired, 1);
    int32_t lit = -1;
    ASSERT_EQ(control_entry(LED_CMD_WIRED_GET, &lit, 0, 0), 0);
    EXPECT_EQ(lit, 0);
    std::stringstream text;
    text << std::ifstream(CONFIG_PATH).rdbuf();
    EXPECT_NE(text.str().find("orvane.led.close_wired=1\n"), std::string::npos) << text.str();
}

TEST_F(LedConfig, AReadNormalisesWhatTheFileGave)
{
    write_config("[led_control]\n"
                 "orvane.led.enable=0\n"
                 "[led_control/led_timer 1]\n"
                 "window.enabled=yes\n"
                 "window.days=none\n"
                 "window.start=10:00\n"
                 "window.end=11:00\n");
    ASSERT_EQ(control_entry(CTRL_LOAD, nullptr, 0, 0), 0);
    EXPECT_EQ(led_state.cfg.enable, 0); // as loaded
    // The read, not the load, normalises: enable goes from 0 to 1 because entry 1 is enabled, and
    // that entry, which names no weekday, gets slot -1 and 23:00 to 07:00 in place of 10:00 to
    // 11:00.
    const led_ctrl_cfg back = read();
    EXPECT_EQ(back.enable, 1);
    EXPECT_EQ(back.timers[1].slot, -1);
    const time_union night = window(1, 0, 23, 0, 7, 0);
    EXPECT_EQ(std::memcmp(&back.timers[1].window, &night, sizeof night), 0);
}

TEST_F(LedConfig, AFileThatCannotBeReadGivesDefaults)
{
    write_config("[led_control]\norvane.led.enable=not-a-number\n");
    // Both values differ from the defaults, so a load that merely left the record alone would
    // show. The load still returns 0.
    led_state.cfg.action = 9;
    led_state.cfg.close_wired = 1;
    ASSERT_EQ(control_entry(CTRL_LOAD, nullptr, 0, 0), 0);
    EXPECT_EQ(led_state.cfg.action, 2);
    EXPECT_EQ(led_state.cfg.close_wired, 0);
}

} // namespace
