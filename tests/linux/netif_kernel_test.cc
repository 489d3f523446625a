// The uplink and interface calls against the kernel's addresses, links and
// routes in the sandbox's own network namespace.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lan_rig.h"
#include "linux_fixture.h"
#include "tavrin_netif.h"
#include "tavrin_wan.h"

namespace {

uint32_t ip_of(const char *text)
{
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return a.s_addr;
}

class Uplinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(linux_test::lan_rig::run(
                      "ip link add up0 address 02:00:00:00:02:01 type veth peer name up0p && ip link set up0p up && ip link set up0 up && "
                      "ip addr add 172.16.5.9/16 dev up0 && ip route add default via 172.16.0.1 dev up0 && "
                      "ip link add up1 type veth peer name up1p && ip link set up1 up"),
                  0);
        linux_test::use_config(dir_, "uplink WAN1 up0\nuplink WISP up1\ninterface 1 up1\ninterface 2 up0\nwan_mode wisp\n");
    }
    void TearDown() override { linux_test::lan_rig::run("ip link del up0; ip link del up1"); }
    linux_test::scratch_dir dir_;
};

TEST_F(Uplinks, AddressMaskAndGatewayOfANamedUplink)
{
    ifip_info info{};
    ASSERT_EQ(get_ifip_by_uiname("WAN1", &info), 0);
    EXPECT_STREQ(info.addr, "172.16.5.9");
    EXPECT_EQ(info.mask, ip_of("255.255.0.0"));
    EXPECT_EQ(info.gateway, ip_of("172.16.0.1"));
    ifip_info none{};
    EXPECT_LT(get_ifip_by_uiname("WISP", &none), 0); // up, without an address
    EXPECT_LT(get_ifip_by_uiname("WAN2", &none), 0);
    EXPECT_LT(get_ifip_by_uiname(nullptr, &none), 0);
    ifip_info zero{};
    EXPECT_EQ(std::memcmp(&none, &zero, sizeof none), 0);
}

TEST_F(Uplinks, InterfaceRecordsAndTheWanMode)
{
    const qv_if *two = qv_get_if(2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(std::memcmp(two->mac, "\x02\0\0\0\x02\x01", 6), 0);
    EXPECT_EQ(two->gateway, ip_of("172.16.0.1"));
    const qv_if *one = qv_get_if(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->gateway, 0u);
    EXPECT_EQ(qv_get_if(3), nullptr);
    ASSERT_NE(qv_ifname2if("up0"), nullptr);
    EXPECT_EQ(qv_ifname2if("kit-none0"), nullptr);
    EXPECT_EQ(qv_ifname2if("a-name-far-too-long"), nullptr);

    wan_config wan{};
    wan.unit = WAN_CONFIG_WAN1;
    ASSERT_EQ(get_wan_config(&wan), 0);
    EXPECT_EQ(wan.mode, static_cast<uint32_t>(WAN_MODE_WISP));
    wan.unit = 2;
    EXPECT_LT(get_wan_config(&wan), 0);
}

} // namespace
