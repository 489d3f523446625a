// Advanced radio settings against the simulated wireless service, routed
// in-process: what the reads report, what the write stores, and which code
// each failure gives.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assist.h"
#include "services/ipc_args.h"
#include "tavrin_fake.h"
#include "tavrin_host.h"
#include "sim/wireless_model.h"
#include "services/wl_radio_cfg.h"

namespace {

using tavrin_sim::wireless_model;

// The three wireless-service requests these tests count and fail. A read of the settings sends the
// band query and then the radio read; a write goes through such a read first, reads the block a
// second time and only then sends the radio write.
constexpr uint32_t kQuery = wireless_model::BAND_QUERY;
constexpr uint32_t kRead = wireless_model::RADIO_READ;
constexpr uint32_t kWrite = wireless_model::RADIO_WRITE;

// Gives every byte, the ones after a text's NUL included, a known value, so a test can tell which
// bytes a call wrote and which it left alone.
ass_wifi_adv_conf filled(uint8_t byte)
{
    ass_wifi_adv_conf c;
    std::memset(&c, byte, sizeof c);
    return c;
}

// The start for records that are handed to the write: bytes after a text's NUL take part in its
// comparison, so they have to be zero for an unchanged record to be recognised.
ass_wifi_adv_conf zeroed() { return filled(0); }

// strnlen stops at the field's 16 bytes, so a field without a NUL gives 16 characters instead of a
// read past its end.
std::string text(const char (&field)[16]) { return std::string(field, strnlen(field, sizeof field)); }

// The field holds `value`, its NUL, and `fill` in every byte after.
void expect_text(const char (&field)[16], const std::string &value, uint8_t fill)
{
    EXPECT_EQ(text(field), value);
    for (size_t i = value.size() + 1; i < sizeof field; ++i)
        EXPECT_EQ(static_cast<uint8_t>(field[i]), fill) << "byte " << i << " after \"" << value << '"';
}

// Each test runs the library in this process against its own simulated service. Calls to
// ipc_clientcall are recorded by the fake and answered by the model, so a test can check both what
// was sent and what was stored.
class WifiAdv : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes first because it also drops scripts and routes; routing the model before
        // it would be undone.
        tavrin_fake::reset();
        model.reset();
        tavrin_sim::route_in_process(model);
    }

    // The wireless-service requests so far: command and band, in order.
    std::vector<std::pair<long long, long long>> requests() const
    {
        std::vector<std::pair<long long, long long>> out;
        for (const tavrin_fake::fake_call &c : tavrin_fake::calls_named("ipc_clientcall"))
            out.emplace_back(c.ints[1], c.ints[5]);
        return out;
    }

    size_t count_of(uint32_t command) const
    {
        size_t n = 0;
        for (const auto &r : requests())
            n += r.first == command;
        return n;
    }

    // Changes a band's stored block as another writer would.
    void store(int band, void (*change)(wl_radio_cfg &))
    {
        wl_radio_cfg block = model.radio(band);
        change(block);
        ipc_arg args[3] = {ipc_int_arg(static_cast<uint32_t>(band)), ipc_buffer_arg(&block, sizeof block), ipc_int_arg(0)};
        ASSERT_EQ(model.handle(kWrite, args), 0);
        // Tests that count requests start from none after the change.
        tavrin_fake::clear_calls();
    }

    // The n-th request (from 1) of `command` answers `result`; all others go
    // to the model.
    void fail_nth(uint32_t command, int n, int result)
    {
        // The counter is shared because the script outlives this function and may be copied; a
        // local integer would be gone by the first call.
        auto seen = std::make_shared<int>(0);
        tavrin_fake::script(
            "ipc_clientcall",
            [this, command, n, result, seen](tavrin_fake::fake_call &call) {
                const auto cmd = static_cast<uint32_t>(call.ints[1]);
                // The counter moves only for the chosen command, since the left side is tested
                // first; band queries in between do not shift n.
                if (cmd == command && ++*seen == n)
                    return result;
                ipc_arg args[3];
                for (int i = 0; i < 3; ++i)
                    args[i] = call.ptrs[i] ? *static_cast<ipc_arg *>(call.ptrs[i]) : ipc_arg{4, 4, 0};
                // A missing argument becomes {4, 4, 0}, the empty argument of the IPC convention,
                // so the model has three arguments to look at.
                return model.handle(cmd, args);
            },
            -1);
    }

    wireless_model model;
};

