// The tick, event intake and one pass of the loop, in-process against
// recording modules and the host platform.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "control.h"
#include "main_loop.h"
#include "persistence.h"
#include "recording_table.h"
#include "tavrin_fake.h"
#include "tavrin_host.h"
#include "tavrin_ipc.h"
#include "tavrin_time.h"

namespace {

// Drives the core's entry points directly and judges them by what the recording modules write into
// the shared deliveries and events_seen vectors. The core's state and those vectors are globals,
// so the fixture clears them before each test, and a test must set scripts, failures and answers
// after that. Platform calls are either scripted through tavrin_fake or left to the host platform,
// whose call counters show order. The shutdown and fork cases run in a child process, so their
// results come back as stderr text, exit status or shared loop state.
class Loop : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavrin_fake::reset();
        reset_recording();
        // A zero here differs from the current wall-clock second, so the first daemon_tick of a
        // test is due at once.
        last_tick_second = 0;
        last_save_uptime = 0;
        uptime_now = 0;
        config_dirty = 0;
    }

    // Counts deliveries, not ticks: module 3 has no control handler, so one tick adds 3.
    size_t ticks_delivered() const
    {
        size_t n = 0;
        for (const delivery &d : deliveries)
            n += d.type == CTRL_TICK;
        return n;
    }
};

TEST_F(Loop, TicksOncePerWallClockSecondAlsoWhenTheClockGoesBack)
{
    tavrin_fake::script(
        "get_run_time", [](tavrin_fake::fake_call &) { return 1234; }, -1);
    // Modules 1 and 2 still answer 0, so -3 can only be module 4's answer, and it stays distinct
    // from the -1 of a call that does not tick.
    answers[4] = -3;
    EXPECT_EQ(daemon_tick(), -3); // the first pass ticks: the stored second starts at 0
    EXPECT_EQ(uptime_now, 1234u);
    EXPECT_EQ(ticks_delivered(), 3u);

    // With a running clock the two calls below could fall in different seconds.
    tavrin_host::clock_hold(true);
    tavrin_host::clock_shift_wall(1);
    EXPECT_EQ(daemon_tick(), -3);
    const size_t before = ticks_delivered();
    EXPECT_EQ(daemon_tick(), -1); // the same second: nothing
    EXPECT_EQ(ticks_delivered(), before);

    tavrin_host::clock_shift_wall(-3600); // set back an hour
    EXPECT_EQ(daemon_tick(), -3);
    // The stored second follows the clock back; had it kept the later time, a check for a greater
    // second would hold ticks off for an hour.
    EXPECT_EQ(last_tick_second, static_cast<uint32_t>(time(nullptr)));
    tavrin_host::clock_shift_wall(1);
    EXPECT_EQ(daemon_tick(), -3);
    EXPECT_EQ(ticks_delivered(), before + 6); // two ticks, three modules
}

TEST_F(Loop, TickDataIsNull)
{
    daemon_tick();
    // Without this, the loop below would pass on an empty list.
    ASSERT_FALSE(deliveries.empty());
    for (const delivery &d : deliveries)
        EXPECT_EQ(d.data, nullptr);
}

TEST_F(Loop, EventsVisitEveryEventHandlerInOrder)
{
    uint8_t message[EVENT_BUFFER_SIZE] = {};
    // The handlers answer 10, 20 and 40, so the result is the last one's, not the first's or the
    // sum of 70.
    EXPECT_EQ(event_dispatch(message), 40); // module 4 answers 40
    ASSERT_EQ(events_seen.size(), 3u);
    EXPECT_EQ(events_seen[0].module, 1);
    EXPECT_EQ(events_seen[1].module, 2);
    EXPECT_EQ(events_seen[2].module, 4);
    // Compares addresses: the handlers get the caller's buffer itself, not a copy.
    EXPECT_EQ(events_seen[0].message, message);
}

TEST_F(Loop, SystemEventWithAnotherCodeGoesToTheModules)
{
    // Stands in for the read: code at byte 0, group at byte 8, 12 bytes in all. The shutdown test
    // differs only in using code 3.
    tavrin_fake::script("nlk_msg_recv", [](tavrin_fake::fake_call &call) {
        uint8_t *buffer = static_cast<uint8_t *>(call.ptrs[1]);
        const uint32_t code = 4, group = 8;
        std::memcpy(buffer, &code, 4);
        std::memcpy(buffer + 8, &group, 4);
        return 12;
    });
    nlk_handle handle{};
    static uint8_t buffer[EVENT_BUFFER_SIZE];
    event_intake(&handle, buffer);
    EXPECT_EQ(events_seen.size(), 3u);
    EXPECT_TRUE(deliveries.empty());
}

TEST_F(Loop, FailedReadGoesOnAsAZeroedMessage)
{
    static uint8_t buffer[EVENT_BUFFER_SIZE];
    // The fill makes any stale byte visible once the read has failed.
    std::memset(buffer, 0xab, sizeof buffer);
    tavrin_fake::fail("nlk_msg_recv", -1);
    nlk_handle handle{};
    event_intake(&handle, buffer);
    ASSERT_EQ(events_seen.size(), 3u);
    for (uint8_t b : buffer)
        ASSERT_EQ(b, 0);
}

