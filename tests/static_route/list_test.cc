// The domestic list into table 40 through an interface's gateway.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <poll.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>

#include "igd_libnl.h"
#include "route_kernel.h"
#include "tavrin_event.h"
#include "tavrin_fake.h"
#include "tavrin_netif.h"
#include "tavrin_util.h"

using namespace route_test;
using strings = std::vector<std::string>;

namespace {

void write_list(const std::string &text)
{
    // mkdir makes one level at a time, so the parent comes first. The results are ignored because
    // an earlier call may have made both directories.
    mkdir("/app/orvane", 0755);
    mkdir("/app/orvane/bin", 0755);
    std::ofstream(DOMESTIC_LIST_PATH, std::ios::binary) << text;
}

bool has(const std::string &text) { return console().find(text) != std::string::npos; }

// qv_ifname2if knows wan0 (gateway 192.0.2.254) and wan1 (no gateway).
void script_interfaces()
{
    tavrin_fake::script(
        "qv_ifname2if",
        [](tavrin_fake::fake_call &call) {
            qv_if *record = static_cast<qv_if *>(call.ptrs[0]);
            // Three outcomes for the loader to meet: wan0 gets a gateway, wan1 succeeds with the
            // gateway field left as the caller had it, and another name fails with -1.
            if (call.text == "wan0")
                record->gateway = str2ip(kGateway);
            else if (call.text != "wan1")
                return -1;
            return 0;
        },
        -1);
}

// static_route_table_add("wan0") in a child given 10 s: its result and
// console, or `killed` when it had to be ended.
struct child_load {
    bool killed = false;
    int result = 0;
    std::string console;
};

// Runs the load in a forked child so that one that blocks or never ends can be killed without
// hanging the test. The child's console text is in its own memory and has to come back through the
// pipe; its result comes back as the exit status.
child_load load_in_child()
{
    child_load out;
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return out;
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_fds[0]);
        const int result = static_route_table_add("wan0");
        const std::string text = tavrin_fake::console();
        if (write(pipe_fds[1], text.data(), text.size()) < 0)
            _exit(99);
        // _exit ends the child here, so it does not go on to run the rest of the test program. An
        // exit status holds 8 bits: -1 becomes 255, which the parent turns back into -1.
        _exit(result & 0xff);
    }
    // The parent's copy of the write end must be closed, or read would not see the end of the file
    // after the child exits.
    close(pipe_fds[1]);
    for (;;) {
        pollfd p{pipe_fds[0], POLLIN, 0};
        // The child writes nothing until the load has returned, so this first wait bounds the
        // whole load at 10 s. Each later wait gets its own 10 s.
        if (poll(&p, 1, 10000) <= 0) {
            kill(child, SIGKILL);
            out.killed = true;
            break;
        }
        char buffer[4096];
        ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.console.append(buffer, static_cast<size_t>(n));
    }
    close(pipe_fds[0]);
    int status = 0;
    // Reached after a kill as well, so the child is reaped either way and leaves no zombie.
    waitpid(child, &status, 0);
    // The cast restores the sign: 255 reads as -1. A child ended by a signal has no exit status
    // and gives -128, which no case expects.
    out.result = WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : -128;
    return out;
}

class RouteList : public kernel_test {
protected:
    void SetUp() override
    {
        kernel_test::SetUp();
        script_interfaces();
    }
};

} // namespace

