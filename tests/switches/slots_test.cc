// Switching points to weekly windows and back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "switch_items.h"
#include "timer_slots.h"

namespace {

using switches_test::item;
using switches_test::Items;
using switches_test::text_of;

// Holds the five values of a time_union that the tests compare. Flags and reserved bytes are left
// out here; MakesWindows checks them on the slot itself.
struct Window {
    // Bit 0 of the mask is Sunday and bits 1 to 6 are Monday to Saturday, so 0x06 is Monday with
    // Tuesday and 0x42 is Monday with Saturday.
    int mask, sh, sm, eh, em;
};

// Reads slots[0] to slots[n - 1], so n must not exceed the array; zero or less gives an empty
// list.
std::vector<Window> windows_of(const time_union *slots, int n)
{
    std::vector<Window> out;
    for (int i = 0; i < n; ++i)
        out.push_back({slots[i].week_mask, slots[i].start_hour, slots[i].start_min, slots[i].end_hour,
                       slots[i].end_min});
    return out;
}

// Lets EXPECT_EQ compare whole vectors of windows, so their order counts as well as their values.
bool operator==(const Window &a, const Window &b)
{
    return a.mask == b.mask && a.sh == b.sh && a.sm == b.sm && a.eh == b.eh && a.em == b.em;
}

// GoogleTest prints a window through this when a comparison fails. Numbers are not padded: 6:05
// shows as 6:5.
std::ostream &operator<<(std::ostream &os, const Window &w)
{
    return os << "{mask " << w.mask << ", " << w.sh << ":" << w.sm << "-" << w.eh << ":" << w.em << "}";
}

// One row of the table. The result is either the number of windows or a negative error code; with
// an error code the windows list is not looked at and stays empty.
struct SlotsCase {
    const char *name;
    Items items;
    int result;
    std::vector<Window> windows;
};

class ItemsToSlots : public testing::TestWithParam<SlotsCase> {};

// Runs one row through items_to_slots, then checks the returned count, the windows in order, the
// flags and reserved bytes of each slot, and the slot behind the last permitted one.
TEST_P(ItemsToSlots, MakesWindows)
{
    const SlotsCase &c = GetParam();
    // One slot more than the limit, so that a seventh window would land in this array and show up
    // in the checks at the end.
    time_union slots[TIMER_SLOTS_MAX + 1];
    std::memset(slots, 0, sizeof slots);
    // data() of an empty vector may be null, and null points are refused with -1. The empty row
    // therefore passes a real address with a count of 0 and can expect 0.
    const ass_timer_item none{};
    const int n = items_to_slots(static_cast<int>(c.items.size()), c.items.empty() ? &none : c.items.data(), slots);
    // Has to stop the test on a mismatch, because n is the bound for every slot read below.
    ASSERT_EQ(n, c.result);
    if (n < 0)
        return;
    EXPECT_EQ(windows_of(slots, n), c.windows);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(slots[i].flags, TIME_UNION_ENABLED) << "window " << i;
        for (uint8_t b : slots[i].reserved)
            EXPECT_EQ(b, 0) << "window " << i;
    }
    // The spare slot after the six is never written.
    EXPECT_EQ(slots[TIMER_SLOTS_MAX].flags, 0);
    EXPECT_EQ(slots[TIMER_SLOTS_MAX].week_mask, 0);
}

// Fourteen points that pair into 1:00-1:30, 2:00-2:30 and so on to 7:00-7:30, one window more than
// the slots hold. An onoff of "0" starts a window and "1" ends it.
Items seven_windows_on_monday()
{
    Items items;
    for (int h = 1; h <= 7; ++h) {
        items.push_back(item("1", std::to_string(h) + ":00", "0"));
        items.push_back(item("1", std::to_string(h) + ":30", "1"));
    }
    return items;
}

