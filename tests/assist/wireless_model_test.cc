// The simulated wireless service itself: what it keeps across a restart and
// how its simulation controls steer it.
#include <gtest/gtest.h>

#include <cstring>

#include "wireless_model.h"

namespace {

using tavrin_sim::WirelessModel;

ipc_arg int_arg(long long v) { return ipc_arg{IPC_KIND_INT, 4, static_cast<ipc_word>(v)}; }

ipc_arg block_arg(wl_radio_cfg *block, uint32_t length = sizeof(wl_radio_cfg))
{
    return ipc_arg{IPC_KIND_BUFFER, length, static_cast<ipc_word>(reinterpret_cast<uintptr_t>(block))};
}

int call(WirelessModel &m, uint32_t command, ipc_arg a1, ipc_arg a2 = int_arg(0), ipc_arg a3 = int_arg(0))
{
    ipc_arg args[3] = {a1, a2, a3};
    return m.handle(command, args);
}

constexpr const char *kDir = "/tmp/wireless-model-test";

TEST(WirelessModel, KeepsWrittenBlocksAcrossARestart)
{
    {
        WirelessModel first(kDir);
        first.reset();
        wl_radio_cfg block;
        ASSERT_EQ(call(first, WirelessModel::kRadioRead, int_arg(1), block_arg(&block)), 0);
        block.channel = 0; // automatic
        block.radio_on = 0;
        ASSERT_EQ(call(first, WirelessModel::kRadioWrite, int_arg(1), block_arg(&block)), 0);
        first.set_band_answer(1, 0);
    }
    WirelessModel second(kDir);
    wl_radio_cfg block;
    ASSERT_EQ(call(second, WirelessModel::kRadioRead, int_arg(1), block_arg(&block)), 0);
    EXPECT_EQ(block.channel, 0);
    EXPECT_EQ(block.aux_value, 36) << "channel 0 runs on the band's automatic pick";
    EXPECT_EQ(block.radio_on, 0);
    EXPECT_NE(call(second, WirelessModel::kBandQuery, int_arg(1)), 0) << "availability is not stored";

    // Reset: back to the initial block, in memory and on disk.
    second.reset();
    wl_radio_cfg initial;
    WirelessModel::initial_radio(1, &initial);
    EXPECT_EQ(std::memcmp(&second.radio(1), &initial, sizeof initial), 0);
    WirelessModel third(kDir);
    EXPECT_EQ(std::memcmp(&third.radio(1), &initial, sizeof initial), 0);
}

TEST(WirelessModel, ControlsSteerTheService)
{
    WirelessModel m(kDir);
    m.reset();
    wl_radio_cfg block;
    // Fail the next two writes with -9, then work again.
    ASSERT_EQ(call(m, WirelessModel::kCtlFail, int_arg(WirelessModel::kRadioWrite), int_arg(-9), int_arg(2)), 0);
    ASSERT_EQ(call(m, WirelessModel::kRadioRead, int_arg(0), block_arg(&block)), 0);
    block.channel = 1;
    EXPECT_EQ(call(m, WirelessModel::kRadioWrite, int_arg(0), block_arg(&block)), -9);
    EXPECT_EQ(call(m, WirelessModel::kRadioWrite, int_arg(0), block_arg(&block)), -9);
    EXPECT_EQ(m.radio(0).channel, 6) << "a failed request changes nothing";
    EXPECT_EQ(call(m, WirelessModel::kRadioWrite, int_arg(0), block_arg(&block)), 0);
    EXPECT_EQ(m.radio(0).channel, 1);

    // Band availability.
    EXPECT_EQ(call(m, WirelessModel::kBandQuery, int_arg(0)), 1);
    ASSERT_EQ(call(m, WirelessModel::kCtlBand, int_arg(0), int_arg(0)), 0);
    EXPECT_EQ(call(m, WirelessModel::kBandQuery, int_arg(0)), 0);
    EXPECT_EQ(call(m, WirelessModel::kBandQuery, int_arg(1)), 1);
    EXPECT_EQ(call(m, WirelessModel::kBandQuery, int_arg(2)), 0) << "there is no band 2";

    // A failure for every command until removed; reset removes it too.
    ASSERT_EQ(call(m, WirelessModel::kCtlFail, int_arg(0), int_arg(-5), int_arg(0)), 0);
    EXPECT_EQ(call(m, WirelessModel::kRadioRead, int_arg(1), block_arg(&block)), -5);
    EXPECT_EQ(call(m, WirelessModel::kRadioRead, int_arg(1), block_arg(&block)), -5);
    ASSERT_EQ(call(m, WirelessModel::kCtlReset, int_arg(0)), 0);
    EXPECT_EQ(call(m, WirelessModel::kRadioRead, int_arg(1), block_arg(&block)), 0);
    EXPECT_EQ(call(m, WirelessModel::kBandQuery, int_arg(0)), 1);
    EXPECT_EQ(m.radio(0).channel, 6);
}

TEST(WirelessModel, RefusesMalformedRequests)
{
    WirelessModel m(kDir);
    m.reset();
    wl_radio_cfg block;
    EXPECT_LT(call(m, WirelessModel::kRadioRead, int_arg(2), block_arg(&block)), 0) << "band 2";
    EXPECT_LT(call(m, WirelessModel::kRadioRead, int_arg(0), block_arg(&block, 10527)), 0) << "short block";
    EXPECT_LT(call(m, WirelessModel::kRadioWrite, int_arg(0), int_arg(0)), 0) << "no block";
    EXPECT_LT(call(m, 12345, int_arg(0)), 0) << "unknown command";
    EXPECT_EQ(m.radio(0).channel, 6);
}

} // namespace
