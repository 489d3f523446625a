// The Wi-Fi schedule against the simulated AP timer service, routed
// in-process: what reaches the service, what reads back, and the code of
// each failure.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sim/ap_timer_model.h"
#include "assist.h"
#include "switch_items.h"
#include "tavrin_fake.h"

namespace {

using switches_test::item;
using switches_test::Items;
using switches_test::texts_of;
using tavrin_sim::ap_timer_model;
using Texts = std::vector<std::string>;

// Tests store a schedule with set, then inspect the requests it caused, the table the model now
// holds, or the points that read_back returns.
class WifiTimer : public testing::Test {
protected:
    void SetUp() override
    {
        tavrin_fake::reset();
        model.reset();
        tavrin_sim::route_in_process(model);
        std::memset(conf.get(), 0, sizeof *conf);
    }

    // The points must fit wifi_timer. An empty list skips the copy, because its data() may be
    // null, and only sets the count to 0.
    int set(const Items &items)
    {
        conf->wifi_timer_num = static_cast<int32_t>(items.size());
        if (!items.empty())
            std::memcpy(conf->wifi_timer, items.data(), items.size() * sizeof items[0]);
        return set_ass_switch_conf_wtimer(conf.get());
    }

    Texts read_back()
    {
        // A fresh zeroed record, separate from conf, so the points returned can only have come
        // from the service.
        auto out = std::make_unique<ass_switch_conf>();
        std::memset(out.get(), 0, sizeof *out);
        EXPECT_EQ(get_ass_wifi_timer(out.get()), 0);
        return texts_of(out->wifi_timer, out->wifi_timer_num);
    }

    // Commands sent to the service so far, in order.
    std::vector<long long> commands() const
    {
        // qv_ipc may carry requests for other sockets, so only those whose path is the AP timer's
        // are taken.
        std::vector<long long> out;
        for (const tavrin_fake::fake_call &c : tavrin_fake::calls_named("qv_ipc"))
            if (c.text == AP_TIMER_PATH)
                out.push_back(c.ints[1]);
        return out;
    }

