// The event bus: delivery by group mask, messages whole, nothing lost by a
// reader, drops reported, gone subscribers cleaned up.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tavrin_event.h"
#include "tavrin_fake.h"
#include "tavrin_host.h"

namespace {

bool readable(const nlk_handle &h)
{
    pollfd p{h.fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1;
}

std::vector<uint8_t> message_for(uint32_t group, size_t length)
{
    std::vector<uint8_t> m(length, 0);
    std::memcpy(m.data() + 8, &group, 4);
    for (size_t i = 12; i < length; ++i)
        m[i] = static_cast<uint8_t>(i);
    return m;
}

TEST(EventBus, DeliversByGroupMaskWholeAndOnlyToSubscribers)
{
    tavrin_fake::reset();
    tavrin_fake::record(false);
    ASSERT_EQ(nlk_start_msg(2, 0), 0);
    nlk_handle daemon{}, wifi_only{};
    ASSERT_EQ(__nlk_msg_init(&daemon, NLK_GROUP_BIT(5) | NLK_GROUP_BIT(6) | NLK_GROUP_BIT(8), 0, 0), 0);
    EXPECT_EQ(daemon.group_mask, 176u);
    ASSERT_EQ(__nlk_msg_init(&wifi_only, NLK_GROUP_BIT(6), 0, 0), 0);
    EXPECT_NE(daemon.fd, wifi_only.fd);

    struct Case {
        uint32_t group;
        int reached;
        bool to_daemon, to_wifi;
    } cases[] = {{6, 2, true, true}, {5, 1, true, false}, {7, 0, false, false}, {0, 0, false, false}, {99, 0, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.group);
        std::vector<uint8_t> m = message_for(c.group, NLK_MSG_MAX);
        EXPECT_EQ(tavrin_host::event_post(m.data(), static_cast<uint32_t>(m.size())), c.reached);
        EXPECT_EQ(readable(daemon), c.to_daemon);
        EXPECT_EQ(readable(wifi_only), c.to_wifi);
        std::vector<uint8_t> got(NLK_MSG_MAX + 16, 0xee);
        if (c.to_daemon) {
            EXPECT_EQ(nlk_msg_recv(&daemon, got.data(), static_cast<uint32_t>(got.size())), static_cast<int>(NLK_MSG_MAX));
            EXPECT_EQ(std::memcmp(got.data(), m.data(), m.size()), 0);
        }
        if (c.to_wifi) {
            EXPECT_GT(nlk_msg_recv(&wifi_only, got.data(), static_cast<uint32_t>(got.size())), 0);
        }
    }

    // A subscriber that went away is skipped and its socket file removed.
    ASSERT_EQ(nlk_msg_close(&wifi_only), 0);
    std::vector<uint8_t> m = message_for(6, 12);
    EXPECT_EQ(tavrin_host::event_post(m.data(), 12), 1);
    nlk_msg_close(&daemon);
}

TEST(EventBus, RefusesMalformedMessagesAndHandles)
{
    uint8_t tiny[8] = {};
    EXPECT_EQ(tavrin_host::event_post(tiny, sizeof tiny), -1);
    EXPECT_EQ(tavrin_host::event_post(nullptr, 12), -1);
    std::vector<uint8_t> big = message_for(5, NLK_MSG_MAX + 1);
    EXPECT_EQ(tavrin_host::event_post(big.data(), static_cast<uint32_t>(big.size())), -1);
    nlk_handle h{};
    EXPECT_EQ(__nlk_msg_init(&h, 0, 0, 0), -1);
    EXPECT_EQ(__nlk_msg_init(nullptr, 1, 0, 0), -1);
}

// A small message of `group` carrying `number` at byte 12.
std::vector<uint8_t> numbered(uint32_t group, uint32_t number)
{
    std::vector<uint8_t> m(40, 0);
    std::memcpy(m.data() + 8, &group, 4);
    std::memcpy(m.data() + 12, &number, 4);
    return m;
}

uint32_t number_of(const uint8_t *m)
{
    uint32_t n = 0;
    std::memcpy(&n, m + 12, 4);
    return n;
}

TEST(EventBus, AReaderGetsEveryMessageOfALargeLoadInOrder)
{
    tavrin_fake::reset();
    tavrin_fake::record(false);
    constexpr uint32_t COUNT = 20000;
    nlk_handle reader{};
    ASSERT_EQ(__nlk_msg_init(&reader, NLK_GROUP_BIT(29), 0, 0), 0);
    std::atomic<uint32_t> got{0};
    std::atomic<bool> in_order{true};
    std::thread thread([&] {
        uint8_t m[64];
        while (got < COUNT) {
            const int n = nlk_msg_recv(&reader, m, sizeof m);
            if (n != 40 || number_of(m) != got)
                in_order = false;
            ++got;
        }
    });
    int reached = 0;
    for (uint32_t i = 0; i < COUNT; ++i) {
        const std::vector<uint8_t> m = numbered(29, i);
        reached += tavrin_host::event_post(m.data(), static_cast<uint32_t>(m.size()));
    }
    thread.join();
    EXPECT_EQ(reached, static_cast<int>(COUNT));
    EXPECT_EQ(got.load(), COUNT);
    EXPECT_TRUE(in_order.load());
    EXPECT_EQ(tavrin_host::event_missed(reader.fd), 0u);
    pollfd p{reader.fd, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 0) << "nothing is left to wake the reader";
    nlk_msg_close(&reader);
}

TEST(EventBus, ADropIsReportedToItsReaderOnceAndCounted)
{
    tavrin_fake::reset();
    tavrin_fake::record(false);
    nlk_handle idle{}, other{};
    ASSERT_EQ(__nlk_msg_init(&idle, NLK_GROUP_BIT(12), 0, 0), 0);
    ASSERT_EQ(__nlk_msg_init(&other, NLK_GROUP_BIT(13), 0, 0), 0);
    const uint32_t dropped_before = tavrin_host::event_dropped_all();
    // A reader that does not read: its queue fills, and the rest is dropped.
    uint32_t stored = 0, refused = 0;
    for (uint32_t i = 0; i < 30000; ++i) {
        const std::vector<uint8_t> m = numbered(12, i);
        (tavrin_host::event_post(m.data(), static_cast<uint32_t>(m.size())) == 1 ? stored : refused) += 1;
    }
    ASSERT_GT(refused, 0u);
    EXPECT_EQ(tavrin_host::event_missed(idle.fd), refused);
    EXPECT_EQ(tavrin_host::event_dropped_all() - dropped_before, refused);
    EXPECT_EQ(tavrin_host::event_missed(other.fd), 0u) << "another subscriber is not touched";

    uint8_t m[64];
    EXPECT_EQ(nlk_msg_recv(&idle, m, sizeof m), NLK_MSG_LOST) << "the reader learns of the drop first";
    uint32_t read = 0;
    bool in_order = true;
    pollfd p{idle.fd, POLLIN, 0};
    while (poll(&p, 1, 0) == 1) {
        const int n = nlk_msg_recv(&idle, m, sizeof m);
        ASSERT_EQ(n, 40) << "reported once only";
        in_order = in_order && number_of(m) == read;
        ++read;
    }
    EXPECT_EQ(read, stored) << "what fit is read whole, in order";
    EXPECT_TRUE(in_order);
    // Room again: the next message arrives as usual.
    const std::vector<uint8_t> next = numbered(12, 99);
    EXPECT_EQ(tavrin_host::event_post(next.data(), static_cast<uint32_t>(next.size())), 1);
    EXPECT_EQ(nlk_msg_recv(&idle, m, sizeof m), 40);
    EXPECT_EQ(number_of(m), 99u);
    nlk_msg_close(&idle);
    nlk_msg_close(&other);
}

// The bus directory's subscriber entries.
std::vector<std::string> bus_entries()
{
    std::vector<std::string> names;
    if (DIR *dir = opendir("/tmp/.tavrin/nlk")) {
        while (dirent *e = readdir(dir))
            if (std::strncmp(e->d_name, "sub.", 4) == 0 || std::strncmp(e->d_name, "ring.", 5) == 0)
                names.emplace_back(e->d_name);
        closedir(dir);
    }
    return names;
}

// `count` processes subscribe to `group`, then all exit without closing
// their subscriptions.
void subscribers_that_leave_unclosed(uint32_t group, int count)
{
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(go[1]);
            nlk_handle h{};
            const char ok = __nlk_msg_init(&h, NLK_GROUP_BIT(group), 0, 0) == 0 ? 1 : 0;
            ssize_t ignored = write(ready[1], &ok, 1);
            char byte;
            ignored = read(go[0], &byte, 1); // until the parent closes its end
            (void)ignored;
            _exit(0);
        }
        close(ready[1]);
        char ok = 0;
        EXPECT_EQ(read(ready[0], &ok, 1), 1);
        EXPECT_EQ(ok, 1);
        close(ready[0]);
        children.push_back(child);
    }
    close(go[1]);
    for (pid_t child : children)
        EXPECT_EQ(waitpid(child, nullptr, 0), child);
    close(go[0]);
}

