// The daemon's IPC server against clients that misbehave: each is dropped
// while the daemon goes on ticking and serving others.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "daemon_fixture.h"
#include "orvane/orvane_ipc.h"
#include "tavrin_host.h"
#include "tavrin_ipc.h"
#include "wire_head.h"

namespace {

// True when the daemon closes `fd` within `ms`.
bool dropped_within(int fd, int ms)
{
    // The timeout restarts with each poll, so `ms` bounds the silence between arrivals, not the
    // whole wait. Bytes that do arrive are read and thrown away; the end of the stream (0) and a
    // reset (-1) both count as dropped.
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, ms) > 0) {
        char scratch[256];
        ssize_t n = recv(fd, scratch, sizeof scratch, 0);
        if (n <= 0)
            return true;
    }
    return false;
}

void send_bytes(int fd, const void *data, size_t length)
{
    // MSG_NOSIGNAL turns a write to a closed connection into a failed assertion instead of a
    // SIGPIPE that would kill the test process. A failed ASSERT here returns from this helper
    // only, so the calling test carries on.
    ASSERT_EQ(send(fd, data, length, MSG_NOSIGNAL), static_cast<ssize_t>(length));
}

TEST_F(RunningDaemon, MisbehavingClientsAreDroppedAndOthersServed)
{
    struct Misbehaviour {
        const char *what;
        std::vector<uint8_t> bytes; // what the client sends before it stalls
    };
    Head claims = led_get_head(324);
    // One byte above the limit, the smallest length that is too large.
    Head oversized = led_get_head(IPC_MAX_BUFFER + 1);
    Head wrong = led_get_head(4);
    // The rest of this head stays valid, so the magic alone can be the reason for the drop.
    wrong.magic = 0xdeadbeef;
    auto bytes_of = [](const Head &h, size_t n) {
        // Copies the raw head, so `n` must not exceed its 64 bytes; 30 of them make an incomplete
        // head.
        const auto *p = reinterpret_cast<const uint8_t *>(&h);
        return std::vector<uint8_t>(p, p + n);
    };
    std::vector<uint8_t> short_buffer = bytes_of(claims, sizeof claims);
    // The result is 64 + 10 = 74 bytes, where the head announces 64 + 324 = 388.
    short_buffer.resize(short_buffer.size() + 10, 0x55); // 10 of the 324 bytes it claims
    const Misbehaviour cases[] = {
        {"connects and sends nothing", {}},
        {"sends half a head", bytes_of(claims, 30)},
        {"claims a buffer it does not send", short_buffer},
        {"asks for an oversized buffer", bytes_of(oversized, sizeof oversized)},
        {"speaks another protocol", bytes_of(wrong, sizeof wrong)},
    };
    for (const Misbehaviour &m : cases) {
        SCOPED_TRACE(m.what);
        int fd = connect_raw();
        ASSERT_GE(fd, 0);
        if (!m.bytes.empty())
            send_bytes(fd, m.bytes.data(), m.bytes.size());
        EXPECT_TRUE(dropped_within(fd, 2000));
        close(fd);
        // A request after each case shows that the drop cost the daemon nothing and keeps a
        // failure tied to the case that caused it.
        EXPECT_EQ(request(9), 0);
    }
}

TEST_F(RunningDaemon, StalledClientsDoNotStopTheTicksOrOtherClients)
{
    std::vector<int> stalled;
    const uint32_t before = tavrin_host::counted_calls("get_run_time");
    for (int i = 0; i < 4; ++i) {
        // The sockets stay open on this side until the end, so each request competes with one more
        // silent client than the one before.
        stalled.push_back(connect_raw());
        EXPECT_EQ(request(9), 0);
    }
    live::sleep_ms(2500);
    // At one tick per second, 2.5 s hold at least two ticks wherever the window begins.
    EXPECT_GE(tavrin_host::counted_calls("get_run_time") - before, 2u);
    for (int fd : stalled)
        close(fd);
}

TEST_F(RunningDaemon, ClientLeavingBeforeTheReplyDoesNotHurtTheDaemon)
{
    for (int i = 0; i < 5; ++i) {
        int fd = connect_raw();
        ASSERT_GE(fd, 0);
        Head h = led_get_head(324);
        // Head and zero-filled record together make a complete request, so the daemon has
        // something to answer after the client is gone.
        std::vector<uint8_t> request_bytes(sizeof h + 324, 0);
        std::memcpy(request_bytes.data(), &h, sizeof h);
        send_bytes(fd, request_bytes.data(), request_bytes.size());
        close(fd); // gone before the reply: the daemon's write must not raise SIGPIPE
    }
    // The closes return at once; the pause lets the daemon work through the five requests before
    // it is checked.
    live::sleep_ms(300);
    EXPECT_TRUE(live::running(daemon));
    EXPECT_EQ(request(9), 0);
}

// Whether the daemon still holds `fd` (it has neither dropped nor answered it).
bool still_held(int fd)
{
    // With a timeout of 0, poll only looks: a reply or a hang-up would make it return 1, so 0
    // means an open and silent connection.
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 0;
}