TEST_F(RouteList, GoodLinesReachTableFortyOthersAreSkippedWithTheirMessage)
{
    // The long line's tail, read on its own, would be a route nobody listed.
    const std::string long_line = std::string(126, 'x') + "7.7.7.0/24" + std::string(64, ' ');
    ASSERT_EQ(long_line.size(), 200u);
    write_list("1.2.3.0/24\n"
               "10.0.0.0/40\n"
               "no slash\n"
               "\n"
               "1.2.4.0/xyz\n"
               "1.2.6.0/\n"
               "5.6.7.8/32\r\n"
               "1.2.5.5/24\n" +
               long_line + "\n" +
               "1.2.300.0/24\n"
               "10.20.0.0/16"); // no newline at the end

    // A subscriber of the bus sees the events as msg_send_once lays them out.
    nlk_handle watcher{};
    ASSERT_EQ(__nlk_msg_init(&watcher, NLK_GROUP_BIT(29u), 0, 0), 0);
    tavrin_fake::reset();
    script_interfaces();

    EXPECT_EQ(static_route_table_add("wan0"), 0);
    EXPECT_EQ(table40(), (strings{"1.2.3.0/24 via 192.0.2.254", "1.2.5.0/24 via 192.0.2.254",
                                  "10.20.0.0/16 via 192.0.2.254", "5.6.7.8 via 192.0.2.254"}));
    EXPECT_EQ(events(29), (strings{"1.2.3.0 255.255.255.0 192.0.2.254", "5.6.7.8 255.255.255.255 192.0.2.254",
                                   "1.2.5.5 255.255.255.0 192.0.2.254", "10.20.0.0 255.255.0.0 192.0.2.254"}));
    EXPECT_TRUE(has("] mask_bits:40 error!\n"));
    EXPECT_TRUE(has("] ip: error!\n"));
    EXPECT_TRUE(has("] mask_bits:xyz error!\n"));
    EXPECT_TRUE(has("] mask_bits: error!\n"));
    EXPECT_TRUE(has("] ip:xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"));
    EXPECT_TRUE(has("] ip:1.2.300.0 error!\n"));
    EXPECT_TRUE(has("ROUTE_DEBUG:[static_route_table_add:"));
    EXPECT_TRUE(has("] vpn static route add num=4\n"));
    EXPECT_FALSE(has("route add failed"));

    uint8_t message[64] = {};
    // What the subscriber has, read without waiting.
    auto read_now = [&watcher, &message] {
        pollfd p{watcher.fd, POLLIN, 0};
        return poll(&p, 1, 0) == 1 ? nlk_msg_recv(&watcher, message, sizeof message) : -1;
    };
    ASSERT_EQ(read_now(), 24);
    uint32_t words[6];
    std::memcpy(words, message, sizeof words);
    EXPECT_EQ(words[0], 29u);
    EXPECT_EQ(words[1], 12u);
    EXPECT_EQ(words[2], 29u);
    EXPECT_EQ(words[3], str2ip("1.2.3.0"));
    EXPECT_EQ(words[4], str2ip("255.255.255.0"));
    EXPECT_EQ(words[5], str2ip(kGateway));
    int more = 0;
    while (read_now() == 24)
        ++more;
    EXPECT_EQ(more, 3);
    nlk_msg_close(&watcher);

    // A second load: every add exists, and every line still counts.
    tavrin_fake::reset();
    script_interfaces();
    EXPECT_EQ(static_route_table_add("wan0"), 0);
    size_t failed = 0;
    for (size_t at = 0; (at = console().find("ROUTE_DEBUG:[igd_route_add:", at)) != std::string::npos; ++at)
        ++failed;
    EXPECT_EQ(failed, 4u);
    EXPECT_TRUE(has("] vpn static route add num=4\n"));
    EXPECT_TRUE(events(29).empty());
}

TEST_F(RouteList, ALongListKeepsEveryRoutesOwnResult)
{
    // Routes the kernel already has fail on their own, wherever they fall in
    // the requests sent together (the first, one inside, the very last).
    std::string list;
    for (int i = 0; i < 700; ++i)
        list += "10." + std::to_string(i / 256) + "." + std::to_string(i % 256) + ".0/24\n";
    write_list(list);
    for (const char *present : {"10.0.0.0/24", "10.1.44.0/24", "10.2.187.0/24"})
        ASSERT_EQ(sh(std::string("ip route add ") + present + " via 192.0.2.254 table 40 proto static"), 0);

    EXPECT_EQ(static_route_table_add("wan0"), 0);
    EXPECT_EQ(table40().size(), 700u);
    const strings added = events(29);
    ASSERT_EQ(added.size(), 697u);
    EXPECT_EQ(added[0], "10.0.1.0 255.255.255.0 192.0.2.254");
    EXPECT_EQ(added[696], "10.2.186.0 255.255.255.0 192.0.2.254");
    EXPECT_EQ(std::count(added.begin(), added.end(), "10.1.44.0 255.255.255.0 192.0.2.254"), 0);
    size_t failed = 0;
    for (size_t at = 0; (at = console().find("] route add failed\n", at)) != std::string::npos; ++at)
        ++failed;
    EXPECT_EQ(failed, 3u);
    EXPECT_TRUE(has("] vpn static route add num=700\n"));

    // Again: every request of every batch fails, and every answer is kept.
    tavrin_fake::reset();
    script_interfaces();
    EXPECT_EQ(static_route_table_add("wan0"), 0);
    failed = 0;
    for (size_t at = 0; (at = console().find("] route add failed\n", at)) != std::string::npos; ++at)
        ++failed;
    EXPECT_EQ(failed, 700u);
    EXPECT_TRUE(events(29).empty());
}

TEST_F(RouteList, UnknownInterfaceNoGatewayOrNoFile)
{
    write_list("1.2.3.0/24\n");
    EXPECT_EQ(static_route_table_add("nope"), -1);
    EXPECT_TRUE(has("] get ifc[nope] config fail\n"));
    EXPECT_EQ(static_route_table_add("wan1"), -1);
    EXPECT_TRUE(has("] ifc[wan1]'s gw is null!\n"));
    std::remove(DOMESTIC_LIST_PATH);
    EXPECT_EQ(static_route_table_add("wan0"), -1);
    EXPECT_TRUE(has("] open /app/orvane/bin/domestic_url.txt failed: No such file or directory\n"));
    EXPECT_EQ(static_route_table_add(nullptr), -1);
    EXPECT_TRUE(table40().empty());
}