// Each item is day, time, onoff, with days 1 to 7 from Monday to Sunday. Equal times on several
// days share one window: 22:00-06:00 on days 1 and 2 gives mask 0x02 | 0x04 = 0x06. Minutes above
// 59 carry into the hour, which has no upper limit: 25:70 becomes 26:10 and 99:99 becomes 100:39.
// Of the error codes, -1 is a day outside 1-7, -2 a negative hour or minute, and -4 an onoff other
// than 0 or 1.
INSTANTIATE_TEST_SUITE_P(
    Table, ItemsToSlots,
    testing::Values(
        SlotsCase{"empty", {}, 0, {}},
        SlotsCase{"two_days_merge",
                  {item("1", "22:00", "0"), item("1", "06:00", "1"), item("2", "22:00", "0"),
                   item("2", "06:00", "1")},
                  1,
                  {{0x06, 22, 0, 6, 0}}},
        // k-th start with k-th end of the day, in input order, never sorted.
        SlotsCase{"pairs_in_input_order",
                  {item("3", "22:00", "0"), item("3", "08:00", "0"), item("3", "06:00", "1"),
                   item("3", "12:00", "1")},
                  2,
                  {{0x08, 22, 0, 6, 0}, {0x08, 8, 0, 12, 0}}},
        // Points of other days in between do not disturb a day's pairing.
        SlotsCase{"days_interleaved",
                  {item("2", "01:00", "0"), item("5", "03:00", "0"), item("2", "02:00", "1"),
                   item("5", "04:00", "1")},
                  2,
                  {{0x04, 1, 0, 2, 0}, {0x20, 3, 0, 4, 0}}},
        SlotsCase{"sunday_is_bit_0", {item("7", "23:15", "0"), item("7", "05:45", "1")}, 1, {{0x01, 23, 15, 5, 45}}},
        // Windows are made day by day from Monday, so Sunday's comes last
        // even when given first, and equal ones on later days merge.
        SlotsCase{"made_monday_first",
                  {item("7", "01:00", "0"), item("7", "02:00", "1"), item("6", "03:00", "0"),
                   item("6", "04:00", "1"), item("1", "03:00", "0"), item("1", "04:00", "1")},
                  2,
                  {{0x42, 3, 0, 4, 0}, {0x01, 1, 0, 2, 0}}},
        SlotsCase{"seventh_window_dropped",
                  seven_windows_on_monday(),
                  6,
                  {{2, 1, 0, 1, 30}, {2, 2, 0, 2, 30}, {2, 3, 0, 3, 30}, {2, 4, 0, 4, 30}, {2, 5, 0, 5, 30}, {2, 6, 0, 6, 30}}},
        // With six windows made, a pair equal to one of them still merges.
        SlotsCase{"merge_after_six",
                  [] {
                      Items items = seven_windows_on_monday();
                      // Tuesday's 6:00-6:30 equals the sixth Monday window, so that window's mask
                      // grows from 2 to 6 and the count stays 6. Monday's 7:00-7:30 has already
                      // been dropped by then.
                      items.push_back(item("2", "6:00", "0"));
                      items.push_back(item("2", "6:30", "1"));
                      return items;
                  }(),
                  6,
                  {{2, 1, 0, 1, 30}, {2, 2, 0, 2, 30}, {2, 3, 0, 3, 30}, {2, 4, 0, 4, 30}, {2, 5, 0, 5, 30}, {6, 6, 0, 6, 30}}},
        SlotsCase{"unpaired_start_dropped",
                  {item("4", "22:00", "0"), item("4", "23:00", "0"), item("4", "06:00", "1")},
                  1,
                  {{0x10, 22, 0, 6, 0}}},
        SlotsCase{"spare_end_ignored",
                  {item("4", "06:00", "1"), item("4", "22:00", "0"), item("4", "07:00", "1")},
                  1,
                  {{0x10, 22, 0, 6, 0}}},
        SlotsCase{"only_starts", {item("1", "22:00", "0"), item("2", "22:00", "0")}, 0, {}},
        // A time that does not parse keeps the values of the point before.
        SlotsCase{"unparsed_time_keeps_previous",
                  {item("1", "21:30", "0"), item("1", "later", "1")},
                  1,
                  {{0x02, 21, 30, 21, 30}}},
        SlotsCase{"unparsed_first_time_is_midnight", {item("1", "", "0"), item("1", "01:00", "1")}, 1, {{0x02, 0, 0, 1, 0}}},
        SlotsCase{"hours_above_23_kept", {item("1", "25:70", "0"), item("1", "99:99", "1")}, 1, {{0x02, 26, 10, 100, 39}}},
        SlotsCase{"day_0", {item("1", "22:00", "0"), item("0", "06:00", "1")}, -1, {}},
        SlotsCase{"day_8", {item("8", "22:00", "0")}, -1, {}},
        SlotsCase{"day_text", {item("mon", "22:00", "0")}, -1, {}},
        SlotsCase{"hour_minus_1", {item("1", "-1:00", "0")}, -2, {}},
        SlotsCase{"minute_minus_5", {item("1", "00:-5", "1")}, -2, {}},
        SlotsCase{"onoff_2", {item("1", "22:00", "0"), item("1", "06:00", "2")}, -4, {}},
        // The checks run point by point: a bad day after a bad onoff is not reached.
        SlotsCase{"first_bad_point_wins", {item("1", "22:00", "9"), item("9", "06:00", "1")}, -4, {}}),
    [](const testing::TestParamInfo<SlotsCase> &p) { return std::string(p.param.name); });

