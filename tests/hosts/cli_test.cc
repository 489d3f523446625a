// From the shell: hosts added with tavrin, listed with assist through the
// loaded library; the router's description set with tavrin and read back.
#include <gtest/gtest.h>

#include "live.h"
#include "tavrin_host.h"

namespace {

const std::string TAVRIN_TOOL = "tools/tavrin/tavrin";
const std::string ASSIST_TOOL = "tools/assist/assist";

TEST(HostsCli, AddedWithTavrinListedWithAssist)
{
    tavrin_host::router_reset();
    ASSERT_EQ(live::run_built(TAVRIN_TOOL, {"hosts", "add", "laptop", "02:00:00:00:00:0a", "192.168.1.10", "1"}).status, 0);
    // State 0x30 sets bits 4 and 5, and kind 3 is listed as a phone. The control character in the
    // name tests the escaping.
    ASSERT_EQ(live::run_built(TAVRIN_TOOL, {"hosts", "add", "ph\x01one", "02:00:00:00:00:0b", "192.168.1.11", "3",
                                            "state", "0x30", "aux", "9"})
                  .status,
              0);
    // An octet of 300 is over 255 and gives exit status 2, while a well-formed address that no
    // added host has gives 1.
    EXPECT_EQ(live::run_built(TAVRIN_TOOL, {"hosts", "add", "x", "02:00:00:00:00:0c", "300.1.1.1", "1"}).status, 2);
    EXPECT_EQ(live::run_built(TAVRIN_TOOL, {"hosts", "set", "192.168.1.99", "kind", "2"}).status, 1);

    const live::Outcome listed = live::run_built(ASSIST_TOOL, {"hosts"});
    EXPECT_EQ(listed.status, 0) << listed.out;
    EXPECT_TRUE(listed.has("laptop")) << listed.out;
    EXPECT_TRUE(listed.has("ph\\x01one")) << "control characters shown escaped\n"
                                          << listed.out;
    EXPECT_TRUE(listed.has("192.168.1.11")) << listed.out;
    // "phone" is the device type here, since the name has a control character in it. The "11" is
    // the two flags from state 0x30, and 9 is the aux value.
    EXPECT_TRUE(listed.has("phone  02:00:00:00:00:0b 192.168.1.11    11    9")) << listed.out;
    // Two hosts are alive, so a result of 1 shows that the count on the command line limits the
    // list.
    EXPECT_TRUE(live::run_built(ASSIST_TOOL, {"hosts", "1"}).has("result 1"));

    // One host is marked not alive and the other removed, which leaves nothing to list: the
    // library's -2 becomes exit status 1.
    ASSERT_EQ(live::run_built(TAVRIN_TOOL, {"hosts", "set", "192.168.1.10", "alive", "0"}).status, 0);
    ASSERT_EQ(live::run_built(TAVRIN_TOOL, {"hosts", "remove", "192.168.1.11"}).status, 0);
    const live::Outcome none = live::run_built(ASSIST_TOOL, {"hosts"});
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(none.has("result -2")) << none.out;
}

TEST(HostsCli, DeviceDescription)
{
    tavrin_host::router_reset();
    ASSERT_EQ(live::run_built(TAVRIN_TOOL, {"device", "version", "V2.3.1-B7"}).status, 0);
    ASSERT_EQ(live::run_built(TAVRIN_TOOL, {"wan", "mode", "2"}).status, 0);
    ASSERT_EQ(live::run_built(TAVRIN_TOOL, {"wan", "addr", "WISP", "172.16.0.9", "255.255.0.0", "172.16.0.1"}).status, 0);
    // 128 characters leave no room for a NUL in a 128-byte text. The refused call must also leave
    // the earlier version in place, as the checks below still expect V2.3.1.
    EXPECT_NE(live::run_built(TAVRIN_TOOL, {"device", "version", std::string(128, 'v')}).status, 0);
    const live::Outcome json = live::run_built(ASSIST_TOOL, {"--json", "dev-info"});
    EXPECT_EQ(json.status, 0) << json.out;
    // Only the part before the dash of V2.3.1-B7 is reported.
    EXPECT_TRUE(json.has("\"version\":\"V2.3.1\"")) << json.out;
    EXPECT_TRUE(json.has("\"wisp_addr\":\"172.16.0.9\"")) << json.out;
    EXPECT_TRUE(json.has("\"wan1_addr\":\"\"")) << "mode 2 reads no WAN1\n"
                                                << json.out;
    EXPECT_TRUE(json.has("\"addr_valid\":1")) << json.out;
}

} // namespace
