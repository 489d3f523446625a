// The table of static routes against the sandbox's kernel: every operation's
// result, what table 40 holds afterwards and the events it sent.
#include <cstring>

#include "route_kernel.h"
#include "tavrin_fake.h"

using namespace route_test;
using strings = std::vector<std::string>;

namespace {

// The (dst, mask) of every used slot, in slot order.
strings slots()
{
    strings out;
    for (const static_route_rec &r : route_slots)
        if (r.used)
            out.push_back(std::string(r.dst) + "/" + r.mask);
    return out;
}

const static_route_rec a = rec("10.1.0.0", "255.255.0.0");
const static_route_rec a24 = rec("10.1.0.0", "255.255.255.0");
const static_route_rec b = rec("10.2.0.0", "255.255.0.0");
const static_route_rec c = rec("10.3.0.0", "255.255.0.0");

} // namespace

class RouteTable : public kernel_test {};

TEST_F(RouteTable, AddDeleteAndModifyThroughTheKernel)
{
    // Duplicates by dst and mask; another mask of the same dst is a route of its own.
    EXPECT_EQ(route_slot_add(&a), 0);
    EXPECT_EQ(route_slot_add(&a), -10);
    EXPECT_EQ(route_slot_add(&a24), 0);
    EXPECT_EQ(route_slot_add(&b), 0);
    EXPECT_EQ(slots(), (strings{"10.1.0.0/255.255.0.0", "10.1.0.0/255.255.255.0", "10.2.0.0/255.255.0.0"}));
    EXPECT_EQ(table40(), (strings{"10.1.0.0/16 via 192.0.2.254", "10.1.0.0/24 via 192.0.2.254",
                                  "10.2.0.0/16 via 192.0.2.254"}));
    EXPECT_EQ(events(29), (strings{"10.1.0.0 255.255.0.0 192.0.2.254", "10.1.0.0 255.255.255.0 192.0.2.254",
                                   "10.2.0.0 255.255.0.0 192.0.2.254"}));

    // A route in no slot still leaves the kernel.
    ASSERT_EQ(sh("ip route add 10.3.0.0/16 via 192.0.2.254 table 40 proto static"), 0);
    tavrin_fake::reset();
    EXPECT_EQ(route_slot_del(&c), -11);
    EXPECT_EQ(events(30), (strings{"10.3.0.0 255.255.0.0 192.0.2.254"}));
    EXPECT_EQ(table40().size(), 3u);

    // A modify onto a route another slot holds changes nothing at all.
    tavrin_fake::reset();
    EXPECT_EQ(route_slot_modify(&b, &a), -10);
    EXPECT_EQ(slots().size(), 3u);
    EXPECT_EQ(table40().size(), 3u);
    EXPECT_TRUE(events(30).empty());

    // No slot with the old dst; a HOST record on a network address.
    EXPECT_EQ(route_slot_modify(&c, &c), -11);
    const static_route_rec host = rec("10.4.0.0", "255.255.255.255", kGateway, "HOST");
    EXPECT_EQ(route_slot_modify(&host, &a), -13);

    // The old record matches slot 0's dst but not its mask: its removal is
    // tried, slot 0 stays, the new record is added.
    const static_route_rec a17 = rec("10.1.0.0", "255.255.128.0");
    tavrin_fake::reset();
    EXPECT_EQ(route_slot_modify(&c, &a17), 0);
    EXPECT_NE(console().find("route del failed"), std::string::npos);
    EXPECT_EQ(slots(), (strings{"10.1.0.0/255.255.0.0", "10.1.0.0/255.255.255.0", "10.2.0.0/255.255.0.0",
                                "10.3.0.0/255.255.0.0"}));

    // A plain modify moves the route in the kernel too.
    const static_route_rec d = rec("10.5.0.0", "255.255.0.0");
    tavrin_fake::reset();
    EXPECT_EQ(route_slot_modify(&d, &b), 0);
    EXPECT_EQ(events(30), (strings{"10.2.0.0 255.255.0.0 192.0.2.254"}));
    EXPECT_EQ(events(29), (strings{"10.5.0.0 255.255.0.0 192.0.2.254"}));
    EXPECT_EQ(table40(), (strings{"10.1.0.0/16 via 192.0.2.254", "10.1.0.0/24 via 192.0.2.254",
                                  "10.3.0.0/16 via 192.0.2.254", "10.5.0.0/16 via 192.0.2.254"}));
}

