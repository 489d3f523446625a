// The Wi-Fi switch against the simulated wireless service, routed
// in-process: the radio-on byte of band 0's block is the only thing a
// change touches, and an unchanged or unknown text writes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assist.h"
#include "tavrin_fake.h"
#include "sim/wireless_model.h"

namespace {

using tavrin_sim::wireless_model;

// Drives the set and get functions against a model of the wireless service. Tests put the radio
// into a known state with radio_is, call the library, then look at both the model's blocks and the
// recorded requests.
class WifiSwitch : public testing::Test {
protected:
    void SetUp() override
    {
        tavrin_fake::reset();
        model.reset();
        tavrin_sim::route_in_process(model);
    }

    // Puts band 0's radio into `on` directly in the service.
    void radio_is(uint8_t on)
    {
        // RADIO_WRITE takes a whole block, so this edits a copy of the current one and changes a
        // single byte.
        wl_radio_cfg block = model.radio(0);
        block.radio_on = on;
        ipc_arg band{IPC_KIND_INT, 4, 0};
        // The buffer travels as an address in an integer word, so block has to live until handle
        // returns.
        ipc_arg data{IPC_KIND_BUFFER, sizeof block, static_cast<ipc_word>(reinterpret_cast<uintptr_t>(&block))};
        ipc_arg none{IPC_KIND_INT, 4, 0};
        ipc_arg args[3] = {band, data, none};
        ASSERT_EQ(model.handle(wireless_model::RADIO_WRITE, args), 0);
        // Drops what was recorded so far, so that requests() counts only the calls a test makes
        // after this.
        tavrin_fake::clear_calls();
    }

    // ints[1] of a recorded call is its command number.
    int requests(uint32_t command) const
    {
        int n = 0;
        for (const tavrin_fake::fake_call &c : tavrin_fake::calls_named("ipc_clientcall"))
            n += c.ints[1] == command;
        return n;
    }

    wireless_model model{"/tmp/switches/wireless"};
};

TEST_F(WifiSwitch, SetWritesOnlyAChange)
{
    // Only the exact texts "ON" and "OFF" count. Other case, a trailing space, an empty text or
    // "TIMER" returns 0 and leaves the radio as it was.
    const struct {
        uint8_t before;
        const char *text;
        int writes;
        uint8_t after;
    } cases[] = {
        {1, "ON", 0, 1},
        {1, "OFF", 1, 0},
        {0, "ON", 1, 1},
        {0, "OFF", 0, 0},
        {1, "off", 0, 1},
        {0, "on", 0, 0},
        {1, "Off", 0, 1},
        {1, "", 0, 1},
        {1, "OFF ", 0, 1},
        {0, "TIMER", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("radio ") + std::to_string(c.before) + ", text \"" + c.text + '"');
        radio_is(c.before);
        // Both blocks are copied, so the later comparisons are against the state before the call
        // and not the model's current one.
        const wl_radio_cfg before = model.radio(0);
        const wl_radio_cfg other_band = model.radio(1);
        EXPECT_EQ(set_ass_switch_conf_wifi(c.text), 0);
        // One read is made whatever the text, even if no write follows.
        EXPECT_EQ(requests(wireless_model::RADIO_READ), 1);
        EXPECT_EQ(requests(wireless_model::RADIO_WRITE), c.writes);
        wl_radio_cfg after = model.radio(0);
        EXPECT_EQ(after.radio_on, c.after);
        // Puts the one byte that may differ back to its old value, so that memcmp covers all the
        // others.
        after.radio_on = before.radio_on;
        EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0) << "other bytes of the block changed";
        EXPECT_EQ(std::memcmp(&model.radio(1), &other_band, sizeof other_band), 0) << "band 1 changed";
    }
}

TEST_F(WifiSwitch, GetWritesTheTextWithItsNulOnly)
{
    // 7 stands for any non-zero byte: it reads as "ON" just as 1 does.
    for (uint8_t on : {0, 1, 7}) {
        radio_is(on);
        char text[16];
        // The fill shows how far the function writes: "ON" may take bytes 0 to 2 and "OFF" bytes 0
        // to 3, and the rest must still be 'x'.
        std::memset(text, 'x', sizeof text);
        ASSERT_EQ(get_ass_wifi_switch_conf(text), 0);
        const std::string want = on ? "ON" : "OFF";
        EXPECT_EQ(std::string(text), want);
        for (size_t i = want.size() + 1; i < sizeof text; ++i)
            EXPECT_EQ(text[i], 'x') << "byte " << i;
    }
}

TEST_F(WifiSwitch, SetThenGetFollowTheService)
{
    char text[16] = {};
    ASSERT_EQ(set_ass_switch_conf_wifi("OFF"), 0);
    ASSERT_EQ(get_ass_wifi_switch_conf(text), 0);
    EXPECT_STREQ(text, "OFF");
    ASSERT_EQ(set_ass_switch_conf_wifi("ON"), 0);
    ASSERT_EQ(get_ass_wifi_switch_conf(text), 0);
    EXPECT_STREQ(text, "ON");
}

// Setting gives -1 for null, -2 for a failed read and -3 for a failed write; getting gives -1 for
// null and -3 for a failed read.
TEST_F(WifiSwitch, Failures)
{
    char text[16] = {};
    EXPECT_EQ(set_ass_switch_conf_wifi(nullptr), -1);
    EXPECT_EQ(get_ass_wifi_switch_conf(nullptr), -1);
    EXPECT_EQ(requests(wireless_model::RADIO_READ), 0);

    // A failure covers one request, so it is set again before each call. The write case at the end
    // relies on this: its read has to succeed for -3 to be reached.
    model.fail(wireless_model::RADIO_READ, -5);
    EXPECT_EQ(set_ass_switch_conf_wifi("OFF"), -2);
    // The read comes first, so an unknown text does not hide a read failure.
    model.fail(wireless_model::RADIO_READ, -5);
    EXPECT_EQ(set_ass_switch_conf_wifi("maybe"), -2);
    model.fail(wireless_model::RADIO_READ, -5);
    EXPECT_EQ(get_ass_wifi_switch_conf(text), -3);
    EXPECT_EQ(requests(wireless_model::RADIO_WRITE), 0);

    model.fail(wireless_model::RADIO_WRITE, -5);
    EXPECT_EQ(set_ass_switch_conf_wifi("OFF"), -3);
    // The refused write leaves the radio on, as it was after the reset.
    EXPECT_EQ(model.radio(0).radio_on, 1);
}

TEST_F(WifiSwitch, ReadsOnlyBand0)
{
    char text[16] = {};
    ASSERT_EQ(set_ass_switch_conf_wifi("OFF"), 0);
    ASSERT_EQ(get_ass_wifi_switch_conf(text), 0);
    // Covers the requests of both the set and the get. In a recorded call ints[0] is the service,
    // ints[5] the first argument's value and ints[7] the second argument's size.
    for (const tavrin_fake::fake_call &c : tavrin_fake::calls_named("ipc_clientcall")) {
        EXPECT_EQ(c.ints[0], 1) << "wireless service";
        EXPECT_EQ(c.ints[5], 0) << "band";
        EXPECT_EQ(c.ints[7], 10528) << "block size";
    }
}

} // namespace