// Each call has a single bad argument, so -1 can only come from that one. The same code also
// stands for a bad day.
TEST(ItemsToSlotsArguments, NullOrNegative)
{
    time_union slots[TIMER_SLOTS_MAX] = {};
    const ass_timer_item one = item("1", "22:00", "0");
    EXPECT_EQ(items_to_slots(1, nullptr, slots), -1);
    EXPECT_EQ(items_to_slots(1, &one, nullptr), -1);
    EXPECT_EQ(items_to_slots(-1, &one, slots), -1);
}

TEST(ItemsToSlotsArguments, FieldWithoutNulIsReadWithinTheField)
{
    // The first point is valid and the second is valid until its day is overwritten. item() always
    // leaves a NUL at the end of a field, so the full field has to be made by hand.
    ass_timer_item points[2] = {item("1", "22:00", "0"), item("1", "06:00", "1")};
    // The day field filled to its end with digits: no NUL, so the text is
    // the 16 digits themselves, far outside 1-7.
    std::memset(points[1].day, '1', sizeof points[1].day);
    time_union slots[TIMER_SLOTS_MAX] = {};
    EXPECT_EQ(items_to_slots(2, points, slots), -1);
}

// ---- Back to points ----------------------------------------------------

struct ItemsCase {
    const char *name;
    // The same five bytes, in the same order, as a time_union holds from week_mask on; the round
    // trip test passes &s.week_mask directly.
    uint8_t window[5]; // mask, start h, start m, end h, end m
    // The number of items already in the list, and so the index at which the first new one is
    // written.
    int count_in;
    int result;
    // Filled in for failing rows too, since the points written before the list ran full stay there
    // and are counted.
    std::vector<std::string> items; // "day time onoff" from items[count_in] on
};

class SlotToItems : public testing::TestWithParam<ItemsCase> {};

// Starts from a list that already holds count_in items and checks the code, the new count, the
// text of each added item, and that the guard item behind the list is untouched.
TEST_P(SlotToItems, ListsDaysSundayFirst)
{
    const ItemsCase &c = GetParam();
    // One item beyond the limit serves as the guard.
    std::vector<ass_timer_item> items(TIMER_ITEMS_MAX + 1);
    // A non-zero fill makes a stray write visible even if it writes only zeros.
    std::memset(items.data(), 0x5a, items.size() * sizeof(ass_timer_item));
    int count = c.count_in;
    ASSERT_EQ(slot_to_items(c.window, items.data(), &count), c.result);
    // Holds on failure as well: with 97 items before and three added, count must be 100 although
    // the result is -2. Stopping here also keeps the loop below within the items written.
    ASSERT_EQ(count, c.count_in + static_cast<int>(c.items.size()));
    for (size_t i = 0; i < c.items.size(); ++i)
        EXPECT_EQ(text_of(items[static_cast<size_t>(c.count_in) + i]), c.items[i]) << "item " << i;
    // Nothing is ever written past the hundredth item.
    const auto *spare = reinterpret_cast<const uint8_t *>(&items[TIMER_ITEMS_MAX]);
    for (size_t b = 0; b < sizeof(ass_timer_item); ++b)
        ASSERT_EQ(spare[b], 0x5a);
}