TEST_F(WifiAdv, ReadsEachBandWithTheServiceProtocol)
{
    struct Case {
        const char *band;
        long long number;
        uint32_t channel;
        const char *bandwidth;
    } const cases[] = {{"2.4G", 0, 6, "20/40"}, {"5G", 1, 36, "80"}};
    for (const Case &c : cases) {
        tavrin_fake::clear_calls();
        ass_wifi_adv_conf out = filled(0xAA);
        ASSERT_EQ(get_ass_wifi_adv_conf_by_mode(&out, c.band), 0) << c.band;
        expect_text(out.band, c.band, 0xAA);
        EXPECT_EQ(out.channel, c.channel);
        EXPECT_EQ(out.aux_value, c.channel) << "the simulated service reports the channel in use";
        expect_text(out.bandwidth, c.bandwidth, 0xAA);

        const auto calls = tavrin_fake::calls_named("ipc_clientcall");
        // Stops the test here if the number differs, because the next lines index both calls.
        ASSERT_EQ(calls.size(), 2u);
        // service, command, argc, then {kind, length, value} of each argument
        EXPECT_EQ(calls[0].ints, (std::vector<long long>{1, kQuery, 3, 4, 4, c.number, 4, 4, 0, 4, 4, 0}));
        // The buffer argument is expected with value 0 in the record, not with its address, which
        // would differ from run to run; its contents are checked through the data bytes.
        EXPECT_EQ(calls[1].ints, (std::vector<long long>{1, kRead, 3, 4, 4, c.number, 5, 10528, 0, 4, 4, 0}));
        EXPECT_EQ(calls[1].data, std::vector<uint8_t>(10528, 0)) << "the block is zeroed before the read";
    }
}

TEST_F(WifiAdv, BandwidthTableBothWays)
{
    // The order matters: the model is not reset between cases, so each text has to differ from the
    // one stored before it, starting from "80", or the first write would answer -4.
    struct Case {
        const char *text;
        uint8_t code;
    } const cases[] = {{"20", 2}, {"40", 3}, {"20/40", 4}, {"80", 5}, {"20/40/80", 0}};
    for (const Case &c : cases) {
        ass_wifi_adv_conf conf = zeroed();
        ASSERT_EQ(get_ass_wifi_adv_conf_by_mode(&conf, "5G"), 0);
        // Clears the text that was read before the new one goes in. Without it, "80" copied over
        // "20/40" would leave "40" behind its NUL, and the second write below would see a change
        // and answer 0 instead of -4.
        std::memset(conf.bandwidth, 0, sizeof conf.bandwidth);
        std::strcpy(conf.bandwidth, c.text);
        EXPECT_EQ(set_ass_wifi_adv_conf(&conf), 0) << c.text;
        EXPECT_EQ(model.radio(1).bandwidth_code, c.code) << c.text;

        // Read back, code 0 included, the text is the one written.
        ass_wifi_adv_conf back = filled(0x11);
        ASSERT_EQ(get_ass_wifi_adv_conf_by_mode(&back, "5G"), 0);
        expect_text(back.bandwidth, c.text, 0x11);
        // ...so writing the same again changes nothing.
        EXPECT_EQ(set_ass_wifi_adv_conf(&conf), -4) << c.text;
    }
}

TEST_F(WifiAdv, ACodeWithoutATextLeavesTheCallersBandwidth)
{
    // Code 7 is none of the codes in the table (0, 2, 3, 4 and 5), so the read has no text to
    // give. It still succeeds and fills the other fields.
    store(0, [](wl_radio_cfg &b) { b.bandwidth_code = 7; });
    ass_wifi_adv_conf out = filled(0x33);
    ASSERT_EQ(get_ass_wifi_adv_conf_by_mode(&out, "2.4G"), 0);
    EXPECT_EQ(std::string(out.bandwidth, sizeof out.bandwidth), std::string(16, '\x33'));
    EXPECT_EQ(out.channel, 6u);
}