TEST_F(RunningDaemon, AGoodClientIsAnsweredBehind200ClientsThatSendNothing)
{
    std::vector<int> holders;
    for (int i = 0; i < 200; ++i) {
        const int fd = connect_raw();
        ASSERT_GE(fd, 0) << i;
        holders.push_back(fd);
    }
    const int64_t start = live::now_ms();
    EXPECT_EQ(request(ORVANE_REQ_TICK), 0);
    EXPECT_LT(live::now_ms() - start, 1000) << "answered within 1 s behind the holders";
    int held = 0;
    for (int fd : holders)
        held += still_held(fd) ? 1 : 0;
    EXPECT_LE(held, 256) << "at most 256 connections are held; the others were dropped";
    for (int fd : holders)
        close(fd);
}

// 200 holders that connect again as soon as they are dropped, for `ms`.
[[noreturn]] void hold_and_reconnect(int ms)
{
    std::vector<int> fds;
    for (int i = 0; i < 200; ++i)
        fds.push_back(live::connect_daemon());
    const int64_t start = live::now_ms();
    while (live::now_ms() - start < ms) {
        // Rebuilt in each round because reconnecting changes the descriptors; index i means the
        // same connection in `p` and `fds`.
        std::vector<pollfd> p;
        for (int fd : fds)
            p.push_back(pollfd{fd, POLLIN, 0});
        // The 50 ms limit brings the loop back to its time check even when no connection is
        // dropped.
        if (poll(p.data(), p.size(), 50) <= 0)
            continue;
        for (size_t i = 0; i < p.size(); ++i)
            if (p[i].revents) {
                // Closing before connecting again keeps the number of open descriptors at 200.
                close(fds[i]);
                fds[i] = live::connect_daemon();
            }
    }
    // Leaves without running exit handlers or the fixture's teardown, which belong to the parent
    // test and its daemon.
    _exit(0);
}

TEST_F(RunningDaemon, AGoodClientIsAnsweredWhileHoldersReconnectAtOnce)
{
    const pid_t holders = fork();
    if (holders == 0)
        hold_and_reconnect(4000);
    ASSERT_GT(holders, 0);
    // Gives the child time to fill the daemon's connections before the first measured request.
    live::sleep_ms(300);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const int64_t start = live::now_ms();
        EXPECT_EQ(request(ORVANE_REQ_TICK), 0);
        EXPECT_LT(live::now_ms() - start, 1000);
        live::sleep_ms(200);
    }
    int status = 0;
    // Blocks until the child's 4 s are over and reaps it, so no holder is left when the daemon is
    // checked.
    EXPECT_EQ(waitpid(holders, &status, 0), holders);
    EXPECT_TRUE(live::running(daemon));
}

// 200 connections that each send a byte every 10 ms (never a whole
// request), connecting again when dropped, for `ms`.
[[noreturn]] void dribble_and_reconnect(int ms)
{
    std::vector<int> fds;
    for (int i = 0; i < 200; ++i)
        fds.push_back(live::connect_daemon());
    const int64_t start = live::now_ms();
    while (live::now_ms() - start < ms) {
        for (int &fd : fds) {
            const char byte = 0x4f;
            if (fd < 0 || send(fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) {
                if (fd >= 0)
                    close(fd);
                fd = live::connect_daemon();
            }
        }
        live::sleep_ms(10);
    }
    _exit(0);
}

// A tick request sent `delay_ms` after its connect; whether it was answered.
bool late_client_answered(int delay_ms)
{
    const int fd = live::connect_daemon();
    if (fd < 0)
        return false;
    live::sleep_ms(delay_ms);
    Head h{};
    h.magic = 0x3151564f;
    h.command = ORVANE_REQ_TICK;
    h.argc = 3;
    for (auto &a : h.args)
        a = {IPC_KIND_INT, 4, 0};
    bool answered = send(fd, &h, sizeof h, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof h);
    pollfd p{fd, POLLIN, 0};
    uint8_t reply[16];
    answered = answered && poll(&p, 1, 3000) == 1 &&
               recv(fd, reply, sizeof reply, MSG_WAITALL) == static_cast<ssize_t>(sizeof reply);
    close(fd);
    return answered;
}

TEST_F(RunningDaemon, AClientThatSendsWithinItsDeadlineIsServedBehindAFlood)
{
    struct Flood {
        const char *what;
        void (*run)(int);
    } floods[] = {{"200 idle clients reconnecting at once", hold_and_reconnect},
                  {"200 clients sending a byte every 10 ms", dribble_and_reconnect}};
    for (const Flood &f : floods) {
        SCOPED_TRACE(f.what);
        const pid_t flood = fork();
        if (flood == 0)
            f.run(60000);
        ASSERT_GT(flood, 0);
        live::sleep_ms(300); // the flood in full swing
        for (int delay : {5, 50, 150}) {
            SCOPED_TRACE(delay);
            int answered = 0;
            for (int i = 0; i < 20; ++i)
                answered += late_client_answered(delay) ? 1 : 0;
            EXPECT_EQ(answered, 20);
        }
        kill(flood, SIGKILL); // our own child, collected just below
        int status = 0;
        EXPECT_EQ(waitpid(flood, &status, 0), flood);
        EXPECT_TRUE(live::running(daemon));
    }
}

} // namespace
