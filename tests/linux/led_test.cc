// The LED calls on a directory shaped like the LED class: dark is trigger
// "none" and brightness 0, normal puts back what each device showed, and
// overlapping settings (all LEDs, the wired ports) release only together.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "linux_fixture.h"
#include "tavrin_led.h"

namespace {

using linux_test::read_text;
using linux_test::write_text;

struct device {
    std::string name;
    std::string trigger; // the whole trigger file, as the class shows it
    std::string brightness;
};

class LedClass : public ::testing::Test {
protected:
    void SetUp() override
    {
        leds_ = dir_.file("leds");
        mkdir(leds_.c_str(), 0755);
        for (const device &d : devices_) {
            const std::string at = leds_ + "/" + d.name;
            mkdir(at.c_str(), 0755);
            write_text(at + "/trigger", d.trigger);
            write_text(at + "/brightness", d.brightness);
        }
        write_text(leds_ + "/green:wan/device_name", "eth0\n");
        write_text(leds_ + "/green:wan/interval", "50\n");
        linux_test::use_config(dir_, "led_dir " + leds_ + "\nrun_dir " + dir_.file("run") +
                                         "\nled_port 0 green:lan1\nled_port 1 green:lan2\nled_port 2 green:lan3\n"
                                         "led_port 3 green:lan4\nled_port 4 green:wan\n");
    }

    std::string trigger(const std::string &name) { return read_text(leds_ + "/" + name + "/trigger"); }
    std::string brightness(const std::string &name) { return read_text(leds_ + "/" + name + "/brightness"); }
    bool dark(const std::string &name) { return trigger(name) == "none" && brightness(name) == "0"; }

    // Each device shows what it showed at the start (a restored trigger file
    // holds the trigger's name alone, as the class takes a write).
    void expect_as_at_start()
    {
        EXPECT_EQ(trigger("green:lan1"), "none");
        EXPECT_EQ(brightness("green:lan1"), "1");
        EXPECT_EQ(trigger("green:lan2"), "none");
        EXPECT_EQ(brightness("green:lan2"), "0");
        EXPECT_EQ(trigger("green:wan"), "netdev");
        EXPECT_EQ(read_text(leds_ + "/green:wan/device_name"), "eth0");
        EXPECT_EQ(read_text(leds_ + "/green:wan/interval"), "50");
        EXPECT_EQ(trigger("blue:power"), "default-on");
    }

    static int apply(bool dark, std::vector<int> leds, int group)
    {
        led_set set{};
        for (int led : leds)
            EXPECT_EQ(led_add_set(&set, led, dark ? 2 : 0, 0, group), 0);
        return dark ? zel_set_led(&set) : zel_del_led_set(&set);
    }
    static int all(bool dark) { return apply(dark, {10}, 10); }
    static int wired(bool dark) { return apply(dark, {4, 0, 1, 2, 3}, 9); }