TEST_F(WifiAdv, UnchangedRecordGivesMinusFourAndWritesNothing)
{
    ass_wifi_adv_conf conf = zeroed();
    ASSERT_EQ(get_ass_wifi_adv_conf_by_mode(&conf, "2.4G"), 0);
    EXPECT_EQ(set_ass_wifi_adv_conf(&conf), -4);

    // aux_value never counts as a change.
    conf.aux_value = 99;
    EXPECT_EQ(set_ass_wifi_adv_conf(&conf), -4);
    EXPECT_EQ(count_of(kWrite), 0u);
    EXPECT_EQ(model.radio(0).aux_value, 6);

    // Stale bytes after a text's NUL do count: the block goes back as it was.
    const wl_radio_cfg before = model.radio(0);
    // The read writes each text and its NUL only, so 0x5A stays in the rest of both text fields.
    // The record then differs from the library's own reading although every value is the same, and
    // the write is sent.
    ass_wifi_adv_conf stale = filled(0x5A);
    ASSERT_EQ(get_ass_wifi_adv_conf_by_mode(&stale, "2.4G"), 0);
    EXPECT_EQ(set_ass_wifi_adv_conf(&stale), 0);
    EXPECT_EQ(count_of(kWrite), 1u);
    EXPECT_EQ(std::memcmp(&model.radio(0), &before, sizeof before), 0);
}

TEST_F(WifiAdv, WriteStoresTheLowByteOfTheChannelAndKeepsEveryOtherByte)
{
    // Copied before the write, so comparing whole blocks at the end also covers the reserved
    // bytes, which must come back exactly as they were read.
    wl_radio_cfg expected = model.radio(1);
    ass_wifi_adv_conf conf = zeroed();
    ASSERT_EQ(get_ass_wifi_adv_conf_by_mode(&conf, "5G"), 0);
    // The block has one byte for the channel: 300 = 256 + 44, so 44 is stored, and 44 is what a
    // later read reports.
    conf.channel = 300;
    std::strcpy(conf.bandwidth, "40");
    ASSERT_EQ(set_ass_wifi_adv_conf(&conf), 0);

    expected.channel = 44;
    expected.bandwidth_code = WL_BANDWIDTH_40;
    expected.aux_value = 44; // applied by the service
    EXPECT_EQ(std::memcmp(&model.radio(1), &expected, sizeof expected), 0);
    EXPECT_EQ(model.radio(0).channel, 6) << "the other band is untouched";

    ass_wifi_adv_conf back = zeroed();
    ASSERT_EQ(get_ass_wifi_adv_conf_by_mode(&back, "5G"), 0);
    EXPECT_EQ(back.channel, 44u);
    EXPECT_EQ(text(back.bandwidth), "40");
}

TEST_F(WifiAdv, BandwidthOutsideTheTableKeepsTheStoredCode)
{
    struct Case {
        const char *name;
        uint32_t channel;
        uint8_t stored_channel;
    } const cases[] = {{"with a new channel", 11, 11}, {"with the same channel", 6, 6}};
    // With the same channel the record still differs from the stored settings by its text "160",
    // so the answer is 0 and not -4, and a write goes out that carries the old values.
    for (const Case &c : cases) {
        // The first case leaves channel 11 stored and one write recorded; both would spoil the
        // second case.
        model.reset();
        tavrin_fake::clear_calls();
        const wl_radio_cfg before = model.radio(0);
        ass_wifi_adv_conf conf = zeroed();
        ASSERT_EQ(get_ass_wifi_adv_conf_by_mode(&conf, "2.4G"), 0);
        conf.channel = c.channel;
        std::strcpy(conf.bandwidth, "160");
        EXPECT_EQ(set_ass_wifi_adv_conf(&conf), 0) << c.name;
        EXPECT_EQ(count_of(kWrite), 1u) << c.name;
        EXPECT_EQ(model.radio(0).channel, c.stored_channel) << c.name;
        EXPECT_EQ(model.radio(0).bandwidth_code, before.bandwidth_code) << c.name;
    }
}

