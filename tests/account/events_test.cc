// Wi-Fi change notifications through the simulated event bus.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "assist.h"
#include "tavrin_event.h"
#include "tavrin_fake.h"
#include "tavrin_host.h"

namespace {

// A message of `group` with the event code at byte 16 and the payload word
// at 40.
int post(uint32_t group, uint32_t code, uint32_t payload)
{
    // The kind word is left at zero. The messages are still accepted below, so receiving depends
    // on the group and the code and not on the kind.
    uint8_t message[WIFI_EVENT_SIZE] = {};
    std::memcpy(message + NLK_GROUP_OFFSET, &group, 4);
    std::memcpy(message + WIFI_EVENT_CODE_OFFSET, &code, 4);
    std::memcpy(message + WIFI_EVENT_PAYLOAD_OFFSET, &payload, 4);
    // The result is the number of sockets reached: 1 while the fixture's socket is subscribed to
    // the group, 0 for a group without a subscriber.
    return tavrin_host::event_post(message, sizeof message);
}

class Events : public testing::Test {
protected:
    void SetUp() override
    {
        tavrin_fake::reset();
        tavrin_fake::record(false);
        fd = create_nlk_grp_socket();
        ASSERT_GT(fd, 0);
    }
    void TearDown() override { del_nlk_grp_socket(fd); }
    // Starting at -1 matters when SetUp fails early: TearDown still runs, and deleting -1 closes
    // nothing.
    int fd = -1;
};

// Code 7 stands for band 1 and code 2 for band 0; codes 5 and 0 give result 0 and leave the record
// untouched. The payload is read as signed, so 0xFFFFFFFE becomes -2.
TEST_F(Events, TableOfMessages)
{
    const struct {
        uint32_t group, code, payload;
        int result;
        wifi_change_info info; // {-9, -9}: untouched
    } cases[] = {
        {6, 7, 3, 1, {1, 3}},
        {6, 2, 0xFFFFFFFEu, 1, {0, -2}},
        {6, 5, 3, 0, {-9, -9}},
        {6, 0, 3, 0, {-9, -9}},
    };
    // Every round receives the message it has just posted, so at most one is queued and a result
    // cannot belong to an earlier row.
    for (const auto &c : cases) {
        SCOPED_TRACE("group " + std::to_string(c.group) + " code " + std::to_string(c.code));
        ASSERT_EQ(post(c.group, c.code, c.payload), 1);
        wifi_change_info info{-9, -9};
        EXPECT_EQ(wifi_change_msg_recv(fd, &info), c.result);
        EXPECT_EQ(info.band, c.info.band);
        EXPECT_EQ(info.value, c.info.value);
    }
    // Another group never reaches a socket of group 6; a message that does
    // is read as the scripted receive gives it.
    EXPECT_EQ(post(5, 2, 1), 0);
    tavrin_fake::record(true);
    // Code 2 would be accepted in group 6, so the 0 expected here can only come from the check of
    // the group word.
    tavrin_fake::script("nlk_msg_recv", [](tavrin_fake::fake_call &call) {
        const uint32_t group = 5, code = 2;
        std::memcpy(static_cast<uint8_t *>(call.ptrs[1]) + NLK_GROUP_OFFSET, &group, 4);
        std::memcpy(static_cast<uint8_t *>(call.ptrs[1]) + WIFI_EVENT_CODE_OFFSET, &code, 4);
        return 48;
    });
    wifi_change_info info{-9, -9};
    EXPECT_EQ(wifi_change_msg_recv(fd, &info), 0);
    EXPECT_EQ(info.band, -9);
}

TEST_F(Events, ANullOutStillConsumesTheMessage)
{
    // The two messages differ in code and payload. Reading band 1 and 22 afterwards proves that
    // the call without a record took the first message off the queue.
    ASSERT_EQ(post(6, 2, 11), 1);
    ASSERT_EQ(post(6, 7, 22), 1);
    EXPECT_EQ(wifi_change_msg_recv(fd, nullptr), 1);
    wifi_change_info info{};
    EXPECT_EQ(wifi_change_msg_recv(fd, &info), 1);
    EXPECT_EQ(info.band, 1);
    EXPECT_EQ(info.value, 22);
}

TEST_F(Events, TheReceiveGetsOnlyTheDescriptorAndTheWholeBuffer)
{
    tavrin_fake::record(true);
    nlk_handle seen{};
    uint32_t size = 0;
    tavrin_fake::script("nlk_msg_recv", [&](tavrin_fake::fake_call &call) {
        // The handle is copied during the call, because the pointer need not be valid once the
        // receive has returned.
        std::memcpy(&seen, call.ptrs[0], sizeof seen);
        size = static_cast<uint32_t>(call.ints[0]);
        return -1;
    });
    EXPECT_EQ(wifi_change_msg_recv(fd, nullptr), -1) << "a receive error";
    nlk_handle expected{};
    expected.fd = fd;
    // All bytes of the handle are compared, so every field other than the descriptor has to be
    // zero.
    EXPECT_EQ(std::memcmp(&seen, &expected, sizeof seen), 0);
    EXPECT_EQ(size, 1024u);

    tavrin_fake::clear_calls();
    // Negative descriptors are refused before the platform is called, hence the empty call list.
    EXPECT_EQ(wifi_change_msg_recv(-1, nullptr), -1);
    EXPECT_EQ(wifi_change_msg_recv(-7, nullptr), -1);
    EXPECT_TRUE(tavrin_fake::calls().empty());
}

TEST(EventSocket, SubscribesToGroupSixCloseOnExec)
{
    tavrin_fake::reset();
    const int fd = create_nlk_grp_socket();
    ASSERT_GT(fd, 0);
    const auto inits = tavrin_fake::calls_named("__nlk_msg_init");
    ASSERT_EQ(inits.size(), 1u);
    // 32 is 1 << 5, the bit of group 6: group n uses bit n - 1.
    EXPECT_EQ(inits[0].ints, (std::vector<long long>{32, 0, 0}));
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
    EXPECT_EQ(del_nlk_grp_socket(fd), 0);
    EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "closed";

    tavrin_fake::fail("__nlk_msg_init", -1);
    EXPECT_EQ(create_nlk_grp_socket(), -1);
}

TEST(EventSocket, NeverDescriptorZeroEvenWithStandardInputClosed)
{
    tavrin_fake::reset();
    tavrin_fake::record(false);
    // The copy is placed at 10 or above, so it does not take the low number that the test is about
    // to free.
    const int saved = fcntl(0, F_DUPFD_CLOEXEC, 10);
    ASSERT_GE(saved, 0);
    close(0);
    // With 0 closed, it is the lowest free descriptor, the one a new socket would normally get.
    const int fd = create_nlk_grp_socket();
    const bool zero_free = fcntl(0, F_GETFD) == -1; // the socket did not stay on 0
    // Standard input is put back before any ASSERT, since a failing one returns at once and would
    // leave the process without it.
    dup2(saved, 0);
    close(saved);
    ASSERT_GT(fd, 0);
    EXPECT_TRUE(zero_free);
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
    // Whatever number the socket ended up with, it must still be subscribed and able to receive.
    ASSERT_EQ(post(6, 7, 5), 1);
    wifi_change_info info{};
    EXPECT_EQ(wifi_change_msg_recv(fd, &info), 1);
    EXPECT_EQ(info.value, 5);
    del_nlk_grp_socket(fd);
}

TEST(EventSocket, DeletingMinusOneOrZeroClosesNothing)
{
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const int saved = fcntl(0, F_DUPFD_CLOEXEC, 10);
    // A pipe end is put on 0 so that something is open there even if the test was started without
    // standard input. In that case saved is -1, and the end of the test closes 0 again instead of
    // restoring it.
    ASSERT_EQ(dup2(pipe_fds[0], 0), 0);
    EXPECT_EQ(del_nlk_grp_socket(-1), 0);
    EXPECT_EQ(del_nlk_grp_socket(0), 0);
    EXPECT_NE(fcntl(0, F_GETFD), -1) << "descriptor 0 still open";
    if (saved >= 0) {
        dup2(saved, 0);
        close(saved);
    } else {
        close(0);
    }
    close(pipe_fds[0]);
    close(pipe_fds[1]);
}

} // namespace
