// get_ass_host_info against scripted answers of dump_host_alive: which
// records it fills, which it leaves, and what it makes of each entry.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstring>
#include <string>
#include <vector>

#include "assist.h"
#include "tavrin_fake.h"
#include "tavrin_lan.h"

namespace {

constexpr uint8_t PATTERN = 0xa5;

lan_host_entry entry(int n, int32_t kind = 1, uint32_t bits = 0, const std::string &name = "")
{
    lan_host_entry e;
    std::memset(&e, 0, sizeof e);
    // The address is in network byte order on a little-endian machine: for n = 10 the value
    // 0x0a01a8c0 is stored as c0 a8 01 0a, that is 192.168.1.10. For n = 256 the shift drops the
    // high bit and the last octet becomes 0, so 256 hosts still have distinct addresses.
    e.ip = 0x0001a8c0u | (static_cast<uint32_t>(n) << 24);
    e.mac[0] = 2;
    e.mac[5] = static_cast<uint8_t>(n);
    const std::string text = name.empty() ? "host" + std::to_string(n) : name;
    // A name that fills the field is stored without a NUL, so the function cannot count on finding
    // one.
    std::memcpy(e.name, text.data(), text.size() < sizeof e.name ? text.size() : sizeof e.name);
    e.state_bits = bits;
    e.aux = 1000u + static_cast<uint32_t>(n);
    e.kind = kind;
    return e;
}

// dump_host_alive answers `count` and writes `entries` (at most 256).
void platform_reports(const std::vector<lan_host_entry> &entries, int count)
{
    // The count is given apart from the entries, so that the platform can claim more hosts than it
    // wrote or report a failure.
    tavrin_fake::script("dump_host_alive", [entries, count](tavrin_fake::fake_call &c) {
        if (!entries.empty())
            std::memcpy(c.ptrs[0], entries.data(), entries.size() * sizeof entries[0]);
        return count;
    });
}

std::vector<lan_host_entry> hosts(int n)
{
    std::vector<lan_host_entry> out;
    for (int i = 1; i <= n; ++i)
        out.push_back(entry(i));
    return out;
}

// A record that was merely zeroed counts as touched, since the pattern byte is not zero.
bool untouched(const ass_host_info &r)
{
    const auto *b = reinterpret_cast<const uint8_t *>(&r);
    for (size_t i = 0; i < sizeof r; ++i)
        if (b[i] != PATTERN)
            return false;
    return true;
}

// `platform_hosts` is how many entries are really written and `platform_count` what the platform
// claims. `result` is both the expected return value and the number of records that must be
// filled.
struct list_case {
    const char *what;
    int platform_hosts;
    int platform_count;
    int array; // records held by the array
    int count; // passed
    bool null_array;
    int result;
};

TEST(HostInfo, CountsAndWhatIsWritten)
{
    // The result is the smaller of the passed count and the hosts reported. In the last case the
    // platform claims 300, but its table holds 256 entries, so 256 is returned and records 256 to
    // 299 stay untouched.
    const list_case cases[] = {
        {"3 of 10 hosts", 10, 10, 10, 3, false, 3},
        {"10 records, 2 hosts", 2, 2, 10, 10, false, 2},
        {"count 0", 2, 2, 4, 0, false, -1},
        {"count -1", 2, 2, 4, -1, false, -1},
        {"a null array", 2, 2, 0, 4, true, -1},
        {"no host", 0, 0, 4, 4, false, -2},
        {"a failed dump", 0, -5, 4, 4, false, -2},
        {"a platform count of 300", 256, 300, 300, 300, false, 256},
    };
    for (const list_case &c : cases) {
        SCOPED_TRACE(c.what);
        tavrin_fake::reset();
        platform_reports(hosts(c.platform_hosts), c.platform_count);
        std::vector<ass_host_info> array(static_cast<size_t>(c.array));
        if (!array.empty())
            std::memset(array.data(), PATTERN, array.size() * sizeof array[0]);
        EXPECT_EQ(get_ass_host_info(c.null_array ? nullptr : array.data(), c.count), c.result);
        for (int i = 0; i < c.array; ++i) {
            SCOPED_TRACE(i);
            // With a negative result this holds from index 0, so a failed call must leave the
            // whole array alone.
            if (i >= c.result) {
                EXPECT_TRUE(untouched(array[static_cast<size_t>(i)]));
                continue;
            }
            const ass_host_info &r = array[static_cast<size_t>(i)];
            EXPECT_EQ(std::string(r.name), "host" + std::to_string(i + 1));
            EXPECT_EQ(r.mac[5], static_cast<uint8_t>(i + 1));
            EXPECT_EQ(r.ip, entry(i + 1).ip);
            EXPECT_EQ(r.aux, 1000u + static_cast<uint32_t>(i + 1));
        }
        // Bad arguments are turned down before the platform is asked. In the other cases one dump
        // is enough, including those that end in -2.
        EXPECT_EQ(tavrin_fake::calls_named("dump_host_alive").size(), c.result == -1 ? 0u : 1u);
    }
}

TEST(HostInfo, KindsFlagsAndNames)
{
    struct row {
        lan_host_entry e;
        const char *type;
        uint32_t flag4, flag5;
        const char *name;
    };
    const std::string long_name(32, 'N');
    // Kinds 1 and 6 are both "pc", 4 is "phone" and 7 is "pad"; 0 and the values outside the
    // range, 8 and -1, fall back to "other". Only state bits 4 and 5 reach the flags, so bits 3
    // and 8 must leave both at 0. The name of 32 characters comes out as 31 and a NUL.
    const row rows[] = {
        {entry(1, 0), "other", 0, 0, "host1"},
        {entry(2, 1), "pc", 0, 0, "host2"},
        {entry(3, 4), "phone", 0, 0, "host3"},
        {entry(4, 6), "pc", 0, 0, "host4"},
        {entry(5, 7), "pad", 0, 0, "host5"},
        {entry(6, 8), "other", 0, 0, "host6"},
        {entry(7, -1), "other", 0, 0, "host7"},
        {entry(8, 1, 1u << 4), "pc", 1, 0, "host8"},
        {entry(9, 1, 1u << 5), "pc", 0, 1, "host9"},
        {entry(10, 1, (1u << 3) | (1u << 8)), "pc", 0, 0, "host10"},
        {entry(11, 1, 0, long_name), "pc", 0, 0, "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN"},
    };
    constexpr int n = sizeof rows / sizeof rows[0];
    tavrin_fake::reset();
    std::vector<lan_host_entry> entries;
    for (const row &r : rows)
        entries.push_back(r.e);
    platform_reports(entries, n);
    ass_host_info out[n];
    // The pattern makes the check of the padding meaningful: those bytes are 0 afterwards only if
    // the function cleared them.
    std::memset(out, PATTERN, sizeof out);
    ASSERT_EQ(get_ass_host_info(out, n), n);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(out[i].dev_type, rows[i].type);
        EXPECT_EQ(out[i].flag4, rows[i].flag4);
        EXPECT_EQ(out[i].flag5, rows[i].flag5);
        EXPECT_EQ(out[i].name[31], '\0') << "a name always ends within its field";
        EXPECT_STREQ(out[i].name, rows[i].name);
        EXPECT_EQ(out[i].pad_54[0] | out[i].pad_54[1], 0) << "the record is zeroed first";
    }
}