TEST(EventBus, SubscribersGoneWithoutClosingAreRemoved)
{
    tavrin_fake::reset();
    tavrin_fake::record(false);
    nlk_handle live{};
    ASSERT_EQ(__nlk_msg_init(&live, NLK_GROUP_BIT(7), 0, 0), 0);
    const size_t before = bus_entries().size();

    subscribers_that_leave_unclosed(7, 100);
    ASSERT_EQ(bus_entries().size(), before + 200);
    EXPECT_EQ(tavrin_host::event_post(numbered(7, 1).data(), 40), 1) << "only the live one takes it";
    EXPECT_EQ(bus_entries().size(), before) << "the post found the gone ones and removed them";

    subscribers_that_leave_unclosed(9, 100); // a group nobody posts
    ASSERT_EQ(bus_entries().size(), before + 200);
    nlk_handle fresh{};
    ASSERT_EQ(__nlk_msg_init(&fresh, NLK_GROUP_BIT(9), 0, 0), 0);
    EXPECT_EQ(bus_entries().size(), before + 2) << "the next subscriber's opening removed them";
    EXPECT_EQ(tavrin_host::event_post(numbered(9, 2).data(), 40), 1);
    nlk_msg_close(&fresh);
    nlk_msg_close(&live);
}

TEST(EventBus, ManySubscriptionsOfOneProcessEachKeepTheirGroup)
{
    tavrin_fake::reset();
    tavrin_fake::record(false);
    // Groups 20 and 21 in turn; then every third one closes, from the middle.
    constexpr int COUNT = 40;
    nlk_handle h[COUNT] = {};
    for (int i = 0; i < COUNT; ++i)
        ASSERT_EQ(__nlk_msg_init(&h[i], NLK_GROUP_BIT(20 + i % 2), 0, 0), 0) << i;
    EXPECT_EQ(tavrin_host::event_post(numbered(20, 1).data(), 40), COUNT / 2);
    for (int i = 1; i < COUNT; i += 3)
        ASSERT_EQ(nlk_msg_close(&h[i]), 0);
    EXPECT_EQ(tavrin_host::event_post(numbered(21, 2).data(), 40), 13) << "the odd ones left open";
    for (int i = 0; i < COUNT; ++i) {
        if (h[i].fd < 0)
            continue;
        SCOPED_TRACE(i);
        uint8_t m[64];
        ASSERT_EQ(nlk_msg_recv(&h[i], m, sizeof m), 40);
        EXPECT_EQ(number_of(m), i % 2 ? 2u : 1u);
        EXPECT_FALSE(readable(h[i])) << "one message each";
        nlk_msg_close(&h[i]);
    }
}

TEST(EventBus, ASubscriptionKeptByItsDescriptorAloneWorksAndIsReleased)
{
    tavrin_fake::reset();
    tavrin_fake::record(false);
    const size_t before = bus_entries().size();
    nlk_handle h{};
    ASSERT_EQ(__nlk_msg_init(&h, NLK_GROUP_BIT(6), 0, 0), 0);
    // A caller that keeps only the descriptor, moved to another number.
    const int moved = fcntl(h.fd, F_DUPFD_CLOEXEC, 50);
    ASSERT_GE(moved, 50);
    close(h.fd);
    nlk_handle only_fd{};
    only_fd.fd = moved;
    EXPECT_EQ(tavrin_host::event_post(numbered(6, 5).data(), 40), 1);
    uint8_t m[64];
    EXPECT_EQ(nlk_msg_recv(&only_fd, m, sizeof m), 40);
    EXPECT_EQ(number_of(m), 5u);
    close(moved); // closed without nlk_msg_close
    nlk_handle next{};
    ASSERT_EQ(__nlk_msg_init(&next, NLK_GROUP_BIT(6), 0, 0), 0);
    EXPECT_EQ(bus_entries().size(), before + 2) << "the closed one's files are gone";
    nlk_msg_close(&next);
}

} // namespace
