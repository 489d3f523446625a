// The LAN host calls and the host events against the kernel's neighbour
// table: hosts in namespaces of their own behind br-lan send, and the
// calls see them; a deleted entry posts its host as gone.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/neighbour.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <cstring>
#include <string>
#include <vector>

#include "event_record.h"
#include "lan_rig.h"
#include "lan_watch.h"
#include "linux_fixture.h"
#include "tavrin_event.h"
#include "tavrin_lan.h"
#include "tavrin_wireless.h"

namespace {

uint32_t ip_of(const std::string &text)
{
    in_addr a{};
    inet_pton(AF_INET, text.c_str(), &a);
    return a.s_addr;
}

std::string lease(int n, const std::string &name)
{
    std::string r(36, '\0');
    const uint32_t nip = ip_of(linux_test::lan_rig::host_ip(n));
    std::memcpy(&r[4], &nip, 4);
    const uint8_t mac[6] = {2, 0, 0, 0, 0, static_cast<uint8_t>(n)};
    std::memcpy(&r[8], mac, 6);
    std::memcpy(&r[14], name.data(), name.size());
    return r;
}

double now_seconds()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Whether the kernel takes a neighbour dump request from this process:
// qemu-user refuses to translate neighbour messages (EOPNOTSUPP), so under
// it these tests cannot reach the kernel; the emulated board runs them.
bool neighbour_requests_reach_the_kernel(int *error)
{
    const int fd = socket(AF_NETLINK, SOCK_RAW, NETLINK_ROUTE);
    struct {
        nlmsghdr h;
        ndmsg nd;
    } request{};
    request.h.nlmsg_len = sizeof request;
    request.h.nlmsg_type = RTM_GETNEIGH;
    request.h.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.nd.ndm_family = AF_INET;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    const bool sent = fd >= 0 && sendto(fd, &request, sizeof request, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel) > 0;
    *error = sent ? 0 : errno;
    if (fd >= 0)
        close(fd);
    return sent;
}

class LanKernel : public ::testing::Test {
protected:
    void SetUp() override
    {
        int error = 0;
        const char *emulator = std::getenv("ORVANE_EMULATOR");
        if (!neighbour_requests_reach_the_kernel(&error) && error == EOPNOTSUPP && emulator && *emulator)
            GTEST_SKIP() << "the emulator (" << emulator << ") does not pass neighbour messages on";
        linux_test::use_config(dir_, "lan_bridge br-lan\ndhcp_leases " + dir_.file("leases") + "\n");
        linux_test::write_text(dir_.file("leases"), std::string(8, '\0') + lease(1, "laptop") + lease(2, "phone"));
        for (int n : {1, 2})
            ASSERT_TRUE(rig_.add_host(n));
        // Port 9 has no listener: the reset is enough for the router to
        // learn each sender's hardware address.
        for (int n : {1, 2})
            ASSERT_EQ(rig_.connect_from(n, 9), ECONNREFUSED);
    }

    static std::vector<lan_host_entry> alive()
    {
        static lan_host_entry area[LAN_HOST_MAX];
        std::memset(area, 0, sizeof area);
        const int n = dump_host_alive(area);
        EXPECT_GE(n, 0);
        return std::vector<lan_host_entry>(area, area + (n > 0 ? n : 0));
    }

    // Takes neighbour messages until an event of `code` for host n is
    // posted, for at most 20 s.
    bool wait_event(tavrin_linux::lan_watch *w, uint32_t code, int n)
    {
        const double deadline = now_seconds() + 20;
        while (now_seconds() < deadline) {
            if (tavrin_linux::lan_watch_take(w, 200) < 0)
                return false;
            for (const auto &e : linux_test::posted())
                if (e.code == code && e.ip == ip_of(linux_test::lan_rig::host_ip(n)) && e.group == NLK_GROUP_HOSTS)
                    return true;
        }
        return false;
    }