    linux_test::scratch_dir dir_;
    std::string leds_;
    const std::vector<device> devices_ = {
        {"green:lan1", "[none] timer netdev\n", "1\n"},
        {"green:lan2", "[none] timer netdev\n", "0\n"},
        {"green:lan3", "[none] timer netdev\n", "255\n"},
        {"green:lan4", "[none] timer netdev\n", "1\n"},
        {"green:wan", "none timer [netdev]\n", "1\n"},
        {"blue:power", "none [default-on] timer\n", "1\n"},
    };
};

TEST_F(LedClass, AllDarkThenNormalPutsBackWhatEachShowed)
{
    ASSERT_EQ(all(true), 0);
    for (const device &d : devices_)
        EXPECT_TRUE(dark(d.name)) << d.name;
    // Applied again (the module repeats its settings): still what was there
    // before the first, not the dark state, is what comes back.
    ASSERT_EQ(all(true), 0);
    ASSERT_EQ(all(false), 0);
    expect_as_at_start();
    EXPECT_EQ(brightness("green:lan3"), "255");
}

TEST_F(LedClass, OverlappingSettingsReleaseTogether)
{
    ASSERT_EQ(wired(true), 0);
    EXPECT_TRUE(dark("green:lan3"));
    EXPECT_TRUE(dark("green:wan"));
    EXPECT_EQ(trigger("blue:power"), "none [default-on] timer\n");
    ASSERT_EQ(all(true), 0);
    EXPECT_TRUE(dark("blue:power"));
    ASSERT_EQ(all(false), 0);
    EXPECT_TRUE(dark("green:lan1")); // the wired setting still holds them
    EXPECT_TRUE(dark("green:wan"));
    EXPECT_EQ(trigger("blue:power"), "default-on");
    ASSERT_EQ(wired(false), 0);
    expect_as_at_start();
}

TEST_F(LedClass, WithdrawingWhatWasNeverAppliedTouchesNothing)
{
    write_text(leds_ + "/green:lan1/brightness", "7\n");
    EXPECT_EQ(all(false), 0);
    EXPECT_EQ(wired(false), 0);
    EXPECT_EQ(brightness("green:lan1"), "7\n");
    EXPECT_EQ(trigger("green:wan"), "none timer [netdev]\n");
    // A withdrawal of the wired ports while only all LEDs are held leaves
    // all LEDs dark.
    ASSERT_EQ(all(true), 0);
    EXPECT_EQ(wired(false), 0);
    EXPECT_TRUE(dark("green:lan1"));
}

// The held settings are the router's, not the process's: one process
// darkens, another releases, and what comes back is what the first found.
TEST_F(LedClass, OneProcessDarkensAnotherReleases)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(all(true) == 0 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(dark("green:lan4"));
    ASSERT_EQ(all(false), 0);
    expect_as_at_start();
}

TEST_F(LedClass, AMissingDeviceFailsTheCallButNotTheOthers)
{
    ASSERT_EQ(system(("rm -r '" + leds_ + "/green:lan2'").c_str()), 0);
    EXPECT_EQ(wired(true), -1);
    EXPECT_TRUE(dark("green:lan1"));
    EXPECT_TRUE(dark("green:wan"));
    EXPECT_EQ(wired(false), 0);
    EXPECT_EQ(trigger("green:wan"), "netdev");
}

// The held state lives in a directory of the platform's own: one that
// another user could write (a link, a world-writable one) is not used.
TEST_F(LedClass, ARunDirectoryOthersCanWriteIsRefused)
{
    const std::string run = dir_.file("shared");
    mkdir(run.c_str(), 0777);
    chmod(run.c_str(), 0777);
    linux_test::use_config(dir_, "led_dir " + leds_ + "\nrun_dir " + run + "\n");
    EXPECT_EQ(all(true), -1);
    EXPECT_EQ(trigger("green:lan1"), "[none] timer netdev\n");
    ASSERT_EQ(symlink(dir_.file("elsewhere").c_str(), dir_.file("link").c_str()), 0);
    mkdir(dir_.file("elsewhere").c_str(), 0755);
    linux_test::use_config(dir_, "led_dir " + leds_ + "\nrun_dir " + dir_.file("link") + "\n");
    EXPECT_EQ(all(true), -1);
    EXPECT_FALSE(linux_test::exists(dir_.file("elsewhere/leds")));
}

TEST(LedSet, AddFillsInOrderAndRefusesAFullSetOrBadValues)
{
    led_set set{};
    for (int i = 0; i < static_cast<int>(LED_SET_MAX); ++i)
        ASSERT_EQ(led_add_set(&set, i, 2, 7, 9), 0);
    EXPECT_EQ(led_add_set(&set, 1, 2, 0, 9), -1);
    EXPECT_EQ(set.count, LED_SET_MAX);
    EXPECT_EQ(set.items[3].led, 3);
    EXPECT_EQ(set.items[3].value, 2);
    EXPECT_EQ(set.items[3].group, 9);
    EXPECT_EQ(set.items[3].arg, 7u);
    led_set other{};
    EXPECT_EQ(led_add_set(&other, 70000, 2, 0, 9), -1);
    EXPECT_EQ(led_add_set(&other, 1, 300, 0, 9), -1);
    EXPECT_EQ(led_add_set(nullptr, 1, 2, 0, 9), -1);
    EXPECT_EQ(other.count, 0u);
    other.count = 99; // a set nobody could have filled
    EXPECT_EQ(zel_set_led(&other), -1);
    EXPECT_EQ(zel_del_led_set(nullptr), -1);
}

} // namespace
