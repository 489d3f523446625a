// The assistant mode with its DHCP switch, and the quick-setup flag.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assist.h"
#include "tavrin_dhcp.h"
#include "tavrin_fake.h"
#include "tavrin_host_system.h"

namespace {

// Keeps only the names, in recorded order, so one comparison checks both which platform calls were
// made and their sequence.
std::vector<std::string> platform_calls()
{
    std::vector<std::string> names;
    for (const auto &c : tavrin_fake::calls())
        names.push_back(c.name);
    return names;
}

// The DHCP record reads with `enable` and platform words of its own; the
// call named `failing` answers -1, the others succeed.
void script_platform(uint32_t enable, const std::string &failing)
{
    // A working read needs a script, not just a return value, because set_ass_mode takes the
    // switch from the record the call fills in. A failing read leaves that record unfilled.
    if (failing == "get_dhcp_config")
        tavrin_fake::fail("get_dhcp_config", -1);
    else
        tavrin_fake::script("get_dhcp_config", [enable](tavrin_fake::fake_call &call) {
            // The two reserved words are non-zero and differ, so a record that was read, changed
            // and written back can be told from one built afresh or with its words swapped.
            const dhcp_server_cfg cfg{enable, {0xAB, 0xCD}};
            std::memcpy(call.ptrs[0], &cfg, sizeof cfg);
            return 0;
        });
    // An answer of 0 means success, so both calls get an explicit answer whichever one is to fail.
    tavrin_fake::fail("set_dhcp_config", failing == "set_dhcp_config" ? -1 : 0);
    tavrin_fake::fail("zel_set_ass_mode", failing == "zel_set_ass_mode" ? -1 : 0);
}

TEST(AssMode, TableOfModesSwitchesAndFailures)
{
    using calls = std::vector<std::string>;
    const calls read_only{"get_dhcp_config", "zel_set_ass_mode"};
    const calls read_write{"get_dhcp_config", "set_dhcp_config", "zel_set_ass_mode"};
    // Mode 1 wants DHCP off and mode 0 wants it on; the write is made only when the switch
    // differs. A failed read, write or mode call gives -1, -2 or -3 for mode 1 and -4, -5 or -6
    // for mode 0, and ends the sequence there. The row {0, 7} shows that an enable other than 1
    // also counts as on, and modes 2 and -1 return 0 without touching the platform.
    const struct {
        int mode;
        uint32_t enable;     // the DHCP switch before
        const char *failing; // the platform call that fails, or null
        int result;
        calls made;
        uint32_t written; // enable as written, when set_dhcp_config was called
    } cases[] = {
        {1, 1, nullptr, 0, read_write, 0},
        {1, 0, nullptr, 0, read_only, 0},
        {0, 0, nullptr, 0, read_write, 1},
        {0, 7, nullptr, 0, read_only, 0},
        {1, 1, "get_dhcp_config", -1, {"get_dhcp_config"}, 0},
        {1, 1, "set_dhcp_config", -2, {"get_dhcp_config", "set_dhcp_config"}, 0},
        {1, 1, "zel_set_ass_mode", -3, read_write, 0},
        {1, 0, "zel_set_ass_mode", -3, read_only, 0},
        {0, 0, "get_dhcp_config", -4, {"get_dhcp_config"}, 1},
        {0, 0, "set_dhcp_config", -5, {"get_dhcp_config", "set_dhcp_config"}, 1},
        {0, 0, "zel_set_ass_mode", -6, read_write, 1},
        {2, 1, nullptr, 0, {}, 0},
        {-1, 1, nullptr, 0, {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " enable " + std::to_string(c.enable) + " failing " +
                     (c.failing ? c.failing : "none"));
        tavrin_fake::reset();
        // A std::string must not be built from null, so null becomes an empty name, which matches
        // none of the calls.
        script_platform(c.enable, c.failing ? c.failing : "");
        EXPECT_EQ(set_ass_mode(c.mode), c.result);
        EXPECT_EQ(platform_calls(), c.made);
        const auto sets = tavrin_fake::calls_named("set_dhcp_config");
        // The size is compared before the copy so that memcpy cannot read past the recorded bytes.
        if (!sets.empty() && sets[0].data.size() == sizeof(dhcp_server_cfg)) {
            dhcp_server_cfg written;
            std::memcpy(&written, sets[0].data.data(), sizeof written);
            EXPECT_EQ(written.enable, c.written);
            EXPECT_EQ(written.reserved[0], 0xABu) << "the platform's words travel back";
            EXPECT_EQ(written.reserved[1], 0xCDu);
        }
        const auto modes = tavrin_fake::calls_named("zel_set_ass_mode");
        if (!modes.empty()) {
            EXPECT_EQ(modes[0].ints, (std::vector<long long>{c.mode}));
        }
    }
}

// Against the simulated router: the switch stays changed when the mode call
// fails, and is not written again when it is already right.
TEST(AssMode, TheSimulatedSwitchKeepsAChangeWhenTheModeCallFails)
{
    tavrin_fake::reset();
    // This test judges the simulated router's state, not the list of calls, so recording is off.
    tavrin_fake::record(false);
    tavrin_host::system_reset();
    ASSERT_TRUE(tavrin_host::dhcp_server_enabled());
    // The failure is used up by one call: the first set_ass_mode(1) meets it, the second succeeds.
    // The caller sees -3, the code for this step, not the platform's -8.
    ASSERT_TRUE(tavrin_host::system_fail("zel_set_ass_mode", -8));
    EXPECT_EQ(set_ass_mode(1), -3);
    // DHCP is switched before the mode call and not put back, so the switch is off here while the
    // mode is still 0.
    EXPECT_FALSE(tavrin_host::dhcp_server_enabled());
    EXPECT_EQ(tavrin_host::ass_mode(), 0);
    EXPECT_EQ(set_ass_mode(1), 0);
    EXPECT_EQ(tavrin_host::ass_mode(), 1);
    EXPECT_EQ(set_ass_mode(0), 0);
    EXPECT_TRUE(tavrin_host::dhcp_server_enabled());
    EXPECT_EQ(tavrin_host::ass_mode(), 0);
    // Three calls to set_ass_mode count as two, because the simulation leaves out the one that was
    // made to fail.
    EXPECT_EQ(tavrin_host::ass_mode_calls(), 2u);
}

TEST(FastConfigFlag, IsOneOnceTheQuickSetupIsDone)
{
    tavrin_fake::reset();
    // The flag is the reverse of the platform's answer: 0 pending gives 1, while 1 and the error
    // value -1 both give 0.
    const struct {
        int pending;
        int flag;
    } cases[] = {{0, 1}, {1, 0}, {-1, 0}};
    for (const auto &c : cases) {
        tavrin_fake::fail("zel_have_fast_config", c.pending);
        // 99 is neither possible flag, so a call that leaves it unwritten fails the comparison.
        int flag = 99;
        EXPECT_EQ(get_ass_fast_config_flag(&flag), 0);
        EXPECT_EQ(flag, c.flag) << "pending " << c.pending;
    }
    EXPECT_EQ(get_ass_fast_config_flag(nullptr), -1);
}

} // namespace