// The result is written through a pointer into the test's own array, which stays valid because the
// test joins both threads before it returns.
void *list_hosts(void *result)
{
    ass_host_info out[4];
    *static_cast<int *>(result) = get_ass_host_info(out, 4);
    return nullptr;
}

// The 104 KiB table is not on the caller's stack: a 64 KiB thread is enough,
// and two threads at once each get their own.
TEST(HostInfo, SmallStackAndTwoThreads)
{
    tavrin_fake::reset();
    // Two threads will enter the fake at once, and this test does not look at the recorded calls.
    tavrin_fake::record(false);
    tavrin_fake::script(
        "dump_host_alive",
        [](tavrin_fake::fake_call &c) {
            auto *area = static_cast<lan_host_entry *>(c.ptrs[0]);
            area[0] = entry(1);
            area[1] = entry(2);
            return 2;
        },
        -1);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // A table of 104 KiB on a stack of 64 KiB would overflow it and crash the thread, so finishing
    // at all is part of the check.
    pthread_attr_setstacksize(&attr, 64 * 1024);
    pthread_t threads[2];
    int results[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(pthread_create(&threads[i], &attr, list_hosts, &results[i]), 0);
    for (pthread_t t : threads)
        pthread_join(t, nullptr);
    pthread_attr_destroy(&attr);
    // Read only after both joins, when neither thread can still be writing. The start value 0 is
    // no valid answer here, so a thread that stored nothing would fail the check.
    EXPECT_EQ(results[0], 2);
    EXPECT_EQ(results[1], 2);
}

} // namespace
