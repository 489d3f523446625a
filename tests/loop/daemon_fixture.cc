/*
 * Resets the simulated router and starts a daemon for each test, requires it to answer request 9
 * with 0 before the test body runs, and stops it afterwards.
 */
#include "daemon_fixture.h"

#include "tavrin_host.h"

void RunningDaemon::SetUp()
{
    tavrin_host::router_reset();
    daemon = live::start_daemon();
    ASSERT_TRUE(live::running(daemon)) << daemon.output();
    ASSERT_EQ(request(9), 0) << daemon.output();
}

void RunningDaemon::TearDown()
{
    live::stop(daemon);
}

int RunningDaemon::request(uint32_t command) { return live::daemon_request(command); }

int RunningDaemon::connect_raw() { return live::connect_daemon(); }

int RunningDaemon::post(uint32_t group, uint32_t code) { return live::post_event(group, code); }
