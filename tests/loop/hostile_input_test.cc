// Requests that are well formed on the wire but wrong for their command: an
// integer where a record belongs, a buffer shorter than the record, a
// command the daemon does not have, bytes past the announced ones. The
// daemon refuses each before any handler runs and goes on serving.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "daemon_fixture.h"
#include "orvane/led_ctrl_cfg.h"
#include "orvane/orvane_rules.h"
#include "tavrin_ipc.h"
#include "wire_head.h"

namespace {

ipc_arg integer(uint32_t value) { return ipc_arg{IPC_KIND_INT, 4, value}; }

ipc_arg buffer(std::vector<uint8_t> &bytes)
{
    return ipc_arg{IPC_KIND_BUFFER, static_cast<uint32_t>(bytes.size()),
                   static_cast<ipc_word>(reinterpret_cast<uintptr_t>(bytes.data()))};
}

// The daemon's LED record as a client reads it.
std::vector<uint8_t> read_led_record()
{
    std::vector<uint8_t> record(sizeof(led_ctrl_cfg), 0);
    ipc_arg a1 = buffer(record), a2 = integer(0), a3 = integer(0);
    EXPECT_EQ(qv_ipc(ORVANE_IPC_PATH, LED_CMD_GET, 3, &a1, &a2, &a3), 0);
    return record;
}

TEST_F(RunningDaemon, RequestsThatDoNotMatchTheirCommandAreRefused)
{
    const std::vector<uint8_t> before = read_led_record();
    struct Case {
        const char *what;
        uint32_t command;
        bool as_integer; // argument 1 a kind-4 integer (else a buffer)
        uint32_t value;  // the integer
        uint32_t length; // the buffer's length
    };
    const Case cases[] = {
        {"257 with an integer that would be an address", LED_CMD_GET, true, 0x1000, 0},
        {"256 with an integer", LED_CMD_SET, true, 0x1000, 0},
        {"258 with an integer", LED_CMD_WIRED_GET, true, 0x1000, 0},
        {"256 with a 1-byte buffer", LED_CMD_SET, false, 0, 1},
        {"256 with one byte short of the record", LED_CMD_SET, false, 0, sizeof(led_ctrl_cfg) - 1},
        {"257 with one byte short of the record", LED_CMD_GET, false, 0, sizeof(led_ctrl_cfg) - 1},
        {"258 with 3 bytes", LED_CMD_WIRED_GET, false, 0, 3},
        {"259 with a buffer", LED_CMD_WIRED_SET, false, 0, 4},
        {"a tick with a buffer", ORVANE_REQ_TICK, false, 0, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes(c.length, 0x5a);
        ipc_arg a1 = c.as_integer ? integer(c.value) : buffer(bytes);
        ipc_arg a2 = integer(0), a3 = integer(0);
        EXPECT_EQ(qv_ipc(ORVANE_IPC_PATH, c.command, 3, &a1, &a2, &a3), IPC_REFUSED);
        EXPECT_TRUE(live::running(daemon));
        EXPECT_EQ(request(ORVANE_REQ_TICK), 0);
    }
    EXPECT_EQ(read_led_record(), before) << "no refused request reached the LED module";
    // Commands without a rule keep the dispatch's answers, arguments untouched.
    ipc_arg b1 = integer(0x1000), b2 = integer(0), b3 = integer(0);
    EXPECT_EQ(qv_ipc(ORVANE_IPC_PATH, ORVANE_COMMAND(ORVANE_MODULE_LED, 9), 3, &b1, &b2, &b3), -1)
        << "an LED command the module does not have";
    EXPECT_EQ(qv_ipc(ORVANE_IPC_PATH, ORVANE_COMMAND(5, 0), 3, &b1, &b2, &b3), 0) << "a module id nobody has";
    EXPECT_EQ(qv_ipc(ORVANE_IPC_PATH, 65545, 3, &b1, &b2, &b3), -1) << "a broadcast type no module knows";
    EXPECT_TRUE(live::running(daemon));
    // A record longer than the least length is taken, as before.
    std::vector<uint8_t> longer = read_led_record();
    longer.resize(longer.size() + 16, 0);
    ipc_arg a1 = buffer(longer), a2 = integer(0), a3 = integer(0);
    EXPECT_EQ(qv_ipc(ORVANE_IPC_PATH, LED_CMD_SET, 3, &a1, &a2, &a3), 0);
}

// Whether the daemon replies with a result within 3 s.
bool replied(int fd)
{
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 3000) <= 0)
        return false;
    uint8_t reply[16];
    return recv(fd, reply, sizeof reply, MSG_WAITALL) == static_cast<ssize_t>(sizeof reply);
}

