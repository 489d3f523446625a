// The simulated router's LEDs: sets, held settings and their withdrawal, the
// state every process of the sandbox shares, and `tavrin leds`.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "live.h"
#include "tavrin_fake.h"
#include "tavrin_host.h"
#include "tavrin_host_leds.h"
#include "tavrin_led.h"

namespace {

class RouterLeds : public ::testing::Test {
protected:
    void SetUp() override { tavrin_fake::reset(); }

    // Builds one set from {LED, value, group} triples and applies or withdraws it whole.
    // led_add_set appends at the set's count, so the set must be zeroed first. A failed ASSERT
    // leaves this helper, not the calling test.
    static void apply(std::initializer_list<std::array<int, 3>> items, bool withdraw = false)
    {
        led_set set;
        std::memset(&set, 0, sizeof set);
        for (const auto &i : items)
            ASSERT_EQ(led_add_set(&set, i[0], i[1], 0, i[2]), 0);
        ASSERT_EQ(withdraw ? zel_del_led_set(&set) : zel_set_led(&set), 0);
    }
};

// The groups whose settings keep `led` dark, in the order led_darkened_by gives them. A setting on
// LED 10 covers the whole router, so its group turns up for LED 6 as well.
std::vector<int> groups_darkening(int led)
{
    std::vector<int> out;
    for (const tavrin_host::led_setting &s : tavrin_host::led_darkened_by(led))
        out.push_back(s.group);
    return out;
}

TEST_F(RouterLeds, SettingsHoldUntilTheSameLedAndGroupAreWithdrawn)
{
    apply({{4, 2, 9}, {0, 2, 9}, {1, 2, 9}, {2, 2, 9}, {3, 2, 9}}); // wired ports dark
    apply({{10, 2, 10}});                                           // every LED dark
    EXPECT_EQ(groups_darkening(4), (std::vector<int>{9, 10}));      // both, oldest first
    EXPECT_EQ(groups_darkening(6), (std::vector<int>{10}));

    apply({{10, 0, 9}}, true); // another group's withdrawal of LED 10 changes nothing
    EXPECT_EQ(groups_darkening(6), (std::vector<int>{10}));

    apply({{10, 0, 10}}, true); // the whole-router setting withdrawn, whatever its value
    EXPECT_EQ(groups_darkening(0), (std::vector<int>{9}));
    EXPECT_FALSE(tavrin_host::led_dark(6));

    apply({{4, 0, 9}}); // a normal setting replaces the dark one of the same LED and group
    EXPECT_FALSE(tavrin_host::led_dark(4));
    EXPECT_TRUE(tavrin_host::led_dark(3));
    // Five settings remain: LED 4 in group 9 was replaced, not added, and LED 10 in group 10 is
    // gone. The withdrawal that matched nothing still counts, so there are two withdrawals beside
    // three applies.
    EXPECT_EQ(tavrin_host::led_settings().size(), 5u);
    EXPECT_EQ(tavrin_host::led_applies(), 3u);
    EXPECT_EQ(tavrin_host::led_withdraws(), 2u);

    tavrin_host::router_reset();
    EXPECT_TRUE(tavrin_host::led_settings().empty());
    EXPECT_EQ(tavrin_host::led_applies(), 0u);
}

TEST_F(RouterLeds, SetsRefuseWhatTheyCannotHold)
{
    led_set set;
    std::memset(&set, 0, sizeof set);
    EXPECT_EQ(led_add_set(nullptr, 1, 2, 0, 9), -1);
    // Fills the set to its last place, so the next add is the first with nowhere to go.
    for (int n = 0; n < static_cast<int>(LED_SET_MAX); ++n)
        ASSERT_EQ(led_add_set(&set, n, 2, 0, 9), 0);
    EXPECT_EQ(led_add_set(&set, 0, 2, 0, 9), -1); // full
    EXPECT_EQ(set.count, LED_SET_MAX);

    led_set other;
    std::memset(&other, 0, sizeof other);
    // Each triple has one field out of range: LED -1 and 70000, value 256, group -1 and 300. A
    // refused item must not advance the count, so it stays 0.
    for (auto bad : {std::array<int, 3>{-1, 2, 9}, {70000, 2, 9}, {1, 256, 9}, {1, 2, -1}, {1, 2, 300}})
        EXPECT_EQ(led_add_set(&other, bad[0], bad[1], 0, bad[2]), -1);
    EXPECT_EQ(other.count, 0u);

    other.count = LED_SET_MAX + 1; // a broken set is not applied
    EXPECT_EQ(zel_set_led(&other), -1);
    EXPECT_EQ(zel_del_led_set(&other), -1);
    EXPECT_EQ(zel_set_led(nullptr), -1);
    EXPECT_EQ(zel_del_led_set(nullptr), -1);
    // A refused set does not count as an apply.
    EXPECT_EQ(tavrin_host::led_applies(), 0u);
}

TEST_F(RouterLeds, EachCallReportsItselfAndMayBeScripted)
{
    led_set set;
    std::memset(&set, 0, sizeof set);
    ASSERT_EQ(led_add_set(&set, 10, 2, 7, 10), 0);
    // The scripted result covers one call: the first returns -5 and the second goes through to the
    // router.
    tavrin_fake::fail("zel_set_led", -5);
    EXPECT_EQ(zel_set_led(&set), -5);
    EXPECT_FALSE(tavrin_host::led_dark(0)); // a scripted call never reaches the router
    EXPECT_EQ(zel_set_led(&set), 0);
    EXPECT_TRUE(tavrin_host::led_dark(0));

    const auto adds = tavrin_fake::calls_named("led_add_set");
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(adds[0].ints, (std::vector<long long>{10, 2, 7, 10}));
    ASSERT_EQ(adds[0].data.size(), sizeof(led_set));
    // The scripted call is recorded as well, so the set that reached the router is in the second
    // record.
    const auto applies = tavrin_fake::calls_named("zel_set_led");
    ASSERT_EQ(applies.size(), 2u);
    EXPECT_EQ(std::memcmp(applies[1].data.data(), &set, sizeof set), 0);
}

TEST_F(RouterLeds, EveryProcessOfTheSandboxSeesTheSameLeds)
{
    // The child reports through its exit status: a failed ASSERT would return into the test runner
    // in a second process. _exit also skips the exit handlers and stream flushing inherited from
    // the parent.
    pid_t child = fork();
    if (child == 0) {
        tavrin_fake::record(false);
        led_set set;
        std::memset(&set, 0, sizeof set);
        led_add_set(&set, 10, 2, 0, 10);
        _exit(zel_set_led(&set) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(groups_darkening(2), (std::vector<int>{10}));

    // The tool is a third process. It names the setting's own LED, 10, beside the LED it darkens,
    // 0.
    live::Outcome shown = live::run_built("tools/tavrin/tavrin", {"leds"});
    ASSERT_EQ(shown.status, 0) << shown.out;
    EXPECT_TRUE(shown.has("0  lan1       dark held by all LEDs (group 10, LED 10, value 2)")) << shown.out;
    EXPECT_TRUE(shown.has("held settings: 1")) << shown.out;

    // This process withdraws what the child set, although the child has ended: a setting is found
    // by LED and group, not by the process that made it.
    apply({{10, 0, 10}}, true);
    shown = live::run_built("tools/tavrin/tavrin", {"leds"});
    ASSERT_EQ(shown.status, 0) << shown.out;
    EXPECT_TRUE(shown.has("0  lan1       lit\n")) << shown.out;
}

} // namespace
