// Applying and deferring Wi-Fi changes against the simulated wireless
// service, and the device record against the simulated device service, both
// in-process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "assist.h"
#include "sim/device_model.h"
#include "services/wl_apply.h"
#include "tavrin_event.h"
#include "tavrin_fake.h"
#include "sim/wireless_apply.h"
#include "sim/wireless_model.h"

namespace {

// {service, command, argc, then kind, length, value of each argument}.
std::vector<long long> sent(uint32_t command, long long band, long long value)
{
    // After service 1, the command and the argument count 3, every argument adds three numbers.
    // "defer 5G 7" so expects band 1, then value 7, then a third argument of 0, each as an int of
    // 4 bytes. The whole vector is compared, so an added or reordered argument fails the test.
    return {1, command, 3, IPC_KIND_INT, 4, band, IPC_KIND_INT, 4, value, IPC_KIND_INT, 4, 0};
}

class ApplyAndDefer : public testing::Test {
protected:
    void SetUp() override
    {
        tavrin_fake::reset();
        model.reset();
        tavrin_sim::route_in_process(model);
    }
    // gtest builds a new fixture object for each test, so no test sees another one's model object,
    // although they all name the same directory.
    tavrin_sim::wireless_model model{"/tmp/wireless-test"};
};

TEST_F(ApplyAndDefer, ResultsAndTheCommandsAsSent)
{
    const struct {
        const char *what;
        const char *band;
        int period; // 0 in the table and -1 .. : defer; 1000000 marks apply
        int fail;   // the service's answer, 0 = none injected
        int result;
        std::vector<long long> ints; // empty: nothing sent
    } cases[] = {
        {"apply 2.4G", "2.4G", -100, 0, 0, sent(WL_CMD_APPLY_NOW, 0, 0)},
        {"apply 5G", "5G", -100, 0, 0, sent(WL_CMD_APPLY_NOW, 1, 0)},
        {"apply 5g", "5g", -100, 0, -2, {}},
        {"apply, service fails", "5G", -100, -9, -3, sent(WL_CMD_APPLY_NOW, 1, 0)},
        {"defer 2.4G 30", "2.4G", 30, 0, 0, sent(WL_CMD_DEFER_PERIOD, 0, 30)},
        {"defer 5G 7", "5G", 7, 0, 0, sent(WL_CMD_DEFER_PERIOD, 1, 7)},
        {"defer period 0", "2.4G", 0, 0, -1, {}},
        {"defer period -3", "2.4G", -3, 0, -1, {}},
        {"defer 5g", "5g", 30, 0, -2, {}},
        {"defer, service fails", "2.4G", 30, 4, -3, sent(WL_CMD_DEFER_PERIOD, 0, 30)},
    };
    // The model is not reset between rows. An injected failure sits on the last row that sends its
    // command, so no later row depends on how long the failure lasts.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        tavrin_fake::clear_calls();
        // A period of -100 selects the apply call; every other period goes to the defer call,
        // including 0 and -3, which must be refused with -1.
        const bool apply = c.period == -100;
        if (c.fail != 0)
            model.fail(apply ? WL_CMD_APPLY_NOW : WL_CMD_DEFER_PERIOD, c.fail);
        const int result = apply ? set_ass_wifi_apply_immediately(c.band) : set_ass_wifi_defer_timer_period(c.band, c.period);
        EXPECT_EQ(result, c.result);
        const auto calls = tavrin_fake::calls_named("ipc_clientcall");
        // Results -1 and -2 come from argument checks and must leave the service unasked. Result
        // -3 is different: the request went out and its answer, -9 or 4, was replaced, so those
        // rows still expect a sent command.
        if (c.ints.empty()) {
            EXPECT_TRUE(calls.empty());
        } else {
            // This has to be an ASSERT, because the next line indexes the first call.
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].ints, c.ints);
        }
    }
    EXPECT_EQ(set_ass_wifi_apply_immediately(nullptr), -1);
    EXPECT_EQ(set_ass_wifi_defer_timer_period(nullptr, 5), -1);
}