// Mask 0x41 has bits 0 and 6, so Sunday's pair comes before Saturday's. The limit rows use Sunday
// and Monday. From 97, Sunday's pair and Monday's start fill the list, giving -2; from 98,
// Sunday's pair alone fills it with Monday still to come, giving -3. A list that is full on entry
// gives -2 and gains nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, SlotToItems,
    testing::Values(
        ItemsCase{"two_days", {0x06, 22, 0, 6, 0}, 0, 0, {"1 22:00 0", "1 06:00 1", "2 22:00 0", "2 06:00 1"}},
        ItemsCase{"sunday_first", {0x41, 1, 5, 2, 30}, 3, 0, {"7 01:05 0", "7 02:30 1", "6 01:05 0", "6 02:30 1"}},
        ItemsCase{"no_days", {0x00, 1, 0, 2, 0}, 7, 0, {}},
        ItemsCase{"bit_7_ignored", {0x80, 1, 0, 2, 0}, 0, 0, {}},
        ItemsCase{"limit_after_start", {0x03, 1, 0, 2, 0}, 97, -2, {"7 01:00 0", "7 02:00 1", "1 01:00 0"}},
        ItemsCase{"limit_after_end", {0x03, 1, 0, 2, 0}, 98, -3, {"7 01:00 0", "7 02:00 1"}},
        ItemsCase{"full_already", {0x01, 1, 0, 2, 0}, 100, -2, {}}),
    [](const testing::TestParamInfo<ItemsCase> &p) { return std::string(p.param.name); });

TEST(SlotToItemsArguments, NullOrNegativeCount)
{
    // A valid Sunday window of 1:00-2:00, whose two points just fit into items, so only the
    // argument under test can cause the -1.
    const uint8_t window[5] = {1, 1, 0, 2, 0};
    ass_timer_item items[2];
    int count = 0;
    EXPECT_EQ(slot_to_items(nullptr, items, &count), -1);
    EXPECT_EQ(slot_to_items(window, nullptr, &count), -1);
    EXPECT_EQ(slot_to_items(window, items, nullptr), -1);
    count = -1;
    EXPECT_EQ(slot_to_items(window, items, &count), -1);
}

// Each of the six windows is the same on all seven days, so 6 x 7 x 2 = 84 points fold into six
// slots and unfold into 84 again. The points survive the trip but their order does not: the input
// lists Monday first, the output Sunday.
TEST(SlotsRoundTrip, SixWindowsOnAllDaysGive84Points)
{
    Items in;
    for (int w = 0; w < TIMER_SLOTS_MAX; ++w)
        for (int d = 1; d <= 7; ++d) {
            in.push_back(item(std::to_string(d), std::to_string(w) + ":10", "0"));
            in.push_back(item(std::to_string(d), std::to_string(w) + ":50", "1"));
        }
    time_union slots[TIMER_SLOTS_MAX] = {};
    ASSERT_EQ(items_to_slots(static_cast<int>(in.size()), in.data(), slots), 6);
    std::vector<ass_timer_item> out(TIMER_ITEMS_MAX);
    int count = 0;
    // count is carried from call to call, so each window appends its 14 points behind the previous
    // ones.
    for (const time_union &s : slots)
        ASSERT_EQ(slot_to_items(&s.week_mask, out.data(), &count), 0);
    ASSERT_EQ(count, 84);
    // Window by window, Sunday first within each.
    EXPECT_EQ(text_of(out[0]), "7 00:10 0");
    // The first window fills indexes 0 to 13 and the second starts at 14; the sixth ends at 83.
    EXPECT_EQ(text_of(out[1]), "7 00:50 1");
    EXPECT_EQ(text_of(out[2]), "1 00:10 0");
    EXPECT_EQ(text_of(out[13]), "6 00:50 1");
    EXPECT_EQ(text_of(out[14]), "7 01:10 0");
    EXPECT_EQ(text_of(out[83]), "6 05:50 1");
}

