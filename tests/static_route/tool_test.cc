// The facility from the shell: `tavrin route` and `tavrin watch` as built
// programs (through the emulator on a cross build).
#include <sys/stat.h>

#include <fstream>

#include "live.h"
#include "route_kernel.h"

using namespace route_test;

// Runs the built command-line tool as a series of separate processes and checks route changes from
// three sides: exit status and printed text, the kernel's table 40, and the events a watcher
// prints meanwhile. The steps build on each other: wan0 needs its gateway before the list is
// loaded through it, and the watcher must be listening before the first route changes.
class RouteTool : public kernel_test {};

TEST_F(RouteTool, LoadAddListDeleteWithEventsWatched)
{
    mkdir("/app/orvane", 0755);
    mkdir("/app/orvane/bin", 0755);
    // The second entry cannot be a route, as an IPv4 mask has at most 32 bits. The load reports
    // it, still exits 0 and counts num=1.
    std::ofstream(DOMESTIC_LIST_PATH) << "1.2.3.0/24\n10.0.0.0/40\n";
    const std::string tool = "tools/tavrin/tavrin";
    live::Outcome set = live::run_built(tool, {"if", "set", "wan0", "gw", kGateway});
    ASSERT_EQ(set.status, 0) << set.out;
    EXPECT_EQ(live::run_built(tool, {"route", "load", "wan9"}).status, 1);

    live::Process watch = live::start({live::built(tool), "watch", "29", "30", "--count", "3", "--seconds", "60"});
    ASSERT_TRUE(watch.wait_output("watching", 30000)) << watch.output();

    live::Outcome load = live::run_built(tool, {"route", "load", "wan0"});
    EXPECT_EQ(load.status, 0) << load.out;
    EXPECT_TRUE(load.has("mask_bits:40 error!")) << load.out;
    EXPECT_TRUE(load.has("vpn static route add num=1")) << load.out;

    EXPECT_EQ(live::run_built(tool, {"route", "add", "10.9.0.0", "255.255.0.0", kGateway}).status, 0);
    live::Outcome again = live::run_built(tool, {"route", "add", "10.9.0.0", "255.255.0.0", kGateway});
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.has("result -10")) << again.out;
    EXPECT_TRUE(live::run_built(tool, {"route", "list"}).has("0 NET 10.9.0.0 255.255.0.0 via 192.0.2.254"));
    EXPECT_EQ(table40(), (std::vector<std::string>{"1.2.3.0/24 via 192.0.2.254", "10.9.0.0/16 via 192.0.2.254"}));
    EXPECT_EQ(live::run_built(tool, {"route", "del", "10.9.0.0", "255.255.0.0", kGateway}).status, 0);

    EXPECT_EQ(live::wait_exit(watch, 60000), 0);
    const std::string seen = watch.output();
    EXPECT_NE(seen.find("event 29 route added dst 1.2.3.0 mask 255.255.255.0 gw 192.0.2.254"), std::string::npos) << seen;
    EXPECT_NE(seen.find("event 29 route added dst 10.9.0.0"), std::string::npos) << seen;
    EXPECT_NE(seen.find("event 30 route removed dst 10.9.0.0"), std::string::npos) << seen;
    EXPECT_EQ(table40(), (std::vector<std::string>{"1.2.3.0/24 via 192.0.2.254"}));
}
