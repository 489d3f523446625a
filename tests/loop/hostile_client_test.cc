// The daemon's IPC server against clients that misbehave: each is dropped
// while the daemon goes on ticking and serving others.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "daemon_fixture.h"
#include "tavrin_host.h"
#include "tavrin_ipc.h"

namespace {

// The request head as the wire document describes it.
struct Head {
    uint32_t magic, command, argc, reserved;
    struct {
        uint32_t kind, length;
        uint64_t value;
    } args[3];
};
static_assert(sizeof(Head) == 64, "request head");

Head head_with_buffer(uint32_t length)
{
    Head h{};
    h.magic = 0x3151564f;
    h.command = 257;
    h.argc = 3;
    h.args[0] = {IPC_KIND_BUFFER, length, 0};
    h.args[1] = {IPC_KIND_INT, 4, 0};
    h.args[2] = {IPC_KIND_INT, 4, 0};
    return h;
}

// True when the daemon closes `fd` within `ms`.
bool dropped_within(int fd, int ms)
{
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
    ASSERT_EQ(send(fd, data, length, MSG_NOSIGNAL), static_cast<ssize_t>(length));
}

TEST_F(RunningDaemon, MisbehavingClientsAreDroppedAndOthersServed)
{
    struct Misbehaviour {
        const char *what;
        std::vector<uint8_t> bytes; // what the client sends before it stalls
    };
    Head claims = head_with_buffer(324);
    Head oversized = head_with_buffer(IPC_MAX_BUFFER + 1);
    Head wrong = head_with_buffer(4);
    wrong.magic = 0xdeadbeef;
    auto bytes_of = [](const Head &h, size_t n) {
        const auto *p = reinterpret_cast<const uint8_t *>(&h);
        return std::vector<uint8_t>(p, p + n);
    };
    std::vector<uint8_t> short_buffer = bytes_of(claims, sizeof claims);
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
        EXPECT_EQ(request(9), 0);
    }
}

TEST_F(RunningDaemon, StalledClientsDoNotStopTheTicksOrOtherClients)
{
    std::vector<int> stalled;
    const uint32_t before = tavrin_host::counted_calls("get_run_time");
    for (int i = 0; i < 4; ++i) {
        stalled.push_back(connect_raw());
        EXPECT_EQ(request(9), 0);
    }
    live::sleep_ms(2500);
    EXPECT_GE(tavrin_host::counted_calls("get_run_time") - before, 2u);
    for (int fd : stalled)
        close(fd);
}

TEST_F(RunningDaemon, ClientLeavingBeforeTheReplyDoesNotHurtTheDaemon)
{
    for (int i = 0; i < 5; ++i) {
        int fd = connect_raw();
        ASSERT_GE(fd, 0);
        Head h = head_with_buffer(324);
        std::vector<uint8_t> request_bytes(sizeof h + 324, 0);
        std::memcpy(request_bytes.data(), &h, sizeof h);
        send_bytes(fd, request_bytes.data(), request_bytes.size());
        close(fd); // gone before the reply: the daemon's write must not raise SIGPIPE
    }
    live::sleep_ms(300);
    EXPECT_TRUE(live::running(daemon));
    EXPECT_EQ(request(9), 0);
}

} // namespace
