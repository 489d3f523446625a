// What set_ass_wisp_conf sends: both records byte for byte, as one table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "assist.h"
#include "services/wisp.h"
#include "tavrin_fake.h"

// Built by a C compiler, hence the C linkage; the last test compares its return value with sizes
// written out as numbers.
extern "C" int wisp_abi_checked_in_c(void);

namespace {

// What the service end saw of a request. The two records stay zeroed unless the matching argument
// was a buffer of exactly the record's size, so a malformed argument shows up as a byte difference
// as well.
struct sent {
    int calls = 0;
    uint32_t command = 0;
    ipc_arg args[3]{};
    wisp_ssid_rec ssid{};
    wisp_radio_rec radio{};
};

// Serves WISP_PATH in-process: keeps what arrives and answers `result`.
void capture(sent *out, int result)
{
    // The handler keeps the pointer `out`, so the object must outlive any request sent while this
    // route stands. The tests call reset() before they route to a new one.
    tavrin_fake::route(WISP_PATH, [out, result](uint32_t command, ipc_arg *args) {
        ++out->calls;
        out->command = command;
        // This copies only the descriptors, which hold addresses. The records behind them are
        // copied below, during the request, since the sender need not keep them once the call has
        // returned.
        std::memcpy(out->args, args, sizeof out->args);
        // The length is compared before the copy, so a short buffer is never read past its end.
        if (args[0].kind == IPC_KIND_BUFFER && args[0].length == sizeof out->ssid)
            std::memcpy(&out->ssid, reinterpret_cast<void *>(static_cast<uintptr_t>(args[0].value)), sizeof out->ssid);
        if (args[1].kind == IPC_KIND_BUFFER && args[1].length == sizeof out->radio)
            std::memcpy(&out->radio, reinterpret_cast<void *>(static_cast<uintptr_t>(args[1].value)),
                        sizeof out->radio);
        return result;
    });
}

// A valid network that the cases alter one or two fields at a time. base_expected() is its
// counterpart on the sending side, so a value changed here must be changed there too.
ass_wisp_conf base_conf()
{
    ass_wisp_conf c;
    // Clears what lies behind each text's NUL, so a case feeds the library the same bytes on every
    // run.
    std::memset(&c, 0, sizeof c);
    std::strcpy(c.ssid, "home");
    const uint8_t bssid[6] = {0x00, 0x11, 0x22, 0xaa, 0xbb, 0xcc};
    std::memcpy(c.bssid, bssid, 6);
    std::strcpy(c.key, "correct horse");
    std::strcpy(c.security, "wpa2psk");
    std::strcpy(c.cipher, "aes");
    c.channel = 6;
    std::strcpy(c.bandwidth, "20");
    return c;
}

// The records for an unaltered base_conf(), written by hand rather than derived with the library's
// own code.
void base_expected(wisp_ssid_rec *s, wisp_radio_rec *r)
{
    std::memset(s, 0, sizeof *s);
    std::memset(r, 0, sizeof *r);
    std::strcpy(s->ssid, "home");
    // Copies 13 characters without a NUL; the zeros after them come from the memset above.
    std::memcpy(s->key, "correct horse", 13);
    // The record carries its own size, the same 64 that the argument's length must state.
    r->size = 64;
    const uint8_t bssid[6] = {0x00, 0x11, 0x22, 0xaa, 0xbb, 0xcc};
    std::memcpy(r->bssid, bssid, 6);
    r->channel = 6;
    r->bandwidth = 20;
    // The names travel as codes: "wpa2psk" as 7 and, below, "aes" as 3.
    r->security = 7;
    r->cipher = 3;
}

// The first byte where the records differ, or -1. Only the offset is
// reported: the bytes may be a key's.
int first_difference(const void *a, const void *b, size_t size)
{
    const auto *x = static_cast<const uint8_t *>(a), *y = static_cast<const uint8_t *>(b);
    for (size_t i = 0; i < size; ++i)
        if (x[i] != y[i])
            return static_cast<int>(i);
    return -1;
}

// Each case alters the configuration and the expected records in step, so it states only what
// differs from the base network. Whole records are compared, which also catches a change that
// spills into a neighbouring field.
TEST(WispSend, BothRecordsByteForByte)
{
    // The lambdas below refer to these strings, so they must live as long as the table. Skipping 8
    // of the 40 characters gives the 32-character SSID.
    const std::string s40(40, 's'), k64(64, 'k');
    // The unusual inputs fix how values are narrowed. Bandwidths other than the known texts become
    // 0, unknown security and cipher names become 255, and a channel keeps its low 16 bits: 65542
    // is 65536 + 6 and arrives as 6, while -1 arrives as 0xffff.
    const struct {
        const char *name;
        std::function<void(ass_wisp_conf &)> change;
        std::function<void(wisp_ssid_rec &, wisp_radio_rec &)> expect;
    } cases[] = {
        {"bandwidth 20", [](ass_wisp_conf &) {}, [](wisp_ssid_rec &, wisp_radio_rec &) {}},
        {"bandwidth 40", [](ass_wisp_conf &c) { std::strcpy(c.bandwidth, "40"); },
         [](wisp_ssid_rec &, wisp_radio_rec &r) { r.bandwidth = 40; }},
        {"bandwidth 20/40", [](ass_wisp_conf &c) { std::strcpy(c.bandwidth, "20/40"); },
         [](wisp_ssid_rec &, wisp_radio_rec &r) { r.bandwidth = 40; }},
        {"bandwidth 80", [](ass_wisp_conf &c) { std::strcpy(c.bandwidth, "80"); },
         [](wisp_ssid_rec &, wisp_radio_rec &r) { r.bandwidth = 80; }},
        {"bandwidth 160", [](ass_wisp_conf &c) { std::strcpy(c.bandwidth, "160"); },
         [](wisp_ssid_rec &, wisp_radio_rec &r) { r.bandwidth = 0; }},
        {"bandwidth 20/40/80", [](ass_wisp_conf &c) { std::strcpy(c.bandwidth, "20/40/80"); },
         [](wisp_ssid_rec &, wisp_radio_rec &r) { r.bandwidth = 0; }},
        {"bandwidth empty", [](ass_wisp_conf &c) { c.bandwidth[0] = 0; },
         [](wisp_ssid_rec &, wisp_radio_rec &r) { r.bandwidth = 0; }},
        {"32-character SSID", [&](ass_wisp_conf &c) { std::strcpy(c.ssid, s40.c_str() + 8); },
         [&](wisp_ssid_rec &s, wisp_radio_rec &) { std::memcpy(s.ssid, s40.data(), 32); }},
        // A 40-character text at byte 0 runs on over `bssid` into `key`.
        {"40-character SSID",
         [&](ass_wisp_conf &c) { std::memcpy(reinterpret_cast<char *>(&c), s40.c_str(), 41); },
         [&](wisp_ssid_rec &s, wisp_radio_rec &r) {
             // Bytes 0 to 39 of the configuration are now 's' and byte 40 is the NUL. The SSID is
             // still cut at 32 characters.
             std::memcpy(s.ssid, s40.data(), 32);
             // The key's text starts at byte 39, so it reads as a single 's' ended by the NUL.
             // What remains of "correct horse" behind that NUL must not be sent, hence the
             // clearing first.
             std::memset(s.key, 0, sizeof s.key);
             s.key[0] = 's';
             std::memset(r.bssid, 's', sizeof r.bssid);
         }},
        {"SSID field without NUL", [](ass_wisp_conf &c) { std::memset(c.ssid, 'x', sizeof c.ssid); },
         [](wisp_ssid_rec &s, wisp_radio_rec &) { std::memset(s.ssid, 'x', 32); }},
        {"64-character key", [&](ass_wisp_conf &c) { std::strcpy(c.key, k64.c_str()); },
         [&](wisp_ssid_rec &s, wisp_radio_rec &) { std::memcpy(s.key, k64.data(), 64); }},
        {"key field without NUL", [](ass_wisp_conf &c) { std::memset(c.key, 'q', sizeof c.key); },
         [](wisp_ssid_rec &s, wisp_radio_rec &) { std::memset(s.key, 'q', 64); }},
        {"empty key", [](ass_wisp_conf &c) { c.key[0] = 0; },
         [](wisp_ssid_rec &s, wisp_radio_rec &) { std::memset(s.key, 0, sizeof s.key); }},
        {"channel 65542", [](ass_wisp_conf &c) { c.channel = 65542; },
         [](wisp_ssid_rec &, wisp_radio_rec &r) { r.channel = 6; }},
        {"channel -1", [](ass_wisp_conf &c) { c.channel = -1; },
         [](wisp_ssid_rec &, wisp_radio_rec &r) { r.channel = 0xffff; }},
        {"security in capitals", [](ass_wisp_conf &c) { std::strcpy(c.security, "WPA2PSK"); },
         [](wisp_ssid_rec &, wisp_radio_rec &r) { r.security = 255; }},
        {"open network", [](ass_wisp_conf &c) {
             // "none" is a known cipher with code 0, unlike an unknown name, which gives 255.
             std::strcpy(c.security, "open");
             std::strcpy(c.cipher, "none"); },
         [](wisp_ssid_rec &, wisp_radio_rec &r) { r.security = 0, r.cipher = 0; }},
        {"unknown cipher", [](ass_wisp_conf &c) { std::strcpy(c.cipher, "ccmp"); },
         [](wisp_ssid_rec &, wisp_radio_rec &r) { r.cipher = 255; }},
        {"mixed modes", [](ass_wisp_conf &c) {
             // Mixed modes have names and codes of their own: 8 beside the 7 of wpa2psk, 4 beside
             // the 3 of aes.
             std::strcpy(c.security, "wpapskwpa2psk");
             std::strcpy(c.cipher, "aestkip"); },
         [](wisp_ssid_rec &, wisp_radio_rec &r) { r.security = 8, r.cipher = 4; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's route, whose handler points at a `sent` that no longer exists.
        tavrin_fake::reset();
        sent got;
        capture(&got, 0);
        ass_wisp_conf conf = base_conf();
        c.change(conf);
        wisp_ssid_rec want_ssid;
        wisp_radio_rec want_radio;
        base_expected(&want_ssid, &want_radio);
        c.expect(want_ssid, want_radio);

        // A failed ASSERT leaves the whole test, not just this case: without exactly one request
        // the checks below would mean nothing.
        ASSERT_EQ(set_ass_wisp_conf(&conf), 0);
        ASSERT_EQ(got.calls, 1);
        // The command and the lengths are written as numbers, so a changed constant or structure
        // in a header fails here.
        EXPECT_EQ(got.command, 9u);
        EXPECT_EQ(got.args[0].kind, IPC_KIND_BUFFER);
        EXPECT_EQ(got.args[0].length, 202u);
        EXPECT_EQ(got.args[1].kind, IPC_KIND_BUFFER);
        EXPECT_EQ(got.args[1].length, 64u);
        EXPECT_EQ(got.args[2].kind, IPC_KIND_INT);
        EXPECT_EQ(got.args[2].length, 4u);
        EXPECT_EQ(got.args[2].value, 0u);
        EXPECT_EQ(first_difference(&got.ssid, &want_ssid, sizeof want_ssid), -1) << "wisp_ssid_rec";
        EXPECT_EQ(first_difference(&got.radio, &want_radio, sizeof want_radio), -1) << "wisp_radio_rec";
        // Byte 201 is the record's last. These two are checked apart from the table, so they must
        // be 0 whatever a case expects.
        const auto *ssid_bytes = reinterpret_cast<const uint8_t *>(&got.ssid);
        EXPECT_EQ(ssid_bytes[130], 0);
        EXPECT_EQ(ssid_bytes[201], 0);
    }
}

TEST(WispSend, FailuresAndNull)
{
    tavrin_fake::reset();
    sent got;
    capture(&got, 3);
    ass_wisp_conf conf = base_conf();
    // The service's own code, 3, does not reach the caller: a refusal and a missing service both
    // come back as -2, while -1 is kept for a null record.
    EXPECT_EQ(set_ass_wisp_conf(&conf), -2) << "the service refused";
    EXPECT_EQ(got.calls, 1);

    EXPECT_EQ(set_ass_wisp_conf(nullptr), -1);
    EXPECT_EQ(got.calls, 1) << "a null record sends nothing";

    tavrin_fake::reset(); // nothing serves WISP_PATH now
    EXPECT_EQ(set_ass_wisp_conf(&conf), -2) << "no service";
}

// A host whose bandwidth field is shorter than ours: no more than the text
// and its NUL (at most 6 bytes) is read, which the address sanitizer checks.
TEST(WispSend, ShortBandwidthFieldOfTheHost)
{
    // "2" gives 0 although "20" begins with it: the whole text must match, not a prefix.
    const struct {
        const char *text;
        uint16_t mhz;
    } cases[] = {{"20/40", 40}, {"80", 80}, {"2", 0}, {"", 0}, {"160", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        tavrin_fake::reset();
        sent got;
        capture(&got, 0);
        // The block ends right behind the text's NUL, so "20/40" leaves 6 bytes for the field and
        // "" leaves 1.
        const size_t size = offsetof(ass_wisp_conf, bandwidth) + std::strlen(c.text) + 1;
        // Allocated at the exact size, so that reading a single byte too many leaves the heap
        // block and is reported.
        auto *block = static_cast<char *>(std::malloc(size));
        ass_wisp_conf full = base_conf();
        std::memcpy(block, &full, offsetof(ass_wisp_conf, bandwidth));
        std::memcpy(block + offsetof(ass_wisp_conf, bandwidth), c.text, std::strlen(c.text) + 1);
        // The block is smaller than the type it is cast to, so the library must not copy the
        // structure as a whole.
        EXPECT_EQ(set_ass_wisp_conf(reinterpret_cast<const ass_wisp_conf *>(block)), 0);
        EXPECT_EQ(got.radio.bandwidth, c.mhz);
        std::free(block);
    }
}

// 202 and 64 are the record lengths that the first test finds in the arguments.
TEST(WispRecords, LayoutSameInC) { EXPECT_EQ(wisp_abi_checked_in_c(), 252 + 202 + 64); }

} // namespace