TEST_F(WifiAdv, GetAllFillsAtMostTwoRecords)
{
    ass_wifi_adv_conf out[5];
    std::memset(out, 0x5A, sizeof out);
    EXPECT_EQ(get_all_ass_wifi_adv_conf(out, 5), 2);
    EXPECT_EQ(text(out[0].band), "2.4G");
    EXPECT_EQ(out[0].channel, 6u);
    EXPECT_EQ(text(out[1].band), "5G");
    EXPECT_EQ(text(out[1].bandwidth), "80");
    const std::string untouched(3 * sizeof(ass_wifi_adv_conf), '\x5A');
    // Compares the raw bytes of the last three records, so a write anywhere behind the second one
    // shows.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&out[2]), untouched.size()), untouched);

    tavrin_fake::clear_calls();
    std::memset(out, 0x5A, sizeof out);
    EXPECT_EQ(get_all_ass_wifi_adv_conf(out, 1), 1);
    EXPECT_EQ(text(out[0].band), "2.4G");
    EXPECT_EQ(out[1].channel, 0x5A5A5A5Au);
    // With room for one record, band 1 is not even queried.
    EXPECT_EQ(requests(), (std::vector<std::pair<long long, long long>>{{kQuery, 0}, {kRead, 0}}));
}

TEST_F(WifiAdv, UnavailableBand)
{
    // One condition has three codes, depending on the call: -4 from the read by mode, -3 from the
    // write, whose own read of the current settings fails, and -2 from the read of all bands.
    model.set_band_answer(1, 0);
    ass_wifi_adv_conf out = filled(0x77);
    EXPECT_EQ(get_ass_wifi_adv_conf_by_mode(&out, "5G"), -4);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&out), sizeof out), std::string(40, '\x77'));
    EXPECT_EQ(count_of(kRead), 0u) << "no read after the band query answered 0";

    ass_wifi_adv_conf conf = zeroed();
    std::strcpy(conf.band, "5G");
    conf.channel = 40;
    EXPECT_EQ(set_ass_wifi_adv_conf(&conf), -3);
    EXPECT_EQ(count_of(kWrite), 0u);

    ass_wifi_adv_conf all[2];
    std::memset(all, 0x77, sizeof all);
    // A failure at band 1 gives the error code and not the count 1, although record 0 has been
    // filled by then.
    EXPECT_EQ(get_all_ass_wifi_adv_conf(all, 2), -2);
    EXPECT_EQ(text(all[0].band), "2.4G") << "band 0 is complete";
    EXPECT_EQ(text(all[0].bandwidth), "20/40");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&all[1]), 40), std::string(40, '\x77'));

    // Band 0 unavailable: band 1 is never asked.
    model.set_band_answer(1, 1);
    model.set_band_answer(0, 0);
    tavrin_fake::clear_calls();
    EXPECT_EQ(get_all_ass_wifi_adv_conf(all, 2), -2);
    EXPECT_EQ(requests(), (std::vector<std::pair<long long, long long>>{{kQuery, 0}}));
}

TEST_F(WifiAdv, ReadFailureCodes)
{
    // By mode: the record stays untouched.
    model.fail(kRead, -7, 1);
    ass_wifi_adv_conf out = filled(0x44);
    EXPECT_EQ(get_ass_wifi_adv_conf_by_mode(&out, "2.4G"), -5);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&out), sizeof out), std::string(40, '\x44'));

    // All, band 0 failing: its band text is written already.
    model.fail(kRead, -7, 1);
    ass_wifi_adv_conf all[2];
    std::memset(all, 0x44, sizeof all);
    EXPECT_EQ(get_all_ass_wifi_adv_conf(all, 2), -3);
    expect_text(all[0].band, "2.4G", 0x44);
    EXPECT_EQ(all[0].channel, 0x44444444u);
    EXPECT_EQ(all[1].channel, 0x44444444u);

    // All, band 1 failing: band 0 complete, band 1 with its band text only.
    model.fail(kRead, -7, 1, 1);
    std::memset(all, 0x44, sizeof all);
    EXPECT_EQ(get_all_ass_wifi_adv_conf(all, 2), -3);
    EXPECT_EQ(all[0].channel, 6u);
    expect_text(all[1].band, "5G", 0x44);
    EXPECT_EQ(all[1].channel, 0x44444444u);

    // No service at all: the transport failure of the band query is not 0,
    // so the read goes on and fails.
    tavrin_fake::unroute(tavrin_host::service_path(1));
    EXPECT_EQ(get_ass_wifi_adv_conf_by_mode(&out, "5G"), -5);
    EXPECT_EQ(get_all_ass_wifi_adv_conf(all, 2), -3);
}

