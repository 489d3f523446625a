// The simulated wireless service itself: what it keeps across a restart and
// how its simulation controls steer it.
#include <gtest/gtest.h>

#include <cstring>

#include "services/ipc_args.h"
#include "sim/wireless_model.h"

namespace {

using tavrin_sim::wireless_model;

ipc_arg block_arg(wl_radio_cfg *block, uint32_t length = sizeof(wl_radio_cfg))
{
    return ipc_buffer_arg(block, length);
}

int call(wireless_model &m, uint32_t command, ipc_arg a1, ipc_arg a2 = ipc_int_arg(0), ipc_arg a3 = ipc_int_arg(0))
{
    ipc_arg args[3] = {a1, a2, a3};
    return m.handle(command, args);
}

constexpr const char *kDir = "/tmp/wireless-model-test";

TEST(WirelessModel, KeepsWrittenBlocksAcrossARestart)
{
    {
        wireless_model first(kDir);
        first.reset();
        wl_radio_cfg block;
        ASSERT_EQ(call(first, wireless_model::RADIO_READ, ipc_int_arg(1), block_arg(&block)), 0);
        block.channel = 0; // automatic
        block.radio_on = 0;
        ASSERT_EQ(call(first, wireless_model::RADIO_WRITE, ipc_int_arg(1), block_arg(&block)), 0);
        first.set_band_answer(1, 0);
    }
    wireless_model second(kDir);
    wl_radio_cfg block;
    ASSERT_EQ(call(second, wireless_model::RADIO_READ, ipc_int_arg(1), block_arg(&block)), 0);
    EXPECT_EQ(block.channel, 0);
    EXPECT_EQ(block.aux_value, 36) << "channel 0 runs on the band's automatic pick";
    EXPECT_EQ(block.radio_on, 0);
    EXPECT_NE(call(second, wireless_model::BAND_QUERY, ipc_int_arg(1)), 0) << "availability is not stored";

    // Reset: back to the initial block, in memory and on disk.
    second.reset();
    wl_radio_cfg initial;
    wireless_model::initial_radio(1, &initial);
    EXPECT_EQ(std::memcmp(&second.radio(1), &initial, sizeof initial), 0);
    wireless_model third(kDir);
    EXPECT_EQ(std::memcmp(&third.radio(1), &initial, sizeof initial), 0);
}

TEST(WirelessModel, ControlsSteerTheService)
{
    wireless_model m(kDir);
    m.reset();
    wl_radio_cfg block;
    // Fail the next two writes with -9, then work again.
    ASSERT_EQ(call(m, wireless_model::CTL_FAIL, ipc_int_arg(wireless_model::RADIO_WRITE), ipc_int_arg(-9), ipc_int_arg(2)), 0);
    ASSERT_EQ(call(m, wireless_model::RADIO_READ, ipc_int_arg(0), block_arg(&block)), 0);
    block.channel = 1;
    EXPECT_EQ(call(m, wireless_model::RADIO_WRITE, ipc_int_arg(0), block_arg(&block)), -9);
    EXPECT_EQ(call(m, wireless_model::RADIO_WRITE, ipc_int_arg(0), block_arg(&block)), -9);
    EXPECT_EQ(m.radio(0).channel, 6) << "a failed request changes nothing";
    EXPECT_EQ(call(m, wireless_model::RADIO_WRITE, ipc_int_arg(0), block_arg(&block)), 0);
    EXPECT_EQ(m.radio(0).channel, 1);

    // Band availability.
    EXPECT_EQ(call(m, wireless_model::BAND_QUERY, ipc_int_arg(0)), 1);
    ASSERT_EQ(call(m, wireless_model::CTL_BAND, ipc_int_arg(0), ipc_int_arg(0)), 0);
    EXPECT_EQ(call(m, wireless_model::BAND_QUERY, ipc_int_arg(0)), 0);
    EXPECT_EQ(call(m, wireless_model::BAND_QUERY, ipc_int_arg(1)), 1);
    EXPECT_EQ(call(m, wireless_model::BAND_QUERY, ipc_int_arg(2)), 0) << "there is no band 2";

    // A failure for every command until removed; reset removes it too.
    ASSERT_EQ(call(m, wireless_model::CTL_FAIL, ipc_int_arg(0), ipc_int_arg(-5), ipc_int_arg(0)), 0);
    EXPECT_EQ(call(m, wireless_model::RADIO_READ, ipc_int_arg(1), block_arg(&block)), -5);
    EXPECT_EQ(call(m, wireless_model::RADIO_READ, ipc_int_arg(1), block_arg(&block)), -5);
    ASSERT_EQ(call(m, wireless_model::CTL_RESET, ipc_int_arg(0)), 0);
    EXPECT_EQ(call(m, wireless_model::RADIO_READ, ipc_int_arg(1), block_arg(&block)), 0);
    EXPECT_EQ(call(m, wireless_model::BAND_QUERY, ipc_int_arg(0)), 1);
    EXPECT_EQ(m.radio(0).channel, 6);
}

TEST(WirelessModel, RefusesMalformedRequests)
{
    wireless_model m(kDir);
    m.reset();
    wl_radio_cfg block;
    EXPECT_LT(call(m, wireless_model::RADIO_READ, ipc_int_arg(2), block_arg(&block)), 0) << "band 2";
    EXPECT_LT(call(m, wireless_model::RADIO_READ, ipc_int_arg(0), block_arg(&block, 10527)), 0) << "short block";
    EXPECT_LT(call(m, wireless_model::RADIO_WRITE, ipc_int_arg(0), ipc_int_arg(0)), 0) << "no block";
    EXPECT_LT(call(m, 12345, ipc_int_arg(0)), 0) << "unknown command";
    EXPECT_EQ(m.radio(0).channel, 6);
}

} // namespace
