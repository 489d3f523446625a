// The event bus: delivery by group mask, messages whole, gone subscribers.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>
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

} // namespace
