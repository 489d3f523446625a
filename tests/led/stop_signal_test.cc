// An init system stops the daemon with SIGTERM, a terminal with SIGINT:
// either takes the same way out as the platform's shutdown event, so the
// LEDs come back on, the file is written and the status is 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>

#include "live.h"
#include "orvane/led_ctrl_cfg.h"
#include "orvane/orvane_ipc.h"
#include "router_view.h"
#include "tavrin_host.h"

namespace {

class StopSignal : public ::testing::TestWithParam<int> {};

TEST_P(StopSignal, ReleasesTheLedsSavesAndExitsZero)
{
    tavrin_host::router_reset();
    unlink(ORVANE_CONFIG_PATH);
    struct tm friday_night {};
    friday_night.tm_year = 2026 - 1900;
    friday_night.tm_mon = 11;
    friday_night.tm_mday = 18;
    friday_night.tm_hour = 23;
    friday_night.tm_min = 30;
    tavrin_host::clock_set_local(friday_night);
    tavrin_host::clock_advance_uptime(60);

    live::Process daemon = live::start_daemon();
    ASSERT_TRUE(live::wait_path(live::DAEMON_SOCKET, 20000)) << daemon.output();
    led_ctrl_cfg record{};
    ASSERT_EQ(live::daemon_request(LED_CMD_GET, &record), 0);
    record.timers[0].window.flags = 1;
    record.timers[0].window.week_mask = 1 << 5;
    record.timers[0].window.start_hour = 23;
    record.timers[0].window.end_hour = 7;
    ASSERT_EQ(live::daemon_request(LED_CMD_SET, &record), 0);
    ASSERT_TRUE(all_dark());
    // The set saved at once; without that file, the one found afterwards is
    // the stop's.
    ASSERT_EQ(unlink(ORVANE_CONFIG_PATH), 0);

    ASSERT_EQ(kill(daemon.pid, GetParam()), 0);
    EXPECT_EQ(live::wait_exit(daemon, 20000), 0) << daemon.output();
    EXPECT_TRUE(all_lit());
    EXPECT_EQ(access(ORVANE_CONFIG_PATH, F_OK), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int> &param) {
                             return std::string(param.param == SIGTERM ? "Term" : "Int");
                         });

} // namespace
