// get_ass_dev_info on a record prefilled with a pattern, so that each case
// sees exactly which bytes are written, against scripted platform answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "assist.h"
#include "tavrin_device.h"
#include "tavrin_fake.h"
#include "tavrin_netif.h"
#include "tavrin_wan.h"

namespace {

// Runs get_ass_dev_info against a record painted with one byte value and judges it twice: by the
// fields it fills and by the byte ranges it leaves alone. The helpers script the platform's
// answers first, the call then runs, and written() counts the bytes of a range that no longer hold
// the pattern. Scripts and paint both come from SetUp, so tests that go through several cases call
// it again before each one. The byte offsets passed to written() follow the record's layout and
// must move with it.
constexpr uint8_t PATTERN = 0x5a;

void wan_mode(uint32_t mode)
{
    // The script stands in for the platform: it fills the caller's struct through the first
    // pointer argument. The caller has to set unit to 1 before the call, which is checked here on
    // every use.
    tavrin_fake::script("get_wan_config", [mode](tavrin_fake::fake_call &c) {
        auto *w = static_cast<wan_config *>(c.ptrs[0]);
        EXPECT_EQ(w->unit, 1u);
        w->mode = mode;
        return 0;
    });
}

// get_ifip_by_uiname for `name`: filled with `addr` and two words, or failing.
void uplink_answers(bool wan1, bool wisp)
{
    tavrin_fake::script(
        "get_ifip_by_uiname",
        [wan1, wisp](tavrin_fake::fake_call &c) {
            // Any name other than WAN1 takes the wisp answer, so the two uplinks get different
            // addresses and words (11 and 12 against 21 and 22) and a mix-up of the fields shows.
            const bool ok = c.text == "WAN1" ? wan1 : wisp;
            if (!ok)
                return -1;
            auto *r = static_cast<ifip_info *>(c.ptrs[0]);
            std::snprintf(r->addr, sizeof r->addr, "%s", c.text == "WAN1" ? "10.0.0.2" : "172.16.0.9");
            r->mask = c.text == "WAN1" ? 11u : 21u;
            r->gateway = c.text == "WAN1" ? 12u : 22u;
            return 0;
        },
        -1);
}

void text_answer(const char *call, const std::string &text)
{
    tavrin_fake::script(call, [text](tavrin_fake::fake_call &c) {
        EXPECT_EQ(c.ints, (std::vector<long long>{128}));
        // Only the characters are copied, no NUL, and at most 128 of them. A shorter text
        // therefore ends only if the caller's buffer already held a zero behind it.
        std::memcpy(c.ptrs[0], text.data(), text.size() < 128 ? text.size() : 128);
        return 0;
    });
}

// The bytes of `info` from `from` (inclusive) to `to` (exclusive) that
// differ from the pattern.
int written(const ass_dev_info &info, size_t from, size_t to)
{
    const auto *b = reinterpret_cast<const uint8_t *>(&info);
    int n = 0;
    // A byte written with the value 0x5a itself is not counted. That is also the letter Z, so
    // ranges should not cover text that may contain it.
    for (size_t i = from; i < to; ++i)
        n += b[i] != PATTERN;
    return n;
}

struct Prefilled : ::testing::Test {
    void SetUp() override
    {
        tavrin_fake::reset();
        std::memset(&info, PATTERN, sizeof info);
    }
    ass_dev_info info;
};

TEST_F(Prefilled, Versions)
{
    struct row {
        const char *text;
        const char *version; // null: not written
    };
    // Fills the whole 128-byte answer without a dash or a NUL. It has to outlive the rows, which
    // keep a pointer into it.
    const std::string no_nul(128, 'V');
    // The version is the text before the dash, and without a dash nothing is written. A text
    // containing Z9KP gives Z9K wherever it stands, even when a dash would have cut it elsewhere:
    // V1-Z9KP gives Z9K, not V1. A leading dash gives an empty version, which is written.
    const row rows[] = {
        {"V2.3.1-B7", "V2.3.1"},
        {"Z9KP-V1", "Z9K"},
        {"V1-Z9KP", "Z9K"},
        {"xZ9KPx", "Z9K"},
        {"V2.3.1", nullptr},
        {"-x", ""},
        {no_nul.c_str(), nullptr},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        // The framework runs SetUp once per test, so each row repeats it to drop the last row's
        // scripts and paint the record again.
        SetUp();
        wan_mode(2);
        text_answer("get_device_version", r.text);
        ASSERT_EQ(get_ass_dev_info(&info), 0);
        if (!r.version) {
            EXPECT_EQ(written(info, 68, 196), 0);
            continue;
        }
        EXPECT_STREQ(info.version, r.version);
        // The count starts behind the text, since the Z of Z9K equals the pattern. For V2.3.1 the
        // range is bytes 74 to 194, which makes 121, or 127 - 6, all of them NUL.
        EXPECT_EQ(written(info, 68 + std::strlen(r.version), 195), static_cast<int>(127 - std::strlen(r.version)))
            << "NUL up to byte 126 of the field";
        EXPECT_EQ(static_cast<uint8_t>(info.version[127]), PATTERN) << "the field's last byte is the caller's";
    }
}

TEST_F(Prefilled, LongTextsEndWithinTheirFields)
{
    wan_mode(2);
    // 126 letters and "-B" fill the 128 bytes exactly, so the longest version cut at a dash here
    // ends with its NUL at index 126 and still leaves index 127 alone.
    text_answer("get_device_version", std::string(126, 'A') + "-B");
    text_answer("get_update_model", std::string(128, 'M')); // no NUL at all
    ASSERT_EQ(get_ass_dev_info(&info), 0);
    EXPECT_EQ(std::string(info.version), std::string(126, 'A'));
    EXPECT_EQ(static_cast<uint8_t>(info.version[127]), PATTERN);
    // Unlike the version, the model uses its last byte: 128 letters come in, 127 are kept and
    // index 127 becomes the NUL.
    EXPECT_EQ(std::string(info.model, 127), std::string(127, 'M'));
    EXPECT_EQ(info.model[127], '\0') << "a 127-character text still ends";
    EXPECT_EQ(written(info, 324, 580), 0);
    EXPECT_EQ(written(info, 586, 588), 0);
}

TEST_F(Prefilled, ModesAndAddresses)
{
    struct row {
        uint32_t mode;
        bool wan1_ok, wisp_ok;
        bool valid, wan1_written, wisp_written;
    };
    // Mode 2 asks for the wisp uplink only, so wan1 stays unwritten even where it would answer.
    // Mode 3 asks for both, and one answer is enough to set addr_valid, while the uplink that
    // failed keeps the caller's bytes.
    const row rows[] = {
        {2, true, true, true, false, true},
        {2, true, false, false, false, false},
        {3, true, true, true, true, true},
        {3, true, false, true, true, false},
        {3, false, true, true, false, true},
        {3, false, false, false, false, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << r.mode << " wan1 " << r.wan1_ok << " wisp " << r.wisp_ok);
        SetUp();
        wan_mode(r.mode);
        uplink_answers(r.wan1_ok, r.wisp_ok);
        ASSERT_EQ(get_ass_dev_info(&info), 0);
        EXPECT_EQ(tavrin_fake::calls_named("get_ifip_by_uiname").size(), r.mode == 3 ? 2u : 1u);
        if (r.valid)
            EXPECT_EQ(info.addr_valid, 1u);
        else
            EXPECT_EQ(written(info, 0, 4), 0) << "addr_valid keeps the caller's value";
        if (r.wan1_written) {
            EXPECT_STREQ(reinterpret_cast<const char *>(info.wan1_addr), "10.0.0.2");
            EXPECT_EQ(info.wan1_info_a, 11u);
            EXPECT_EQ(info.wan1_info_b, 12u);
        } else {
            EXPECT_EQ(written(info, 4, 28), 0);
        }
        if (r.wisp_written) {
            EXPECT_STREQ(reinterpret_cast<const char *>(info.wisp_addr), "172.16.0.9");
            EXPECT_EQ(info.wisp_info_a, 21u);
            EXPECT_EQ(info.wisp_info_b, 22u);
        } else {
            EXPECT_EQ(written(info, 28, 52), 0);
        }
    }
}

TEST_F(Prefilled, Interfaces)
{
    wan_mode(2);
    tavrin_fake::script(
        "qv_get_if",
        [](tavrin_fake::fake_call &c) {
            auto *r = static_cast<qv_if *>(c.ptrs[0]);
            // Interface 1 gets 100 to 103 and interface 2 gets 200 to 203, and the hardware
            // address ends in the number, so each field tells which interface it came from.
            for (int i = 0; i < 4; ++i)
                r->info[i] = 100u * static_cast<uint32_t>(c.ints[0]) + static_cast<uint32_t>(i);
            const uint8_t mac[6] = {2, 4, 6, 8, 10, static_cast<uint8_t>(c.ints[0])};
            std::memcpy(r->mac, mac, sizeof mac);
            return 0;
        },
        2);
    ASSERT_EQ(get_ass_dev_info(&info), 0);
    EXPECT_EQ(info.if1_info[0], 100u);
    EXPECT_EQ(info.if1_info[3], 103u);
    const uint8_t mac2[6] = {2, 4, 6, 8, 10, 2};
    EXPECT_EQ(std::memcmp(info.if2_mac, mac2, 6), 0);

    SetUp();
    wan_mode(2);
    tavrin_fake::fail("qv_get_if", -1, 2); // null for both
    ASSERT_EQ(get_ass_dev_info(&info), 0);
    // Bytes 52 to 67 are if1_info, and 580 to 587 hold if2_mac with the two bytes after it.
    EXPECT_EQ(written(info, 52, 68), 0);
    EXPECT_EQ(written(info, 580, 588), 0);
}

TEST_F(Prefilled, FailuresAndNull)
{
    EXPECT_EQ(get_ass_dev_info(nullptr), -1);
    tavrin_fake::fail("get_wan_config", -1);
    EXPECT_EQ(get_ass_dev_info(&info), -2);
    EXPECT_EQ(written(info, 0, sizeof info), 0) << "nothing written";
    // The null record was refused without a platform call, and the failed get_wan_config stopped
    // the second call before any other, so the journal holds just that one.
    EXPECT_EQ(tavrin_fake::calls().size(), 1u);

    // Every later call failing only leaves fields unwritten.
    wan_mode(3);
    tavrin_fake::fail("get_ifip_by_uiname", -1, 2);
    tavrin_fake::fail("qv_get_if", -1, 2);
    tavrin_fake::fail("get_device_version", -1);
    tavrin_fake::fail("get_update_model", -1);
    // The record needs no new paint here, because the failed call above was shown to leave every
    // byte alone.
    EXPECT_EQ(get_ass_dev_info(&info), 0);
    EXPECT_EQ(written(info, 0, 68), 0);
    EXPECT_EQ(written(info, 68, sizeof info), 0) << "no text read, none written";
}

TEST_F(Prefilled, TheSimulatedRouter)
{
    // No script is set, so the answers come from the simulated router itself. Its version text
    // must hold a dash, or the field would still show the pattern.
    ASSERT_EQ(get_ass_dev_info(&info), 0);
    EXPECT_EQ(info.addr_valid, 1u);
    EXPECT_STREQ(reinterpret_cast<const char *>(info.wan1_addr), "10.0.0.2");
    EXPECT_STREQ(info.version, "V1.0.0");
    EXPECT_STREQ(info.model, "RT1");
}

} // namespace