TEST_F(RouteTable, FailedInstallsKeepTheirSlotAndBadTextsInstallNothing)
{
    // The kernel refuses a gateway on no link: the slot stays, no event.
    const static_route_rec off_link = rec("10.6.0.0", "255.255.0.0", "203.0.113.9");
    EXPECT_EQ(route_slot_add(&off_link), 0);
    EXPECT_EQ(slots(), (strings{"10.6.0.0/255.255.0.0"}));
    EXPECT_NE(console().find("ROUTE_DEBUG:[igd_route_add:"), std::string::npos);
    EXPECT_NE(console().find("] route add failed\n"), std::string::npos);
    EXPECT_TRUE(events(29).empty());

    // Texts are read within their fields and must be dotted addresses.
    static_route_rec no_nul = rec("10.7.0.0", "255.255.0.0");
    std::memset(no_nul.dst, '1', sizeof no_nul.dst);
    static_route_rec no_type_nul = rec("10.7.0.0", "255.255.0.0");
    std::memset(no_type_nul.type, 'N', sizeof no_type_nul.type);
    for (const static_route_rec &bad : {no_nul, no_type_nul, rec("10.7.0", "255.255.0.0"), rec("10.7.0.0", "mask"),
                                        rec("10.7.0.0", "255.255.0.0", "gw")}) {
        EXPECT_EQ(static_route_add(&bad), -1);
        EXPECT_EQ(static_route_del(&bad), -1);
    }
    EXPECT_TRUE(table40().empty());
    EXPECT_EQ(static_route_add(nullptr), -1);

    // The route is built from the network address: 10.8.0.5/16 is 10.8.0.0/16.
    const static_route_rec inside = rec("10.8.0.5", "255.255.0.0");
    EXPECT_EQ(static_route_add(&inside), 0);
    EXPECT_EQ(table40(), (strings{"10.8.0.0/16 via 192.0.2.254"}));
}

TEST_F(RouteTable, FlushEmptiesTableFortyAndKeepsTheSlotsRestoreReinstalls)
{
    ASSERT_EQ(route_slot_add(&a), 0);
    ASSERT_EQ(route_slot_add(&b), 0);
    EXPECT_EQ(route_table_flush(), 0);
    EXPECT_TRUE(table40().empty());
    EXPECT_EQ(slots().size(), 2u);
    auto flush = tavrin_fake::calls_named("igd_exec");
    ASSERT_EQ(flush.size(), 1u);
    EXPECT_EQ(flush[0].text, "ip route flush table 40");

    route_slots_restore();
    EXPECT_EQ(table40(), (strings{"10.1.0.0/16 via 192.0.2.254", "10.2.0.0/16 via 192.0.2.254"}));
}

TEST_F(RouteTable, FullTable)
{
    for (int i = 0; i < STATIC_ROUTE_SLOTS; ++i) {
        route_slots[i] = rec("10.9.0.0", "255.255.255.255");
        std::snprintf(route_slots[i].dst, sizeof route_slots[i].dst, "10.9.%d.%d", i / 256, i % 256);
    }
    EXPECT_EQ(route_slot_add(&a), -12);
    EXPECT_TRUE(table40().empty());
    EXPECT_EQ(route_slot_add(&route_slots[999]), -10);
}

// No kernel needed below, but the same fixture keeps the slots fresh.
TEST_F(RouteTable, ListWalksTheUsedSlotsWithACursor)
{
    route_slots[0] = a;
    route_slots[2] = b;
    route_slots[3] = c;
    static_route_rec out[2];
    uint32_t cursor = 0;
    std::memset(out, 0, sizeof out);
    EXPECT_EQ(route_slots_list(out, 2, &cursor), 0);
    EXPECT_EQ(cursor, 3u);
    EXPECT_STREQ(out[0].dst, "10.1.0.0");
    EXPECT_STREQ(out[1].dst, "10.2.0.0");

    std::memset(out, 0, sizeof out);
    EXPECT_EQ(route_slots_list(out, 2, &cursor), 0);
    EXPECT_EQ(cursor, 0xffffffffu);
    EXPECT_STREQ(out[0].dst, "10.3.0.0");
    EXPECT_EQ(out[1].used, 0);

    std::memset(out, 0, sizeof out);
    EXPECT_EQ(route_slots_list(out, 2, &cursor), 0);
    EXPECT_EQ(cursor, 0xffffffffu);
    EXPECT_EQ(out[0].used, 0);

    cursor = 0;
    EXPECT_EQ(route_slots_list(out, 0, &cursor), 0);
    EXPECT_EQ(cursor, 0xffffffffu);
    EXPECT_EQ(route_slots_list(nullptr, 2, &cursor), -1);
    EXPECT_EQ(route_slots_list(out, 2, nullptr), -1);
}

TEST(RouteChecks, HostCheckAndMaskBits)
{
    struct host_case {
        const char *type, *dst;
        int expect;
    } hosts[] = {
        {"HOST", "10.0.0.5", 0},
        {"HOST", "10.0.0.0", -13},
        {"HOST", "10.0.0.255", -13},
        {"NET", "10.0.0.0", 0},
        {"HOSTS", "10.0.0.0", 0},
    };
    for (const host_case &h : hosts) {
        static_route_rec r = rec(h.dst, "255.255.255.255", kGateway, h.type);
        EXPECT_EQ(route_host_check(&r), h.expect) << h.type << " " << h.dst;
    }

    struct bits_case {
        int bits;
        int expect;
        const char *text;
    } masks[] = {{0, 0, "0.0.0.0"}, {1, 0, "128.0.0.0"}, {24, 0, "255.255.255.0"}, {32, 0, "255.255.255.255"}, {33, -1, "-"}, {-1, -1, "-"}};
    for (const bits_case &m : masks) {
        char out[16] = "-";
        EXPECT_EQ(mask_bits_to_str(m.bits, out), m.expect) << m.bits;
        EXPECT_STREQ(out, m.text) << m.bits;
    }
    EXPECT_EQ(mask_bits_to_str(24, nullptr), -1);
}