TEST_F(RouteList, NoConnectionIsAFailureNotALoad)
{
    write_list("1.2.3.0/24\n");
    const static_route_rec r = rec("1.2.3.0", "255.255.255.0");
    route_nl_tried = 1; // the one attempt is over
    igd_libnl_deinit();
    EXPECT_EQ(route_nl_handle, nullptr);
    EXPECT_EQ(static_route_table_add("wan0"), -1);
    EXPECT_EQ(static_route_add(&r), -1);
    EXPECT_EQ(static_route_del(&r), -1);
    EXPECT_EQ(route_slot_add(&r), 0); // stored; its install failed
    EXPECT_FALSE(has("vpn static route add num="));
    EXPECT_TRUE(table40().empty());
    EXPECT_TRUE(events(29).empty());
}

TEST_F(RouteList, ANulEndsTheTextOfItsLineNotTheLine)
{
    // Each line is the bytes up to its newline; a NUL cuts the text, and the
    // next line is a line of its own.
    using namespace std::string_literals;
    write_list("1.2.3.0/24\0x\n5.6.0.0/16\n\0"
               "1.2.4.0/24\n1.2.5.0/2\0"
               "4\n1.2.6.0/24\0"s +
               std::string(150, 'y') + "\n" + std::string(40000, 'z') + "\n1.2.7.0/24\n");
    EXPECT_EQ(static_route_table_add("wan0"), 0);
    EXPECT_EQ(table40(), (strings{"0.0.0.0/2 via 192.0.2.254", "1.2.3.0/24 via 192.0.2.254",
                                  "1.2.7.0/24 via 192.0.2.254", "5.6.0.0/16 via 192.0.2.254"}));
    EXPECT_TRUE(has("] ip: error!\n"));                             // the text of the third line is empty
    EXPECT_TRUE(has("] ip:1.2.6.0/24 error!\n"));                   // 161 bytes: too long, named by its text
    EXPECT_TRUE(has("] ip:" + std::string(63, 'z') + " error!\n")); // longer than one read
    EXPECT_TRUE(has("] vpn static route add num=4\n")) << console();
}

TEST_F(RouteList, OnlyARegularFileOrALinkToOneIsRead)
{
    mkdir("/app/orvane", 0755);
    mkdir("/app/orvane/bin", 0755);
    const std::string refused = "] open /app/orvane/bin/domestic_url.txt failed: not a regular file\n";
    struct Case {
        const char *what;
        std::function<bool()> make;
        int result;
        std::string console;
    } cases[] = {
        {"a FIFO", [] { return mkfifo(DOMESTIC_LIST_PATH, 0600) == 0; }, -1, refused},
        {"a link to /dev/zero", [] { return symlink("/dev/zero", DOMESTIC_LIST_PATH) == 0; }, -1, refused},
        {"a directory", [] { return mkdir(DOMESTIC_LIST_PATH, 0755) == 0; }, -1, refused},
        {"a link to a list",
         [] {
             std::ofstream("/app/orvane/bin/list") << "1.2.3.0/24\n";
             return symlink("list", DOMESTIC_LIST_PATH) == 0;
         },
         0, "] vpn static route add num=1\n"},
        {"a list past the bound",
         [] {
             std::ofstream(DOMESTIC_LIST_PATH) << "1.2.3.0/24\n";
             return truncate(DOMESTIC_LIST_PATH, DOMESTIC_LIST_MAX + 1) == 0;
         },
         -1, "] /app/orvane/bin/domestic_url.txt is larger than 4194304 bytes\n"},
        {"a list at the bound",
         [] {
             std::ofstream(DOMESTIC_LIST_PATH) << "1.2.3.0/24\n";
             return truncate(DOMESTIC_LIST_PATH, DOMESTIC_LIST_MAX) == 0;
         },
         0, "] vpn static route add num=1\n"}, // the zeros after the line: one line, too long
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sh("rm -rf /app/orvane/bin/*");
        sh("ip route flush table 40 2>/dev/null");
        ASSERT_TRUE(c.make());
        const child_load load = load_in_child();
        EXPECT_FALSE(load.killed);
        EXPECT_EQ(load.result, c.result);
        EXPECT_NE(load.console.find(c.console), std::string::npos) << load.console;
        EXPECT_EQ(table40(), c.result == 0 ? strings{"1.2.3.0/24 via 192.0.2.254"} : strings{});
    }
}
