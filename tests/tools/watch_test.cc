// tavrin watch tells when the bus dropped messages for it.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <vector>

#include "live.h"
#include "tavrin_host.h"

namespace {

TEST(ToolWatch, SaysWhenItMissedMessages)
{
    live::Process watch = live::start({live::built("tools/tavrin/tavrin"), "watch", "12"});
    ASSERT_TRUE(watch.wait_output("watching\n", 20000)) << watch.output();
    // A watch that does not read while 30,000 messages come: its queue holds
    // some 20,000 of them.
    ASSERT_EQ(kill(watch.pid, SIGSTOP), 0);
    std::vector<uint8_t> message(40, 0);
    const uint32_t group = 12;
    std::memcpy(message.data() + 8, &group, 4);
    int taken = 0;
    for (int i = 0; i < 30000; ++i)
        taken += tavrin_host::event_post(message.data(), static_cast<uint32_t>(message.size()));
    ASSERT_EQ(kill(watch.pid, SIGCONT), 0);
    EXPECT_LT(taken, 30000);
    EXPECT_TRUE(watch.wait_output("missed messages: the bus dropped " + std::to_string(30000 - taken) +
                                      " in all while this watch fell behind\n",
                                  20000))
        << watch.output().substr(0, 300);
    EXPECT_TRUE(watch.wait_output("event 12 length 40 words", 20000));
    live::stop(watch);
}

} // namespace