TEST_F(WifiAdv, ArgumentsAreCheckedBeforeAnyRequest)
{
    // Every request would fail: only the argument checks can answer.
    model.fail(0, -9, 0);
    ass_wifi_adv_conf out = zeroed();
    struct ByMode {
        ass_wifi_adv_conf *out;
        const char *band;
        int result;
    } const by_mode[] = {
        {nullptr, "2.4G", -1},
        {&out, nullptr, -1},
        {nullptr, "5g", -1},
        {&out, "5g", -2},
        {&out, "2.4g", -2},
        {&out, "2.4G ", -2},
        {&out, "", -2},
        {&out, "5", -2},
    };
    for (const ByMode &c : by_mode)
        EXPECT_EQ(get_ass_wifi_adv_conf_by_mode(c.out, c.band), c.result) << (c.band ? c.band : "(null)");

    EXPECT_EQ(get_all_ass_wifi_adv_conf(nullptr, 2), -1);
    EXPECT_EQ(get_all_ass_wifi_adv_conf(&out, 0), -1);
    EXPECT_EQ(get_all_ass_wifi_adv_conf(&out, -1), -1);

    EXPECT_EQ(set_ass_wifi_adv_conf(nullptr), -1);
    for (const char *band : {"5g", "2.4G ", "", "2"}) {
        ass_wifi_adv_conf conf = zeroed();
        std::strcpy(conf.band, band);
        EXPECT_EQ(set_ass_wifi_adv_conf(&conf), -2) << band;
    }
    // The codes alone could also come from a failed request; the empty list shows that nothing was
    // sent.
    EXPECT_TRUE(requests().empty());
}

// Follows one write through its steps, each failure placed one step later: reading the current
// settings (-3), comparing (-4), reading the block again (-5) and writing it back (-6).
TEST_F(WifiAdv, WriteFailureCodesInTheOrderOfTheSteps)
{
    ass_wifi_adv_conf conf = zeroed();
    ASSERT_EQ(get_ass_wifi_adv_conf_by_mode(&conf, "5G"), 0);
    conf.channel = 149;
    const wl_radio_cfg before = model.radio(1);

    // The current settings cannot be read: -3, whatever the read's code.
    model.fail(kRead, -7, 1);
    EXPECT_EQ(set_ass_wifi_adv_conf(&conf), -3);

    // The record changes nothing: -4 before the block is read or written.
    ass_wifi_adv_conf same = zeroed();
    ASSERT_EQ(get_ass_wifi_adv_conf_by_mode(&same, "5G"), 0);
    // Armed so that a write sent by mistake would show as a failure. The unchanged record sends
    // none, so the failure is still pending afterwards.
    model.fail(kWrite, -8, 1);
    tavrin_fake::clear_calls();
    EXPECT_EQ(set_ass_wifi_adv_conf(&same), -4);
    EXPECT_EQ(requests(), (std::vector<std::pair<long long, long long>>{{kQuery, 1}, {kRead, 1}}));

    // The block itself cannot be read (the second read of the call): -5.
    model.fail(kWrite, 0);
    // The first read of the call serves the comparison and has to succeed; only the second fetches
    // the block that is to be changed.
    fail_nth(kRead, 2, -7);
    tavrin_fake::clear_calls();
    EXPECT_EQ(set_ass_wifi_adv_conf(&conf), -5);
    EXPECT_EQ(count_of(kRead), 2u);
    EXPECT_EQ(count_of(kWrite), 0u);

    // Writing it back fails: -6, and the service keeps what it had.
    tavrin_fake::reset();
    tavrin_sim::route_in_process(model);
    model.fail(kWrite, -8, 1);
    EXPECT_EQ(set_ass_wifi_adv_conf(&conf), -6);
    EXPECT_EQ(std::memcmp(&model.radio(1), &before, sizeof before), 0);

    // The failure was good for one request, so the same record now goes through; 149 fits in a
    // byte and is stored whole.
    EXPECT_EQ(set_ass_wifi_adv_conf(&conf), 0);
    EXPECT_EQ(model.radio(1).channel, 149);
}

} // namespace