// ---- Allocation --------------------------------------------------------

// Counts live blocks and fails the allocation numbered `fail_at` (1-based).
struct CountingMemory {
    // Static because alloc and release are handed over as plain functions, with no object to keep
    // the counts in.
    static int allocations;
    static int live;
    // 0 fails nothing, since the first allocation is already number 1.
    static int fail_at;
    static void *alloc(size_t size)
    {
        // A refused allocation is counted in allocations but not in live, because no block exists
        // to be released.
        if (++allocations == fail_at)
            return nullptr;
        ++live;
        return std::malloc(size);
    }
    static void release(void *block)
    {
        // Lowers the count for a null block too, so releasing a list that was never allocated
        // would leave live at -1 instead of 0.
        --live;
        std::free(block);
    }
};
int CountingMemory::allocations = 0;
int CountingMemory::live = 0;
int CountingMemory::fail_at = 0;

// Swaps the allocator of items_to_slots for the counting one during each test.
class SlotsMemory : public testing::Test {
protected:
    void SetUp() override
    {
        // timer_slots_memory is global, so it is saved here and put back in TearDown; otherwise
        // later tests would go on using the counting functions.
        saved_ = timer_slots_memory;
        timer_slots_memory = {CountingMemory::alloc, CountingMemory::release};
        CountingMemory::allocations = CountingMemory::live = CountingMemory::fail_at = 0;
    }
    void TearDown() override { timer_slots_memory = saved_; }

    // Restarts the numbering but leaves live alone, so a block kept by one run still shows after
    // the next.
    int run(const Items &items, int fail_at)
    {
        CountingMemory::allocations = 0;
        CountingMemory::fail_at = fail_at;
        time_union slots[TIMER_SLOTS_MAX] = {};
        return items_to_slots(static_cast<int>(items.size()), items.data(), slots);
    }

    timer_slots_allocator saved_{};
};

TEST_F(SlotsMemory, EveryFailedAllocationGivesMinus3AndFreesTheOthers)
{
    // Starts and ends on three days: six lists.
    const Items items = {item("1", "22:00", "0"), item("1", "06:00", "1"), item("3", "22:00", "0"),
                         item("3", "06:00", "1"), item("7", "01:00", "0"), item("7", "02:00", "1")};
    // The run without a failure gives two windows, Monday with Wednesday and Sunday alone, and its
    // allocation count sets how far the loop below goes.
    ASSERT_EQ(run(items, 0), 2);
    const int lists = CountingMemory::allocations;
    EXPECT_EQ(lists, 6);
    EXPECT_EQ(CountingMemory::live, 0);
    // Fails the first allocation, then the second, up to the last, so the cleanup is tried with
    // zero to five lists already made.
    for (int k = 1; k <= lists; ++k) {
        EXPECT_EQ(run(items, k), -3) << "allocation " << k << " failed";
        EXPECT_EQ(CountingMemory::live, 0) << "allocation " << k << " failed";
    }
}

// The third point of each case is bad in one way: day, time or onoff.
TEST_F(SlotsMemory, ErrorsAfterAllocatingFreeEverything)
{
    const struct {
        ass_timer_item bad;
        int code;
    } cases[] = {{item("9", "01:00", "1"), -1}, {item("1", "-1:00", "1"), -2}, {item("1", "01:00", "3"), -4}};
    for (const auto &c : cases) {
        const Items items = {item("1", "22:00", "0"), item("2", "06:00", "1"), c.bad};
        EXPECT_EQ(run(items, 0), c.code);
        // The two good points need one list each, Monday's starts and Tuesday's ends. A count of
        // exactly 2 shows that the bad point is refused before a list is made for it.
        EXPECT_EQ(CountingMemory::allocations, 2) << c.code;
        EXPECT_EQ(CountingMemory::live, 0) << c.code;
    }
}

} // namespace
