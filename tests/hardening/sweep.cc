/*
 * Checks every row of a family in two stages. A clean call first counts how often each platform
 * call is used, and the counts must match the uses the row lists. Each listed use is then made to
 * fail in a call of its own on a fresh router, and one more call with nothing failing follows on
 * the state that the failure left.
 */
#include "sweep.h"

#include <cstring>
#include <map>

#include "tavrin_fake.h"

namespace sweep {

std::function<void(uint8_t *)> pattern(uint8_t byte)
{
    return [byte](uint8_t *record) { std::memset(record, byte, 0x10000); };
}

namespace {

// The uses of each platform call of the family in one clean call.
std::map<std::string, size_t> uses_of(const family &f, const row &r, std::vector<uint8_t> &record)
{
    // The call log is cleared after fresh(), so platform calls made during set-up are not counted
    // as the function's own.
    f.fresh();
    tavrin_fake::clear_calls();
    r.fill(record.data());
    EXPECT_EQ(r.call(record.data()), r.clean) << "nothing failing";
    std::map<std::string, size_t> uses;
    for (const std::string &name : f.platform_calls)
        uses[name] = tavrin_fake::calls_named(name).size();
    return uses;
}

} // namespace

void run(const family &f, const std::vector<row> &rows)
{
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // Room for the pattern helper, which fills 64 KiB.
        std::vector<uint8_t> record(r.record_size > 0x10000 ? r.record_size : 0x10000);
        std::vector<uint8_t> before(record.size());
        const std::map<std::string, size_t> uses = uses_of(f, r, record);
        for (const std::string &name : f.platform_calls) {
            // A platform call without a step in the row counts as 0 uses, so the clean call must
            // not make it at all.
            size_t listed = 0;
            for (const step &s : r.steps)
                if (s.call == name)
                    listed = s.uses.size();
            EXPECT_EQ(uses.at(name), listed) << "uses of " << name << " (the row must list each)";
        }
        for (const step &s : r.steps) {
            for (size_t n = 1; n <= s.uses.size(); ++n) {
                SCOPED_TRACE(s.call + " fails on use " + std::to_string(n));
                const outcome &want = s.uses[n - 1];
                f.fresh();
                r.fill(record.data());
                before = record;
                tavrin_fake::fail_nth(s.call, static_cast<int>(n), s.fails_with);
                EXPECT_EQ(r.call(record.data()), want.result);
                if (want.untouched) {
                    EXPECT_EQ(std::memcmp(record.data(), before.data(), r.record_size), 0)
                        << "the caller's record changed";
                }
                r.fill(record.data());
                // There is no fresh() before this call. If the failure was absorbed, its effects
                // remain, and `repeat` gives the result that then differs from `clean`.
                const int again = (want.result == r.clean && r.repeat != INT_MIN) ? r.repeat : r.clean;
                EXPECT_EQ(r.call(record.data()), again) << "the next call, nothing failing";
            }
        }
    }
}

} // namespace sweep