    ap_timer_model model{"/tmp/switches/ap_timer"};
    std::unique_ptr<ass_switch_conf> conf = std::make_unique<ass_switch_conf>();
};

// Makes two windows: 22:00-06:00 on Monday and Tuesday, mask 0x06, and 01:30-05:00 on Sunday, mask
// 0x01.
const Items kWeekNights = {item("1", "22:00", "0"), item("1", "06:00", "1"), item("2", "22:00", "0"),
                           item("2", "06:00", "1"), item("7", "01:30", "0"), item("7", "05:00", "1")};

TEST_F(WifiTimer, SetClearsThenAddsOneEntryPerWindow)
{
    ASSERT_EQ(set(kWeekNights), 0);
    // Command 6 clears the schedule and 3 adds one entry. The clear has to come first, or the new
    // windows would join the old ones.
    EXPECT_EQ(commands(), (std::vector<long long>{6, 3, 3}));
    std::vector<std::vector<uint8_t>> entries;
    for (const tavrin_fake::fake_call &c : tavrin_fake::calls_named("qv_ipc"))
        if (c.ints[1] == 3) {
            // ints[3] and ints[4] are the kind and size of the first argument, and data holds the
            // bytes it pointed to.
            EXPECT_EQ(c.ints[3], IPC_KIND_BUFFER);
            EXPECT_EQ(c.ints[4], 80);
            entries.push_back(c.data);
        }
    ASSERT_EQ(entries.size(), 2u);
    // Byte 0 = 1, bytes 1-7 the days Monday first, then the four times.
    std::vector<uint8_t> monday_tuesday(80, 0), sunday(80, 0);
    // Bytes 1 and 2 are Monday and Tuesday, followed after the seven days by 22:00 and 06:00.
    // Bytes 12 to 79 have to be zero.
    const uint8_t head0[12] = {1, 1, 1, 0, 0, 0, 0, 0, 22, 0, 6, 0};
    // Sunday is the last day byte here but the lowest bit of the mask in the model's table, which
    // is why this entry is stored as 0x01.
    const uint8_t head1[12] = {1, 0, 0, 0, 0, 0, 0, 1, 1, 30, 5, 0};
    std::memcpy(monday_tuesday.data(), head0, sizeof head0);
    std::memcpy(sunday.data(), head1, sizeof head1);
    EXPECT_EQ(entries[0], monday_tuesday);
    EXPECT_EQ(entries[1], sunday);

    const ap_timer_table &t = model.table();
    EXPECT_EQ(t.head.window_count, 2);
    EXPECT_EQ(t.records[0].window.week_mask, 0x06);
    EXPECT_EQ(t.records[1].window.week_mask, 0x01);
    // An index of -1 marks a record that is not in use.
    EXPECT_EQ(t.records[2].index, -1);
}

TEST_F(WifiTimer, ReadsBackWindowByWindowSundayFirst)
{
    ASSERT_EQ(set(kWeekNights), 0);
    EXPECT_EQ(read_back(), (Texts{"1 22:00 0", "1 06:00 1", "2 22:00 0", "2 06:00 1", "7 01:30 0", "7 05:00 1"}));
    // Here both days share one window, so Sunday leads although it was given last. In the schedule
    // above Sunday has a window of its own, which was made after Monday's and so is read back
    // after it.
    const Items sunday_too = {item("6", "23:00", "0"), item("6", "07:00", "1"), item("7", "23:00", "0"),
                              item("7", "07:00", "1")};
    ASSERT_EQ(set(sunday_too), 0);
    EXPECT_EQ(read_back(), (Texts{"7 23:00 0", "7 07:00 1", "6 23:00 0", "6 07:00 1"}));
}

// Hours 10 to 15 give six windows, each on all seven days: 6 x 7 x 2 = 84. The first point is
// Sunday's in the first window and the last is Saturday's in the sixth.
TEST_F(WifiTimer, SixWindowsOnEveryDayReadBackAs84Points)
{
    Items items;
    for (int w = 0; w < 6; ++w)
        for (int d = 1; d <= 7; ++d) {
            items.push_back(item(std::to_string(d), "1" + std::to_string(w) + ":00", "0"));
            items.push_back(item(std::to_string(d), "1" + std::to_string(w) + ":45", "1"));
        }
    ASSERT_EQ(set(items), 0);
    const Texts back = read_back();
    ASSERT_EQ(back.size(), 84u);
    EXPECT_EQ(back.front(), "7 10:00 0");
    EXPECT_EQ(back.back(), "6 15:45 1");
}

TEST_F(WifiTimer, EmptyScheduleClearsTheService)
{
    ASSERT_EQ(set(kWeekNights), 0);
    // No points is a valid schedule: the clear is sent, nothing is added and the result is 0.
    ASSERT_EQ(set({}), 0);
    EXPECT_EQ(model.table().head.window_count, 0);
    EXPECT_EQ(read_back(), Texts{});
}

TEST_F(WifiTimer, RefusedBeforeAnyRequest)
{
    EXPECT_EQ(set_ass_switch_conf_wtimer(nullptr), -1);
    // The count may be 0 to 100, so these are the nearest values outside on either side.
    for (int32_t n : {-1, 101}) {
        conf->wifi_timer_num = n;
        EXPECT_EQ(set_ass_switch_conf_wtimer(conf.get()), -1) << n;
    }
    EXPECT_EQ(get_ass_wifi_timer(nullptr), -1);
    EXPECT_EQ(commands(), std::vector<long long>{});
}

TEST_F(WifiTimer, ClearFailureStopsBeforeConverting)
{
    ASSERT_EQ(set(kWeekNights), 0);
    model.fail(AP_TIMER_CMD_CLEAR, -7);
    // Forgets the requests of the first set, so the list below holds only those of the failing
    // one.
    tavrin_fake::clear_calls();
    // These points are valid, so -2 can only come from the clear.
    EXPECT_EQ(set({item("1", "01:00", "0"), item("1", "02:00", "1")}), -2);
    EXPECT_EQ(commands(), std::vector<long long>{6});
    EXPECT_EQ(model.table().head.window_count, 2) << "the old schedule stays";
}

TEST_F(WifiTimer, ConversionFailureLeavesTheScheduleEmpty)
{
    ASSERT_EQ(set(kWeekNights), 0);
    // Day 8 makes the conversion fail, but only after the clear has succeeded. The old windows are
    // gone by then and no new ones have been sent.
    EXPECT_EQ(set({item("1", "01:00", "0"), item("8", "02:00", "1")}), -3);
    EXPECT_EQ(model.table().head.window_count, 0);
}

TEST_F(WifiTimer, AddFailureKeepsTheWindowsAddedBefore)
{
    // The second add fails; everything else goes to the model.
    int adds = 0;
    // Takes over qv_ipc to refuse one add while the model answers the rest. It captures adds and
    // the model by reference, so both show the outcome afterwards.
    tavrin_fake::script(
        "qv_ipc",
        [&](tavrin_fake::fake_call &call) {
            ipc_arg args[3];
            for (int i = 0; i < 3; ++i)
                args[i] = *static_cast<ipc_arg *>(call.ptrs[static_cast<size_t>(i)]);
            const auto command = static_cast<uint32_t>(call.ints[1]);
            // The counter moves only for adds, since && skips it for the clear.
            if (command == AP_TIMER_CMD_ADD && ++adds == 2)
                return -9;
            return model.handle(command, args);
        },
        -1);
    // Wednesday's window is made between Monday's and Sunday's. The second add is therefore
    // Wednesday's, and Sunday's is never tried.
    Items three = kWeekNights;
    three.push_back(item("3", "12:00", "0"));
    three.push_back(item("3", "13:00", "1"));
    EXPECT_EQ(set(three), -4);
    EXPECT_EQ(adds, 2) << "no add after the failure";
    // There is no rollback: the window for Monday and Tuesday stays although the call as a whole
    // returns -4.
    ASSERT_EQ(model.table().head.window_count, 1);
    EXPECT_EQ(model.table().records[0].window.week_mask, 0x06);
}

TEST_F(WifiTimer, ReadFailure)
{
    model.fail(AP_TIMER_CMD_READ, -3);
    // A value the read would not produce, to show that a failed read leaves the count as it was.
    // The -1 is the same code as for a null record.
    conf->wifi_timer_num = 55;
    EXPECT_EQ(get_ass_wifi_timer(conf.get()), -1);
    EXPECT_EQ(conf->wifi_timer_num, 55);
}

TEST_F(WifiTimer, SkipsRecordsWithoutAnEnabledWindow)
{
    // A window stored disabled (byte 0 = 0) between two enabled ones.
    ASSERT_EQ(set({item("1", "01:00", "0"), item("1", "02:00", "1")}), 0);
    // Entries are added straight to the model, because set only sends enabled ones. Days count
    // from Monday, so days[2] is Wednesday.
    ap_timer_entry disabled{};
    disabled.days[2] = 1;
    disabled.start_hour = 3;
    disabled.end_hour = 4;
    ipc_arg args[3] = {{IPC_KIND_BUFFER, sizeof disabled,
                        static_cast<ipc_word>(reinterpret_cast<uintptr_t>(&disabled))},
                       {IPC_KIND_INT, 4, 0},
                       {IPC_KIND_INT, 4, 0}};
    ASSERT_EQ(model.handle(AP_TIMER_CMD_ADD, args), 0);
    ap_timer_entry enabled = disabled;
    enabled.enable = 1;
    enabled.start_hour = 5;
    // Only the address changes; the size and the other two arguments are the same for both
    // entries.
    args[0].value = static_cast<ipc_word>(reinterpret_cast<uintptr_t>(&enabled));
    ASSERT_EQ(model.handle(AP_TIMER_CMD_ADD, args), 0);
    // The model stores all three, so the missing Wednesday 03:00 below was skipped while reading
    // and not refused when added.
    ASSERT_EQ(model.table().head.window_count, 3);
    EXPECT_EQ(read_back(), (Texts{"1 01:00 0", "1 02:00 1", "3 05:00 0", "3 04:00 1"}));
}

} // namespace