TEST_F(ApplyAndDefer, TheServiceKeepsPeriodsAndPostsEachAppliedChange)
{
    // The subscription comes before the applies so that the messages they post have a receiver.
    nlk_handle sub{};
    ASSERT_EQ(__nlk_msg_init(&sub, NLK_GROUP_BIT(NLK_GROUP_WIFI), 0, 0), 0);
    ASSERT_EQ(set_ass_wifi_defer_timer_period("5G", 12), 0);
    ASSERT_EQ(set_ass_wifi_apply_immediately("5G"), 0);
    ASSERT_EQ(set_ass_wifi_apply_immediately("5G"), 0);
    ASSERT_EQ(set_ass_wifi_apply_immediately("2.4G"), 0);

    const auto &state = *reinterpret_cast<const tavrin_sim::wireless_apply_state *>(
        model.block(tavrin_sim::APPLY_BLOCK).data());
    // The period of 12 outlives both applies of the same band, and the band that never had one
    // stays at 0.
    EXPECT_EQ(state.band[1].period, 12);
    EXPECT_EQ(state.band[1].applies, 2u);
    EXPECT_EQ(state.band[0].applies, 1u);
    EXPECT_EQ(state.band[0].period, 0);

    // The one message form: group 6, kind 6, band code, payload, SSID 0.
    const uint32_t expected[][2] = {{WIFI_EVENT_BAND1, 1}, {WIFI_EVENT_BAND1, 2}, {WIFI_EVENT_BAND0, 1}};
    // Messages are expected in the order of the applies. The payload follows the band's own apply
    // count: 5G gives 1 and 2, then 2.4G starts at 1 again.
    for (const auto &e : expected) {
        uint8_t message[64] = {};
        ASSERT_EQ(nlk_msg_recv(&sub, message, sizeof message), static_cast<int>(WIFI_EVENT_SIZE));
        // The expected form starts as zeros and gets just four words, so the comparison also
        // demands that every other byte of the message is zero.
        uint8_t form[WIFI_EVENT_SIZE] = {};
        const uint32_t words[][2] = {{NLK_GROUP_OFFSET, NLK_GROUP_WIFI}, {WIFI_EVENT_KIND_OFFSET, WIFI_EVENT_KIND}, {WIFI_EVENT_CODE_OFFSET, e[0]}, {WIFI_EVENT_PAYLOAD_OFFSET, e[1]}};
        for (const auto &w : words)
            std::memcpy(form + w[0], &w[1], 4);
        EXPECT_EQ(std::memcmp(message, form, sizeof form), 0) << "code " << e[0] << " payload " << e[1];
    }
    nlk_msg_close(&sub);
}

TEST(DeviceRecord, TheRecordAsSentAndTheServicesOwnResult)
{
    tavrin_fake::reset();
    tavrin_sim::device_model model("/tmp/devices-test");
    model.reset();
    tavrin_sim::route_in_process(model);

    const unsigned char mac[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0xfe};
    EXPECT_EQ(set_T5_info(mac, 7, -3), 0);
    const auto calls = tavrin_fake::calls_named("qv_ipc");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, DEVICES_PATH);
    // The sixth number stands for the buffer argument itself and is compared with its own value,
    // as it is not predictable here. The buffer's contents are checked through the recorded data
    // below.
    EXPECT_EQ(calls[0].ints, (std::vector<long long>{0, DEVICE_CMD_T5_INFO, 3, IPC_KIND_BUFFER, 16,
                                                     calls[0].ints[5], IPC_KIND_INT, 4, 0, IPC_KIND_INT, 4, 0}));
    // Six address bytes, two zero bytes of padding, then two little-endian words: 7, and -3 as fd
    // ff ff ff.
    const std::vector<uint8_t> record{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0xfe, 0, 0, 7, 0, 0, 0, 0xfd, 0xff, 0xff, 0xff};
    EXPECT_EQ(calls[0].data, record);
    EXPECT_EQ(std::memcmp(&model.store().records[0], record.data(), 16), 0);

    // The answer 5 is passed through unchanged and is used up by one call: the same request then
    // returns 0. The total goes 1, 2, 3, and the null address adds nothing to it.
    model.answer(DEVICE_CMD_T5_INFO, 5);
    EXPECT_EQ(set_T5_info(mac, 1, 2), 5);
    EXPECT_EQ(model.store().total, 2u) << "the record is kept whatever the answer";
    EXPECT_EQ(set_T5_info(mac, 1, 2), 0);
    EXPECT_EQ(set_T5_info(nullptr, 1, 2), -1);
    EXPECT_EQ(model.store().total, 3u);
}

} // namespace