    linux_test::scratch_dir dir_;
    linux_test::lan_rig rig_;
};

TEST_F(LanKernel, AliveHostsWithTheirAddressesAndLeaseNames)
{
    const auto hosts = alive();
    ASSERT_EQ(hosts.size(), 2u);
    for (int n : {1, 2}) {
        const lan_host_entry *found = nullptr;
        for (const auto &h : hosts)
            if (h.ip == ip_of(linux_test::lan_rig::host_ip(n)))
                found = &h;
        ASSERT_NE(found, nullptr) << "host " << n;
        const uint8_t mac[6] = {2, 0, 0, 0, 0, static_cast<uint8_t>(n)};
        EXPECT_EQ(std::memcmp(found->mac, mac, 6), 0);
        EXPECT_STREQ(found->name, n == 1 ? "laptop" : "phone");
        EXPECT_NE(found->state_bits & (1u << 3), 0u);
    }

    lan_host_entry one{};
    ASSERT_EQ(dump_host_info(ip_of(linux_test::lan_rig::host_ip(2)), &one), 0);
    EXPECT_STREQ(one.name, "phone");
    lan_host_entry none{};
    EXPECT_LT(dump_host_info(ip_of("192.168.77.99"), &none), 0);
    EXPECT_LT(dump_host_info(ip_of("192.0.2.77"), &none), 0);

    host_name_query q{};
    q.action = HOST_NAME_ACTION_BY_MAC;
    std::memcpy(q.mac, "\x02\0\0\0\0\x01", 6);
    ASSERT_EQ(zel_hostname_action(&q), 0);
    EXPECT_STREQ(q.name, "laptop");
    std::memcpy(q.mac, "\x02\0\0\0\0\x42", 6);
    std::memset(q.name, 0, sizeof q.name);
    EXPECT_NE(zel_hostname_action(&q), 0);
    EXPECT_STREQ(q.name, "");

    // A deleted entry is a host no longer alive.
    ASSERT_EQ(linux_test::lan_rig::run("ip neigh del " + linux_test::lan_rig::host_ip(1) + " dev br-lan"), 0);
    const auto after = alive();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].ip, ip_of(linux_test::lan_rig::host_ip(2)));
}

TEST_F(LanKernel, NoBridgeIsAFailureNotAnEmptyLan)
{
    linux_test::use_config(dir_, "lan_bridge br-none\n");
    static lan_host_entry area[LAN_HOST_MAX];
    EXPECT_LT(dump_host_alive(area), 0);
}

TEST_F(LanKernel, TheWatchPostsHostsThatAppearAndGo)
{
    static tavrin_linux::lan_watch w; // large: not on the stack
    ASSERT_EQ(tavrin_linux::lan_watch_open(&w, "br-lan"), 0);
    linux_test::posted().clear();
    ASSERT_EQ(tavrin_linux::lan_watch_sync(&w), 0);
    ASSERT_EQ(linux_test::posted().size(), 2u); // the hosts there at start
    for (const auto &e : linux_test::posted())
        EXPECT_EQ(e.code, HOST_EVENT_UP);

    ASSERT_TRUE(rig_.add_host(3));
    ASSERT_EQ(rig_.connect_from(3, 9), ECONNREFUSED);
    EXPECT_TRUE(wait_event(&w, HOST_EVENT_UP, 3));

    ASSERT_EQ(linux_test::lan_rig::run("ip neigh del " + linux_test::lan_rig::host_ip(3) + " dev br-lan"), 0);
    EXPECT_TRUE(wait_event(&w, HOST_EVENT_GONE, 3));

    // What changed while nobody read comes out of the next sync: host 1's
    // entry deleted, host 3 back.
    linux_test::posted().clear();
    ASSERT_EQ(linux_test::lan_rig::run("ip neigh del " + linux_test::lan_rig::host_ip(1) + " dev br-lan"), 0);
    ASSERT_EQ(rig_.connect_from(3, 9), ECONNREFUSED);
    ASSERT_EQ(tavrin_linux::lan_watch_sync(&w), 0);
    bool gone1 = false, up3 = false;
    for (const auto &e : linux_test::posted()) {
        gone1 |= e.code == HOST_EVENT_GONE && e.ip == ip_of(linux_test::lan_rig::host_ip(1));
        up3 |= e.code == HOST_EVENT_UP && e.ip == ip_of(linux_test::lan_rig::host_ip(3));
    }
    EXPECT_TRUE(gone1);
    EXPECT_TRUE(up3);
    tavrin_linux::lan_watch_close(&w);
}

} // namespace
