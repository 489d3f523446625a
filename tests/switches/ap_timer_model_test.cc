// The simulated AP timer service: its commands, its stored table, its
// failure and SSID controls; in-process and as the ap-timer-sim program.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "services/ipc_args.h"
#include "sim/ap_timer_model.h"
#include "assist.h"
#include "live.h"
#include "switch_items.h"
#include "tavrin_fake.h"

namespace {

using switches_test::item;
using switches_test::texts_of;
using tavrin_sim::ap_timer_model;

// Checks a timer table service at two levels: as an object in this process, with commands handed
// straight to handle(), and as a separate program reached over its socket by the client functions.
// The in-process tests share one store file, which their fixture resets before each test, and they
// build a second model on that file to act out a restart. The program tests empty the default
// store first and then start a fresh process.
ap_timer_entry entry(uint8_t start_hour)
{
    ap_timer_entry e{};
    e.enable = 1;
    e.days[0] = 1; // Monday
    e.days[6] = 1; // Sunday
    e.start_hour = start_hour;
    // One-hour windows make the read-back easy to predict: start hour 9 ends at 10, the 2 + 4 * i
    // expected for i = 2.
    e.end_hour = static_cast<uint8_t>(start_hour + 1);
    return e;
}

// Skips the socket but keeps its form of three arguments, so a test names only those its command
// uses and the rest go as integer 0.
int call(ap_timer_model &model, uint32_t command, ipc_arg a1, ipc_arg a2 = ipc_int_arg(0), ipc_arg a3 = ipc_int_arg(0))
{
    ipc_arg args[3] = {a1, a2, a3};
    return model.handle(command, args);
}

int add(ap_timer_model &model, uint8_t start_hour)
{
    ap_timer_entry e = entry(start_hour);
    return call(model, AP_TIMER_CMD_ADD, ipc_buffer_arg(&e, sizeof e));
}

// The table is prefilled with 0x77, so a byte the model leaves unwritten shows up instead of
// passing for a zero. When *result is not 0 the returned table means nothing.
ap_timer_table read(ap_timer_model &model, int *result)
{
    ap_timer_table t;
    std::memset(&t, 0x77, sizeof t);
    *result = call(model, AP_TIMER_CMD_READ, ipc_int_arg(0), ipc_buffer_arg(&t, sizeof t));
    return t;
}

const char *const kStore = "/tmp/switches/ap_timer_model/table";

class ApTimerService : public testing::Test {
protected:
    // The store is a file that outlives a test, so windows left by an earlier one would otherwise
    // be loaded here.
    void SetUp() override { ap_timer_model(kStore).reset(); }
};

TEST_F(ApTimerService, AddThenReadGivesTheWindowsInOrder)
{
    ap_timer_model model(kStore);
    // Start hours 1, 5 and 9 are 1 + 4 * i for i = 0 to 2, so a record in the wrong place is
    // noticed.
    for (uint8_t h : {1, 5, 9})
        ASSERT_EQ(add(model, h), 0);
    int result = 1;
    const ap_timer_table t = read(model, &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(t.head.window_count, 3);
    for (int i = 0; i < 3; ++i) {
        const ap_timer_record &r = t.records[i];
        EXPECT_EQ(r.index, i);
        EXPECT_EQ(r.window.flags, 1);
        // The day order changes on the way in: days[0], Monday, becomes bit 1 and days[6], Sunday,
        // becomes bit 0, giving 0x02 | 0x01 = 0x03.
        EXPECT_EQ(r.window.week_mask, 0x03) << "Monday is bit 1, Sunday bit 0";
        EXPECT_EQ(r.window.start_hour, 1 + 4 * i);
        EXPECT_EQ(r.window.end_hour, 2 + 4 * i);
    }
    for (int i = 3; i < AP_TIMER_WINDOWS; ++i) {
        // An unused record is marked by index -1, since 0 is the index of the first window.
        EXPECT_EQ(t.records[i].index, -1);
        EXPECT_EQ(t.records[i].window.flags, 0);
    }
    for (uint8_t b : t.head.ssid_held[0])
        EXPECT_EQ(b, 0);
}

TEST_F(ApTimerService, ClearEmptiesAndAFullTableRefusesMore)
{
    ap_timer_model model(kStore);
    for (uint8_t h = 0; h < AP_TIMER_WINDOWS; ++h)
        ASSERT_EQ(add(model, h), 0);
    EXPECT_EQ(add(model, 20), -2);
    // The hold is set by hand so that the clear has something to drop besides the windows.
    ASSERT_TRUE(model.hold(1, 4, 1));
    ASSERT_EQ(call(model, AP_TIMER_CMD_CLEAR, ipc_int_arg(0)), 0);
    EXPECT_EQ(model.table().head.window_count, 0);
    EXPECT_EQ(model.table().head.ssid_held[1][4], 0) << "no window holds an SSID off";
    EXPECT_EQ(model.table().records[0].index, -1);
}

TEST_F(ApTimerService, MalformedRequestsAreRefused)
{
    ap_timer_model model(kStore);
    ap_timer_entry e = entry(1);
    ap_timer_table t{};
    EXPECT_EQ(call(model, AP_TIMER_CMD_ADD, ipc_int_arg(0)), -1);
    EXPECT_EQ(call(model, AP_TIMER_CMD_ADD, ipc_buffer_arg(&e, 79)), -1);
    EXPECT_EQ(call(model, AP_TIMER_CMD_READ, ipc_buffer_arg(&t, sizeof t)), -1) << "the table travels in argument 2";
    // The table is 776 bytes, so this buffer is a single byte short.
    EXPECT_EQ(call(model, AP_TIMER_CMD_READ, ipc_int_arg(0), ipc_buffer_arg(&t, 775)), -1);
    EXPECT_EQ(call(model, 99, ipc_int_arg(0)), -1);
    EXPECT_EQ(model.table().head.window_count, 0);
}

TEST_F(ApTimerService, HeldBytesSitWhereTheSsidReadLooksForThem)
{
    ap_timer_model model(kStore);
    ASSERT_EQ(call(model, ap_timer_model::CTL_HOLD, ipc_int_arg(0), ipc_int_arg(2), ipc_int_arg(1)), 0);
    ASSERT_EQ(call(model, ap_timer_model::CTL_HOLD, ipc_int_arg(1), ipc_int_arg(4), ipc_int_arg(1)), 0);
    // Bands run from 0 to 1 and SSIDs from 0 to 4; the next two calls each step one past an end.
    EXPECT_EQ(call(model, ap_timer_model::CTL_HOLD, ipc_int_arg(2), ipc_int_arg(0), ipc_int_arg(1)), -1);
    EXPECT_EQ(call(model, ap_timer_model::CTL_HOLD, ipc_int_arg(0), ipc_int_arg(5), ipc_int_arg(1)), -1);
    int result = 1;
    const ap_timer_table t = read(model, &result);
    ASSERT_EQ(result, 0);
    const auto *bytes = reinterpret_cast<const uint8_t *>(&t);
    // Raw offsets are checked instead of fields, because the position itself is the contract. Each
    // band takes 6 bytes from byte 4 on, so band 0 SSID 2 is byte 4 + 2 = 6 and band 1 SSID 4 is
    // byte 4 + 6 + 4 = 14.
    for (int band = 0; band < 2; ++band)
        for (int n = 0; n < 5; ++n)
            EXPECT_EQ(bytes[4 + 6 * band + n], (band == 0 && n == 2) || (band == 1 && n == 4) ? 1 : 0)
                << "band " << band << " SSID " << n;
}

TEST_F(ApTimerService, InjectedFailuresCountDownAndChangeNothing)
{
    ap_timer_model model(kStore);
    // The arguments are the command to fail, the result to give and how many times: two adds
    // return -9 and the third goes through.
    ASSERT_EQ(call(model, ap_timer_model::CTL_FAIL, ipc_int_arg(AP_TIMER_CMD_ADD), ipc_int_arg(-9), ipc_int_arg(2)), 0);
    EXPECT_EQ(add(model, 1), -9);
    EXPECT_EQ(add(model, 1), -9);
    EXPECT_EQ(model.table().head.window_count, 0);
    EXPECT_EQ(add(model, 1), 0);

    // Command 0 fails every command until lifted.
    model.fail(0, -4, 0);
    int result = 0;
    read(model, &result);
    EXPECT_EQ(result, -4);
    EXPECT_EQ(call(model, AP_TIMER_CMD_CLEAR, ipc_int_arg(0)), -4);
    EXPECT_EQ(add(model, 2), -4);
    // A result of 0 lifts the failure. The count of 1 checked below shows that neither the failed
    // clear nor the failed add touched the table.
    model.fail(0, 0);
    read(model, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(model.table().head.window_count, 1);
}

TEST_F(ApTimerService, TableSurvivesARestartAndResetForgetsIt)
{
    {
        // The inner block destroys this model before the next one is built, so what that one shows
        // must come from the file.
        ap_timer_model model(kStore);
        ASSERT_EQ(add(model, 3), 0);
        ASSERT_TRUE(model.hold(0, 1, 1));
    }
    {
        ap_timer_model again(kStore);
        EXPECT_EQ(again.table().head.window_count, 1);
        EXPECT_EQ(again.table().records[0].window.start_hour, 3);
        EXPECT_EQ(again.table().head.ssid_held[0][1], 1);
        ASSERT_EQ(call(again, ap_timer_model::CTL_RESET, ipc_int_arg(0)), 0);
    }
    struct stat st {};
    EXPECT_NE(stat(kStore, &st), 0) << "reset removes the stored file";
    EXPECT_EQ(ap_timer_model(kStore).table().head.window_count, 0);
}

TEST_F(ApTimerService, DamagedStoreStartsEmpty)
{
    {
        ap_timer_model model(kStore);
        ASSERT_EQ(add(model, 3), 0);
    }
    // Each round damages a valid one-window table in one way: cut to 100 bytes, a count of 7 over
    // a single used record, or an index of 4 in record 0, where the index should equal the
    // position.
    for (const std::string damage : {"short", "bad-count", "bad-index"}) {
        ap_timer_table t{};
        {
            std::ifstream in(kStore, std::ios::binary);
            in.read(reinterpret_cast<char *>(&t), sizeof t);
        }
        size_t size = sizeof t;
        if (damage == "short")
            size = 100;
        else if (damage == "bad-count")
            t.head.window_count = 7;
        else
            t.records[0].index = 4;
        {
            // The block closes the stream, so the damaged bytes are written out before a model
            // opens the file.
            std::ofstream out(kStore, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char *>(&t), static_cast<std::streamsize>(size));
        }
        EXPECT_EQ(ap_timer_model(kStore).table().head.window_count, 0) << damage;
        // A damaged store must still accept an add, which also leaves a valid table for the next
        // round to damage.
        ap_timer_model rewrite(kStore);
        ASSERT_EQ(add(rewrite, 3), 0);
    }
}

// ---- The program ---------------------------------------------------------

class ApTimerProgram : public testing::Test {
protected:
    void SetUp() override
    {
        tavrin_fake::reset();
        tavrin_fake::record(false); // calls go over the socket, unobserved
        // Done before start(), so that the program does not load a schedule left by an earlier
        // test.
        ap_timer_model().reset();
        start();
    }
    void TearDown() override { live::stop(service); }

    void start()
    {
        service = live::start({live::built("tools/ap-timer-sim/ap-timer-sim")});
        // Waiting for this text keeps the first request from arriving before the program can take
        // it.
        ASSERT_TRUE(service.wait_output("listening", 20000)) << service.output();
    }

    // Holds the process TearDown stops. start() overwrites it, so an earlier process must have
    // ended and been reaped first.
    live::Process service;
};

TEST_F(ApTimerProgram, ScheduleSurvivesARestartAndTheProgramEndsCleanly)
{
    auto conf = std::make_unique<ass_switch_conf>();
    std::memset(conf.get(), 0, sizeof *conf);
    // Both points carry day 5, and the 23:00 one comes first. The test expects this order back,
    // not clock order.
    const ass_timer_item points[] = {item("5", "23:00", "0"), item("5", "07:30", "1")};
    conf->wifi_timer_num = 2;
    std::memcpy(conf->wifi_timer, points, sizeof points);
    ASSERT_EQ(set_ass_switch_conf_wtimer(conf.get()), 0);

    kill(service.pid, SIGTERM);
    // Status 0 means the program handled SIGTERM and exited by itself; death by the signal would
    // give 128 + 15 = 143.
    EXPECT_EQ(live::wait_exit(service, 10000), 0);
    start();

    // Cleared so that the points compared below can only come from the restarted service, not from
    // the earlier set.
    std::memset(conf.get(), 0, sizeof *conf);
    ASSERT_EQ(get_ass_wifi_timer(conf.get()), 0);
    EXPECT_EQ(texts_of(conf->wifi_timer, conf->wifi_timer_num),
              (std::vector<std::string>{"5 23:00 0", "5 07:30 1"}));
}

TEST_F(ApTimerProgram, FailsOnRequestOverTheSocket)
{
    ipc_arg a1 = ipc_int_arg(AP_TIMER_CMD_READ), a2 = ipc_int_arg(-6), a3 = ipc_int_arg(1);
    ASSERT_EQ(qv_ipc(AP_TIMER_PATH, ap_timer_model::CTL_FAIL, 3, &a1, &a2, &a3), 0);
    auto conf = std::make_unique<ass_switch_conf>();
    // The client turns the service's -6 into its own -1.
    EXPECT_EQ(get_ass_wifi_timer(conf.get()), -1);
    EXPECT_EQ(get_ass_wifi_timer(conf.get()), 0) << "one failure only";
}

} // namespace
