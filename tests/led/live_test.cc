// The LED schedule in the running daemon: a record written over IPC darkens
// the simulated router's LEDs at once, survives a restart through the
// parameter file, and is released when the daemon stops.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>

#include "orvane/led_ctrl_cfg.h"
#include "live.h"
#include "router_view.h"
#include "tavrin_host.h"
#include "tavrin_host_leds.h"
#include "tavrin_ipc.h"

namespace {

const char *const kConfig = "/app/app_config/orvane/config";

class LiveLeds : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavrin_host::router_reset();
        unlink(kConfig);
        struct tm friday_night {};
        friday_night.tm_year = 2026 - 1900;
        friday_night.tm_mon = 11;
        friday_night.tm_mday = 18;
        friday_night.tm_hour = 23;
        friday_night.tm_min = 30;
        tavrin_host::clock_set_local(friday_night);
        // Well past the first 30 s of uptime, so the first tick evaluates.
        tavrin_host::clock_advance_uptime(60);
    }

    void TearDown() override { live::stop(daemon); }

    void start()
    {
        daemon = live::start_daemon();
        ASSERT_TRUE(live::wait_path(live::DAEMON_SOCKET, 20000)) << daemon.output();
    }

    void stop_by_event()
    {
        ASSERT_EQ(live::post_event(8, 3), 1);
        ASSERT_EQ(live::wait_exit(daemon, 20000), 0) << daemon.output();
    }

    live::Process daemon;
};

TEST_F(LiveLeds, AScheduleWrittenOverIpcDarkensSurvivesARestartAndIsReleasedAtStop)
{
    start();
    led_ctrl_cfg record{};
    ASSERT_EQ(live::daemon_request(LED_CMD_GET, &record), 0);
    EXPECT_EQ(record.action, 2);
    EXPECT_TRUE(all_lit());

    // As a client writes it: the record it read, with one window Friday
    // 23:00 to 07:00; the enabled entry turns the schedule on.
    record.timers[0].window.flags = 1;
    record.timers[0].window.week_mask = 1 << 5;
    record.timers[0].window.start_hour = 23;
    record.timers[0].window.end_hour = 7;
    ASSERT_EQ(live::daemon_request(LED_CMD_SET, &record), 0);
    EXPECT_TRUE(all_dark()) << "dark once the reply is in";
    EXPECT_TRUE(daemon.wait_output(" close all led, nowtime:23:3", 10000)) << daemon.output();

    stop_by_event(); // stops the modules, then saves
    EXPECT_TRUE(all_lit());
    ASSERT_EQ(access(kConfig, F_OK), 0);

    // A new daemon finds the schedule in the file and darkens at its first
    // evaluation, without being told anything.
    start();
    for (int i = 0; i < 500 && !all_dark(); ++i)
        live::sleep_ms(20);
    EXPECT_TRUE(all_dark());
    EXPECT_TRUE(daemon.wait_output(" close all led, nowtime:23:3", 10000)) << daemon.output();
    led_ctrl_cfg back{};
    ASSERT_EQ(live::daemon_request(LED_CMD_GET, &back), 0);
    EXPECT_EQ(back.enable, 1);
    EXPECT_EQ(back.leds_off, 1);
    EXPECT_EQ(back.timers[0].slot, 0);
    EXPECT_EQ(back.timers[0].window.week_mask, 1 << 5);
    EXPECT_EQ(back.timers[0].window.start_hour, 23);
    EXPECT_EQ(back.timers[0].window.end_hour, 7);

    // The stop request over IPC releases them while the daemon runs on.
    ASSERT_EQ(live::daemon_request(8), 0);
    EXPECT_TRUE(all_lit());
    stop_by_event();
}

TEST_F(LiveLeds, TheWiredSettingReadsAndWritesOverIpc)
{
    start();
    ipc_arg off{IPC_KIND_INT, 4, 0}, b{IPC_KIND_INT, 4, 0}, c{IPC_KIND_INT, 4, 0};
    ASSERT_EQ(qv_ipc(live::DAEMON_SOCKET, LED_CMD_WIRED_SET, 3, &off, &b, &c), 0);
    for (int n : {0, 1, 2, 3, 4})
        EXPECT_TRUE(tavrin_host::led_dark(n)) << n;
    EXPECT_FALSE(tavrin_host::led_dark(5));

    int32_t lit = -1;
    ASSERT_EQ(live::daemon_request(LED_CMD_WIRED_GET, &lit), 0);
    EXPECT_EQ(lit, 0);
    stop_by_event();

    // The setting came back from the file: the first evaluation tells the
    // platform again.
    tavrin_host::router_reset();
    tavrin_host::clock_advance_uptime(60);
    start();
    for (int i = 0; i < 500 && !tavrin_host::led_dark(4); ++i)
        live::sleep_ms(20);
    EXPECT_TRUE(tavrin_host::led_dark(4));
    lit = -1;
    ASSERT_EQ(live::daemon_request(LED_CMD_WIRED_GET, &lit), 0);
    EXPECT_EQ(lit, 0);
}

} // namespace