TEST_F(Loop, ShutdownStopsSavesAndExitsZero)
{
    auto shutdown = [] {
        // Must come before print_deliveries is set, since it also turns printing off.
        reset_recording();
        print_deliveries = true;
        tavrin_fake::script("nlk_msg_recv", [](tavrin_fake::fake_call &call) {
            uint8_t *buffer = static_cast<uint8_t *>(call.ptrs[1]);
            const uint32_t code = 3, group = 8;
            std::memcpy(buffer, &code, 4);
            std::memcpy(buffer + 8, &group, 4);
            return 12;
        });
        tavrin_fake::fail("save_openparamefile", 0); // a failed save does not stop the exit
        nlk_handle handle{};
        static uint8_t buffer[EVENT_BUFFER_SIZE];
        event_intake(&handle, buffer);
        // Reached only if event_intake returns; the text would then also break the anchored
        // pattern.
        std::fprintf(stderr, "still running");
    };
    // Every module gets type 8 before any gets type 7. The vectors filled in the child are lost to
    // the parent, hence the match on stderr.
    EXPECT_EXIT(shutdown(), ::testing::ExitedWithCode(0), "^ctl:1:8 ctl:2:8 ctl:4:8 ctl:1:7 ctl:2:7 ctl:4:7 $");
}

int ipc_tick_answer(uint32_t type, void *, int32_t, int32_t) { return static_cast<int>(type) == 9 ? 0 : -1; }

TEST_F(Loop, OnePassServesIpcBeforeTheEvent)
{
    nlk_handle events{};
    ASSERT_EQ(nlk_start_msg(2, 0), 0);
    ASSERT_EQ(__nlk_msg_init(&events, EVENT_GROUPS, 0, 0), 0);
    ASSERT_EQ(kw_ipcserver_init2(IPC_PATH, ipc_tick_answer), 0);

    // Queue an event and a whole request (a tick, three empty arguments, as
    // the wire document lays it out) before the pass looks at either.
    uint8_t message[12] = {};
    const uint32_t group = 5;
    std::memcpy(message + 8, &group, 4);
    ASSERT_EQ(tavrin_host::event_post(message, sizeof message), 1);
    int client = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, IPC_PATH);
    // A listening Unix socket queues the connection, so connect and send finish here before the
    // pass accepts.
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    // Four leading words, with type 9 and argument count 3, then four words for each argument: 64
    // bytes.
    const uint32_t head[16] = {0x3151564f, 9, 3, 0, 4, 4, 0, 0, 4, 4, 0, 0, 4, 4, 0, 0};
    ASSERT_EQ(send(client, head, sizeof head, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof head));

    // The counters may already include earlier calls, so only the increase is checked.
    const uint32_t accepted = tavrin_host::counted_calls("ipc_server_accept2");
    const uint32_t received = tavrin_host::counted_calls("nlk_msg_recv");
    static uint8_t buffer[EVENT_BUFFER_SIZE];
    daemon_pass(&events, buffer);
    EXPECT_EQ(tavrin_host::counted_calls("ipc_server_accept2"), accepted + 1);
    EXPECT_EQ(tavrin_host::counted_calls("nlk_msg_recv"), received + 1);
    EXPECT_LT(tavrin_host::counted_last("ipc_server_accept2"), tavrin_host::counted_last("nlk_msg_recv"));
    EXPECT_EQ(events_seen.size(), 3u);

    uint32_t reply[4] = {};
    EXPECT_EQ(recv(client, reply, sizeof reply, MSG_WAITALL), static_cast<ssize_t>(sizeof reply));
    EXPECT_EQ(reply[1], 0u); // the handler's answer to a tick
    close(client);
    nlk_msg_close(&events);
}

// The platform's timer pass makes no system call of its own, yet still
// marks each pass and names the process that runs it, also a child forked
// after the parent ran passes.
TEST_F(Loop, TheTimerPassMarksEachPassAndNamesItsProcessAlsoAfterAFork)
{
    const uint32_t mark = tavrin_host::loop_mark();
    process_timer();
    EXPECT_GT(tavrin_host::loop_mark(), mark); // the pass was counted
    EXPECT_EQ(tavrin_host::loop_pid(), getpid());

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit status, as a failed expectation there would not reach the
    // parent; _exit keeps it from running on into the remaining tests.
    if (child == 0) {
        process_timer();
        _exit(tavrin_host::loop_pid() == getpid() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The parent reads the pid its child stored, so the loop state is shared across the fork; the
    // next pass here takes it back.
    EXPECT_EQ(tavrin_host::loop_pid(), child);
    process_timer();
    EXPECT_EQ(tavrin_host::loop_pid(), getpid());
}

} // namespace
