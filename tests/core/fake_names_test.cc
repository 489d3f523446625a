// The test double knows the platform's calls: a misspelt name fails the test
// instead of scripting nothing.
#include <gtest/gtest.h>

#include "tavrin_fake.h"
#include "tavrin_led.h"

namespace {

TEST(FakeNames, APlatformCallIsScriptedAndAMisspeltOneEndsTheTest)
{
    tavrin_fake::reset();
    tavrin_fake::fail("zel_set_led", -7);
    led_set set{};
    EXPECT_EQ(zel_set_led(&set), -7);

    EXPECT_DEATH(tavrin_fake::fail("zel_set_leds", -7), "tavrin_fake::fail: no platform call is named \"zel_set_leds\"");
    EXPECT_DEATH(tavrin_fake::script("get_runtime", [](tavrin_fake::fake_call &) { return 0; }),
                 "tavrin_fake::script: no platform call is named \"get_runtime\"");
}

} // namespace
