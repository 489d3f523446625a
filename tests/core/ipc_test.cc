// The typed IPC: round trips, the handler's view of arguments, and the
// listening socket's safety.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "services/ipc_args.h"
#include "tavrin_fake.h"
#include "tavrin_host.h"
#include "tavrin_ipc.h"

namespace {

// Checks the IPC over a real Unix socket, then the test double that stands in for it. For a round
// trip the fixture starts a server at kPath, serve_one_for forks a client that calls qv_ipc, and
// the parent accepts the request and runs the handler. What the handler saw comes back through the
// shared `seen`, what the client saw through the child's exit status.
const char *const kPath = "/tmp/ipc-test.sock";

// Filled in the parent, where the handler runs, so the test can read it directly; anything the
// forked client wrote here would be lost with the child.
struct Seen {
    uint32_t command = 0;
    int32_t arg2 = 0, arg3 = 0;
    uint8_t head[8] = {};
    bool padding_zero = false;
} seen;

int handler(uint32_t command, void *arg1, int32_t arg2, int32_t arg3)
{
    seen.command = command;
    seen.arg2 = arg2;
    seen.arg3 = arg3;
    if (command == 1) { // a 4-byte buffer: the copy is padded with zeros
        auto *bytes = static_cast<uint8_t *>(arg1);
        // Saved before bytes[0] becomes 'R', so the test still finds "abcd" here.
        std::memcpy(seen.head, bytes, 4);
        seen.padding_zero = true;
        for (size_t i = 4; i < IPC_MIN_HANDLER_COPY; ++i)
            seen.padding_zero = seen.padding_zero && bytes[i] == 0;
        bytes[0] = 'R'; // the reply's change travels back
        return 0;
    }
    if (command == 2)
        return -5; // a failure reaches the client
    // The client's 42 arrives as the pointer's own value and goes back as the result; it is never
    // dereferenced.
    if (command == 3)
        return static_cast<int>(reinterpret_cast<uintptr_t>(arg1)); // kind 4 by value
    return -1;
}

// Runs `client` in a child process while this process serves one request.
int serve_one_for(const std::function<int()> &client)
{
    pid_t child = fork();
    if (child == 0)
        _exit(client() & 0xff);
    int served = -1;
    // At most 500 waits of 10 ms, about five seconds, so a client that never connects fails the
    // test instead of blocking it here.
    for (int i = 0; i < 500 && served != 0; ++i) {
        fd_set readable;
        // select overwrites the set, and on Linux the timeout too, so both are built anew each
        // round.
        FD_ZERO(&readable);
        FD_SET(g_ipcserver_sock, &readable);
        timeval tv{0, 10000};
        if (select(g_ipcserver_sock + 1, &readable, nullptr, nullptr, &tv) > 0)
            served = ipc_server_accept2();
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(served, 0);
    // A child killed by a signal gives -1, which no exit status (0 to 255) can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Ipc : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavrin_fake::reset();
        tavrin_fake::record(false);
        seen = Seen{};
        ASSERT_EQ(kw_ipcserver_init2(kPath, handler), 0);
    }
};

TEST_F(Ipc, BufferTravelsBothWaysAndTheHandlerSeesAPaddedCopy)
{
    int status = serve_one_for([] {
        char buffer[4] = {'a', 'b', 'c', 'd'};
        ipc_arg a = ipc_buffer_arg(buffer, 4);
        // Going through uint32_t keeps a wider word from being sign-extended: -2 is sent as
        // 0xfffffffe, and the handler's int32_t reads it as -2 again.
        ipc_arg b{IPC_KIND_INT, 4, 77}, c{IPC_KIND_INT, 4, static_cast<ipc_word>(static_cast<uint32_t>(-2))};
        int r = qv_ipc(kPath, 1, 3, &a, &b, &c);
        // Checked in the child, since the reply lands in its own copy of the buffer; 'b' shows
        // that a byte the handler left alone comes back unchanged.
        return (r == 0 && buffer[0] == 'R' && buffer[1] == 'b') ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(seen.command, 1u);
    EXPECT_EQ(std::memcmp(seen.head, "abcd", 4), 0);
    EXPECT_TRUE(seen.padding_zero);
    EXPECT_EQ(seen.arg2, 77);
    EXPECT_EQ(seen.arg3, -2);
}

TEST_F(Ipc, HandlerFailureAndValuesReachTheClient)
{
    EXPECT_EQ(serve_one_for([] {
                  ipc_arg a{4, 4, 0}, b{4, 4, 0}, c{4, 4, 0};
                  // Compared in the child because an exit status keeps only eight bits: -5 would
                  // reach the parent as 251.
                  return qv_ipc(kPath, 2, 3, &a, &b, &c) == -5 ? 0 : 1;
              }),
              0);
    EXPECT_EQ(serve_one_for([] {
                  ipc_arg a{4, 4, 42}, b{4, 4, 0}, c{4, 4, 0};
                  return qv_ipc(kPath, 3, 3, &a, &b, &c) == 42 ? 0 : 1;
              }),
              0);
}

TEST_F(Ipc, ClientFailsWithoutAServerAndOnBadArguments)
{
    ipc_arg a{4, 4, 0}, b{4, 4, 0}, c{4, 4, 0};
    EXPECT_LT(qv_ipc("/tmp/nobody-here", 1, 3, &a, &b, &c), 0);
    EXPECT_LT(qv_ipc(nullptr, 1, 3, &a, &b, &c), 0);
    // One byte over the limit with a null address: the call has to refuse the length before it
    // reads the buffer. Nobody accepts here, so no server reply can supply the failure.
    ipc_arg huge{IPC_KIND_BUFFER, IPC_MAX_BUFFER + 1, 0};
    EXPECT_LT(qv_ipc(kPath, 1, 3, &huge, &b, &c), 0);
    ipc_arg strange{7, 4, 0};
    EXPECT_LT(qv_ipc(kPath, 1, 3, &strange, &b, &c), 0);
}

TEST_F(Ipc, SocketIsOwnerOnlyAndCloseOnExec)
{
    struct stat st {};
    ASSERT_EQ(lstat(kPath, &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(fcntl(g_ipcserver_sock, F_GETFD) & FD_CLOEXEC);
}

TEST(IpcListen, StaleSocketIsReplacedLiveOneAndOtherFilesAreKept)
{
    const char *path = "/tmp/ipc-stale.sock";
    // A socket file nobody listens on any more.
    int old = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path);
    // A file left by an earlier run would make bind fail.
    unlink(path);
    ASSERT_EQ(bind(old, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    // Closing a bound socket leaves its file on disk, which makes the stale case.
    close(old);
    int fd = tavrin_host::service_listen(path);
    EXPECT_GE(fd, 0);
    // Now it is live: a second server must not take it over.
    EXPECT_EQ(tavrin_host::service_listen(path), -1);
    close(fd);

    const char *plain = "/tmp/ipc-plain-file";
    int f = open(plain, O_CREAT | O_WRONLY, 0600);
    close(f);
    EXPECT_EQ(tavrin_host::service_listen(plain), -1);
    struct stat st {};
    // The refused path must still hold the regular file, neither removed nor replaced by a socket.
    ASSERT_EQ(lstat(plain, &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST(IpcDouble, ScriptedAndRoutedCallsNeverTouchASocket)
{
    tavrin_fake::reset();
    tavrin_fake::route("/tmp/routed", [](uint32_t command, ipc_arg *args) {
        auto *bytes = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(args[0].value));
        bytes[0] = static_cast<uint8_t>(command);
        return 0;
    });
    uint8_t buffer[8] = {};
    ipc_arg a{IPC_KIND_BUFFER, 8, static_cast<ipc_word>(reinterpret_cast<uintptr_t>(buffer))};
    ipc_arg b{4, 4, 5}, c{4, 4, 0};
    EXPECT_EQ(qv_ipc("/tmp/routed", 9, 3, &a, &b, &c), 0);
    EXPECT_EQ(buffer[0], 9);
    // The scripted failure wins over the route that is still set for this path.
    tavrin_fake::fail("qv_ipc", -3);
    EXPECT_EQ(qv_ipc("/tmp/routed", 9, 3, &a, &b, &c), -3);
    auto calls = tavrin_fake::calls_named("qv_ipc");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, "/tmp/routed");
    // Each argument takes three numbers, kind, length and value, starting at index 3; the second
    // argument's value is therefore at 3 + 3 + 2 = 8.
    EXPECT_EQ(calls[0].ints[1], 9);               // command
    EXPECT_EQ(calls[0].ints[3], IPC_KIND_BUFFER); // argument 1's kind
    EXPECT_EQ(calls[0].ints[8], 5);               // argument 2's value
    EXPECT_EQ(calls[0].data.size(), 8u);
}

} // namespace