// Sends `extra` bytes past an LED_CMD_GET request with a `length`-byte
// record in one write; true when the daemon replied with a result.
bool served_with_trailing(int fd, uint32_t length, size_t extra)
{
    const Head h = led_get_head(length);
    std::vector<uint8_t> bytes(sizeof h + length + extra, 0);
    std::memcpy(bytes.data(), &h, sizeof h);
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return replied(fd);
}

// The head alone, then (a little later) the rest of the request and `extra`
// bytes more in one write; true when the daemon replied with a result.
bool served_with_late_trailing(int fd, uint32_t length, size_t extra)
{
    const Head h = led_get_head(length);
    if (send(fd, &h, sizeof h, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof h))
        return false;
    live::sleep_ms(20);
    std::vector<uint8_t> rest(length + extra, 0);
    if (send(fd, rest.data(), rest.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(rest.size()))
        return false;
    return replied(fd);
}

TEST_F(RunningDaemon, BytesPastTheAnnouncedOnesAreRefusedAtAnySize)
{
    for (uint32_t length : {324u, 4096u, 8192u, 65536u}) {
        SCOPED_TRACE(length);
        int fd = connect_raw();
        ASSERT_GE(fd, 0);
        EXPECT_FALSE(served_with_trailing(fd, length, 1));
        close(fd);
        fd = connect_raw();
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(served_with_trailing(fd, length, 0)) << "the same request without the extra byte";
        close(fd);
    }
    EXPECT_EQ(request(ORVANE_REQ_TICK), 0);
}

TEST_F(RunningDaemon, BytesPastTheAnnouncedOnesAreRefusedWhenTheyComeWithALaterPart)
{
    for (uint32_t length : {324u, 8192u}) {
        SCOPED_TRACE(length);
        int fd = connect_raw();
        ASSERT_GE(fd, 0);
        EXPECT_FALSE(served_with_late_trailing(fd, length, 1)) << "the rest of the request and one byte more";
        close(fd);
        fd = connect_raw();
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(served_with_late_trailing(fd, length, 0)) << "the same request in two parts";
        close(fd);
    }
    // A byte sent after the request was answered reaches a closed
    // connection: the answer stands.
    int fd = connect_raw();
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(served_with_trailing(fd, 324, 0));
    live::sleep_ms(20);
    const uint8_t late = 0;
    send(fd, &late, 1, MSG_NOSIGNAL);
    close(fd);
    EXPECT_EQ(request(ORVANE_REQ_TICK), 0);
}

} // namespace

TEST_F(RunningDaemon, ArgumentsPastTheCountMustBeEmpty)
{
    // Sends the head and the bytes of every buffer it lists, unused slots
    // included; true when the daemon replied.
    const auto served_raw = [](const Head &h) {
        const int fd = connect_raw();
        if (fd < 0)
            return false;
        size_t payload = 0;
        for (const auto &a : h.args)
            payload += a.kind == IPC_KIND_BUFFER ? a.length : 0;
        std::vector<uint8_t> bytes(sizeof h + payload, 0x5a);
        std::memcpy(bytes.data(), &h, sizeof h);
        const bool sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
        const bool answered = sent && replied(fd);
        close(fd);
        return answered;
    };
    struct Case {
        const char *what;
        uint32_t argc;
        uint32_t kind, length;
        uint64_t value;
        bool served;
    } cases[] = {
        {"unused slots {4, 4, 0}", 1, IPC_KIND_INT, 4, 0, true},
        {"a buffer in an unused slot", 1, IPC_KIND_BUFFER, 64, 0, false},
        {"an empty buffer in an unused slot", 1, IPC_KIND_BUFFER, 0, 0, false},
        {"an integer with a value in an unused slot", 1, IPC_KIND_INT, 4, 7, false},
        {"no argument, a buffer in every slot", 0, IPC_KIND_BUFFER, 16, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Head h{};
        h.magic = 0x3151564f;
        h.command = ORVANE_REQ_TICK;
        h.argc = c.argc;
        for (uint32_t i = 0; i < 3; ++i) {
            if (i < c.argc)
                h.args[i] = {IPC_KIND_INT, 4, 0};
            else
                h.args[i] = {c.kind, c.length, c.value};
        }
        EXPECT_EQ(served_raw(h), c.served);
        EXPECT_TRUE(live::running(daemon));
    }
    EXPECT_EQ(request(ORVANE_REQ_TICK), 0);
}
