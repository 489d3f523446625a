/*
 * Checks the static routes from outside the code under test: shell commands change and read the
 * kernel's routes, and calls recorded by the test double are decoded into text, so tests compare
 * plain strings. The fixture clears table 40, the slots and the recorded calls before each test,
 * because all three outlive a single test.
 */
#include "route_kernel.h"

#include <arpa/inet.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "igd_libnl.h"
#include "tavrin_fake.h"

namespace route_test {

int sh(const std::string &command)
{
    int status = std::system(command.c_str());
    // A command ended by a signal, or one that system() could not start, gives -1, which no exit
    // status can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> table40()
{
    std::vector<std::string> lines;
    FILE *p = popen("ip -4 route show table 40 2>/dev/null", "r");
    if (!p)
        return lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) {
        // Only the first three words count, so trailing attributes such as "proto static" do not
        // reach the comparison.
        std::istringstream words(buffer);
        std::string dst, via, gw;
        words >> dst >> via >> gw;
        lines.push_back(dst + " " + via + " " + gw);
    }
    pclose(p);
    std::sort(lines.begin(), lines.end());
    return lines;
}

static_route_rec rec(const char *dst, const char *mask, const char *gw, const char *type)
{
    static_route_rec r;
    std::memset(&r, 0, sizeof r);
    r.used = 1;
    std::snprintf(r.type, sizeof r.type, "%s", type);
    std::snprintf(r.dst, sizeof r.dst, "%s", dst);
    std::snprintf(r.mask, sizeof r.mask, "%s", mask);
    std::snprintf(r.gw, sizeof r.gw, "%s", gw);
    return r;
}

std::vector<std::string> events(int type)
{
    std::vector<std::string> out;
    for (const tavrin_fake::fake_call &c : tavrin_fake::calls_named("msg_send_once")) {
        if (c.ints.size() < 2 || c.ints[0] != type)
            continue;
        EXPECT_EQ(c.ints[1], STATIC_ROUTE_EVENT_SIZE);
        EXPECT_EQ(c.data.size(), static_cast<size_t>(STATIC_ROUTE_EVENT_SIZE));
        // EXPECT does not leave the function, so this check keeps the loop below from reading its
        // 12 bytes out of a shorter payload.
        if (c.data.size() != STATIC_ROUTE_EVENT_SIZE)
            continue;
        std::string text;
        for (int i = 0; i < 3; ++i) {
            char a[INET_ADDRSTRLEN] = {};
            // The addresses lie at offsets 0, 4 and 8 in network byte order, as inet_ntop expects.
            inet_ntop(AF_INET, c.data.data() + 4 * i, a, sizeof a);
            text += (i ? " " : "") + std::string(a);
        }
        out.push_back(text);
    }
    return out;
}

std::string console() { return tavrin_fake::console(); }

void kernel_test::SetUp()
{
    // Once per process is enough for the link. A failed ASSERT returns before the flag is set, so
    // the next test tries again.
    static bool up = false;
    if (!up) {
        ASSERT_EQ(sh("ip link set lo up && ip addr replace 192.0.2.1/24 dev lo"), 0)
            << "the route tests change their sandbox's network namespace: they need CAP_NET_ADMIN "
               "(scripts/sandbox --net-admin)";
        up = true;
    }
    sh("ip route flush table 40 2>/dev/null"); // fails while the table does not exist yet
    ASSERT_TRUE(table40().empty());
    std::memset(route_slots, 0, sizeof route_slots);
    ASSERT_EQ(igd_libnl_init(), 0);
    // Comes last so that calls recorded during the set-up do not show up in events() or console().
    tavrin_fake::reset();
}

void kernel_test::TearDown() { sh("ip route flush table 40 2>/dev/null"); }

} // namespace route_test
