// The pure parts behind the LAN hosts: a neighbour message as a host (or
// not), the host events a stream of messages makes, and the lease files.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lan_watch.h"
#include "leases.h"
#include "linux_config.h"
#include "linux_event.h"
#include "neigh.h"
#include "neigh_message.h"
#include "tavrin_event.h"

using linux_test::neigh_fields;
using linux_test::neigh_message;
using tavrin_linux::neigh_info;

namespace {

// Gives the address in network byte order, the form it is compared in throughout. Text that
// inet_pton cannot read leaves the zeroed in_addr, so it yields 0 with no failure reported.
uint32_t ip_of(const char *text)
{
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return a.s_addr;
}

// Sends the fields through the builder and the parser, so the cases using it test neigh_parse too.
// EXPECT_EQ does not return early: after a failed parse the caller still gets n with whatever
// neigh_parse left in it.
neigh_info parsed(const neigh_fields &f)
{
    const auto m = neigh_message(f);
    neigh_info n;
    EXPECT_EQ(tavrin_linux::neigh_parse(m.data(), m.size(), &n), 0);
    return n;
}

TEST(Neighbour, WhichEntriesAreHostsAlive)
{
    struct Case {
        const char *what;
        neigh_fields f;
        bool alive;
    };
    // Starts from the default entry, reachable on interface 7 with both addresses, and applies the
    // one change a case is about, so a wrong answer points at that change.
    auto with = [](auto change) {
        neigh_fields f;
        change(f);
        return f;
    };
    const Case cases[] = {
        {"reachable", neigh_fields{}, true},
        {"stale", with([](neigh_fields &f) { f.state = NUD_STALE; }), true},
        {"delay", with([](neigh_fields &f) { f.state = NUD_DELAY; }), true},
        {"probe", with([](neigh_fields &f) { f.state = NUD_PROBE; }), true},
        {"permanent", with([](neigh_fields &f) { f.state = NUD_PERMANENT; }), true},
        {"failed", with([](neigh_fields &f) { f.state = NUD_FAILED; }), false},
        {"incomplete", with([](neigh_fields &f) { f.state = NUD_INCOMPLETE; }), false},
        {"noarp", with([](neigh_fields &f) { f.state = NUD_NOARP; }), false},
        {"another interface", with([](neigh_fields &f) { f.ifindex = 8; }), false},
        {"no hardware address", with([](neigh_fields &f) { f.mac = ""; }), false},
        {"a zero hardware address", with([](neigh_fields &f) { f.mac = std::string(6, '\0'); }), false},
        {"deleted", with([](neigh_fields &f) { f.type = RTM_DELNEIGH; }), false},
        {"address 0.0.0.0", with([](neigh_fields &f) { f.ip = "0.0.0.0"; }), false},
    };
    // 7 is the interface asked about and the default ifindex, so only the case that sets 8 is
    // refused for its interface.
    for (const Case &k : cases)
        EXPECT_EQ(tavrin_linux::neigh_alive(parsed(k.f), 7), k.alive) << k.what;
}

TEST(Neighbour, HostEntryCarriesAddressHardwareAddressAndName)
{
    const neigh_info n = parsed(neigh_fields{});
    lan_host_entry e;
    // Filled with 0xaa so that a field neigh_host_entry leaves unwritten fails the zero checks of
    // kind, aux and reserved_200 instead of passing by luck.
    std::memset(&e, 0xaa, sizeof e);
    char name[32];
    std::memset(name, 'x', sizeof name); // a full field: no NUL
    tavrin_linux::neigh_host_entry(n, name, &e);
    EXPECT_EQ(e.ip, ip_of("192.168.1.20"));
    // Compared by length, since a string comparison would stop at the zero bytes inside the
    // address.
    EXPECT_EQ(std::memcmp(e.mac, "\x02\0\0\0\0\x14", 6), 0);
    EXPECT_EQ(std::memcmp(e.name, name, 32), 0);
    EXPECT_EQ(e.state_bits, tavrin_linux::HOST_STATE_ACTIVE);
    EXPECT_EQ(e.kind, 0);
    EXPECT_EQ(e.aux, 0u);
    lan_host_entry zero{};
    EXPECT_EQ(std::memcmp(e.reserved_200, zero.reserved_200, sizeof e.reserved_200), 0);
}

TEST(Neighbour, MalformedOrForeignMessagesAreRefused)
{
    neigh_info n;
    auto m = neigh_message(neigh_fields{});
    EXPECT_EQ(tavrin_linux::neigh_parse(m.data(), m.size() - 1, &n), -1); // shorter than its length
    auto v6 = neigh_fields{};
    // 10 is AF_INET6 on Linux. The attributes stay those of an IPv4 neighbour, so the family alone
    // must cause the refusal.
    v6.family = 10;
    m = neigh_message(v6);
    EXPECT_EQ(tavrin_linux::neigh_parse(m.data(), m.size(), &n), -1);
    m = neigh_message(neigh_fields{});
    // The attribute starts at byte 28, after 16 of header and 12 of ndmsg. On a little-endian
    // machine this byte is the low one of rta_len, which goes from 8 to 200 in a message of 48
    // bytes.
    m[NLMSG_SPACE(sizeof(ndmsg))] = 200; // the first attribute claims more than there is
    EXPECT_EQ(tavrin_linux::neigh_parse(m.data(), m.size(), &n), -1);
    m = neigh_message(neigh_fields{});
    // Byte 4 begins nlmsg_type, right after the four-byte length, and everything else remains a
    // well-formed neighbour message.
    m[4] = RTM_NEWROUTE;
    EXPECT_EQ(tavrin_linux::neigh_parse(m.data(), m.size(), &n), -1);
}

TEST(HostEvents, AStreamOfNeighbourMessages)
{
    static tavrin_linux::lan_table table; // large: not on the stack
    // A static table keeps its entries when the test runs again in one process, as with
    // --gtest_repeat, and the first step needs an empty one.
    std::memset(&table, 0, sizeof table);
    struct Step {
        const char *what;
        neigh_fields f;
        int events;
        uint32_t code;
    };
    auto with = [](auto change) {
        neigh_fields f;
        change(f);
        return f;
    };
    // The order matters, as all steps share one table. The host that fails has already been
    // reported gone, so deleting it afterwards makes no second event, and its return counts as
    // new. The failing message carries the default hardware address ending in 14 although the
    // table was last told 99, so the host must be found by its IP address.
    const Step steps[] = {
        {"appears", neigh_fields{}, 1, HOST_EVENT_UP},
        {"only its state changes", with([](neigh_fields &f) { f.state = NUD_STALE; }), 0, 0},
        {"probing", with([](neigh_fields &f) { f.state = NUD_PROBE; }), 0, 0},
        {"a new hardware address", with([](neigh_fields &f) { f.mac = std::string("\x02\0\0\0\0\x99", 6); }), 1, HOST_EVENT_UP},
        {"fails", with([](neigh_fields &f) { f.state = NUD_FAILED; }), 1, HOST_EVENT_GONE},
        {"deleted after it failed", with([](neigh_fields &f) { f.type = RTM_DELNEIGH; }), 0, 0},
        {"an unknown one incomplete", with([](neigh_fields &f) { f.ip = "192.168.1.30"; f.state = NUD_INCOMPLETE; }), 0, 0},
        {"back", neigh_fields{}, 1, HOST_EVENT_UP},
        {"deleted", with([](neigh_fields &f) { f.type = RTM_DELNEIGH; f.state = NUD_STALE; }), 1, HOST_EVENT_GONE},
        {"on another interface", with([](neigh_fields &f) { f.ifindex = 3; }), 0, 0},
    };
    for (const Step &s : steps) {
        tavrin_linux::lan_change change{};
        // ASSERT rather than EXPECT: after one wrong step the table is no longer what the later
        // steps assume.
        ASSERT_EQ(tavrin_linux::lan_table_apply(&table, parsed(s.f), 7, &change), s.events) << s.what;
        if (s.events) {
            EXPECT_EQ(change.code, s.code) << s.what;
            EXPECT_EQ(change.ip, ip_of(s.f.ip.c_str())) << s.what;
        }
    }
    // The one host was deleted, and neither the incomplete neighbour nor the one on interface 3
    // may have left an entry behind.
    EXPECT_EQ(table.count, 0u);
}

TEST(HostEvents, TheMessageHasTheWordsTheModulesRead)
{
    uint8_t m[HOST_EVENT_SIZE];
    // A nonzero fill, so that words the function does not write are caught by the loop, which
    // expects 0 in each word other than the code, the group and the address.
    std::memset(m, 0xee, sizeof m);
    tavrin_linux::host_event_message(HOST_EVENT_GONE, ip_of("10.0.0.7"), m);
    uint32_t words[HOST_EVENT_SIZE / 4];
    std::memcpy(words, m, sizeof m);
    for (size_t i = 0; i < HOST_EVENT_SIZE / 4; ++i) {
        const uint32_t expected = i * 4 == HOST_EVENT_CODE_OFFSET ? HOST_EVENT_GONE
                                  : i * 4 == NLK_GROUP_OFFSET     ? NLK_GROUP_HOSTS
                                  : i * 4 == HOST_EVENT_IP_OFFSET ? ip_of("10.0.0.7")
                                                                  : 0u;
        EXPECT_EQ(words[i], expected) << "word at byte " << i * 4;
    }
}

// Builds one 36-byte record: expiry at 0, address at 4, both in network order, hardware address at
// 8, name at 14 to 33, then two bytes of padding. A shorter name is ended by the zero fill; one of
// 20 bytes or more fills the field and has no terminator.
std::string udhcpd_lease(const char *ip, const char *mac, const std::string &name)
{
    std::string r(36, '\0');
    const uint32_t expires = htonl(3600), nip = ip_of(ip);
    std::memcpy(&r[0], &expires, 4);
    std::memcpy(&r[4], &nip, 4);
    std::memcpy(&r[8], mac, 6);
    std::memcpy(&r[14], name.data(), name.size() < 20 ? name.size() : 20);
    return r;
}

TEST(Leases, UdhcpdBinaryFile)
{
    // Eight bytes come before the records, which therefore start at 8, 44 and 80.
    const std::string file = std::string(8, '\x01') + udhcpd_lease("192.168.1.20", "\x02\0\0\0\0\x14", "laptop") +
                             udhcpd_lease("192.168.1.21", "\x02\0\0\0\0\x15", std::string("ph\x01one\x7f", 7)) +
                             udhcpd_lease("192.168.1.22", "\x02\0\0\0\0\x16", std::string(20, 'n')) +
                             std::string(10, '\0'); // a cut record at the end
    struct Case {
        const char *mac;
        int found;
        const char *ip;
        std::string name;
    };
    // The bytes 0x01 and 0x7f must drop out of the second name, leaving "phone". The third fills
    // its field and must end after 20 characters. The last address is in no record.
    const Case cases[] = {
        {"\x02\0\0\0\0\x14", 1, "192.168.1.20", "laptop"},
        {"\x02\0\0\0\0\x15", 1, "192.168.1.21", "phone"},
        {"\x02\0\0\0\0\x16", 1, "192.168.1.22", std::string(20, 'n')},
        {"\x02\0\0\0\0\x17", 0, "0.0.0.0", ""},
    };
    for (const Case &k : cases) {
        tavrin_linux::lease l;
        ASSERT_EQ(tavrin_linux::lease_find(file.data(), file.size(), tavrin_linux::LEASE_UDHCPD,
                                           reinterpret_cast<const uint8_t *>(k.mac), &l),
                  k.found);
        EXPECT_EQ(l.ip, ip_of(k.ip));
        EXPECT_EQ(std::string(l.name, strnlen(l.name, sizeof l.name)), k.name);
    }
    tavrin_linux::lease l;
    // Seven bytes do not even cover the eight before the first record: the answer is "not found",
    // not an error.
    EXPECT_EQ(tavrin_linux::lease_find(file.data(), 7, tavrin_linux::LEASE_UDHCPD,
                                       reinterpret_cast<const uint8_t *>("\x02\0\0\0\0\x14"), &l),
              0);
}

TEST(Leases, DnsmasqTextFile)
{
    // The line with too few fields and the one with the bad digit G stand before the entries for
    // 15 and 16, so neither may end the search. The last line has no newline and must still be
    // read.
    const std::string file = "1700000000 02:00:00:00:00:14 192.168.1.20 laptop 01:02:00:00:00:00:14\n"
                             "garbage line\n"
                             "1700000000 02:00:00:00:00:1G 192.168.1.29 bad *\n"
                             "1700000000 02:00:00:00:00:15 192.168.1.21 * *\n"
                             "1700000000 02:00:00:00:00:16 192.168.1.22 " +
                             std::string(40, 'n') + " *";
    struct Case {
        const char *mac;
        int found;
        std::string name;
    };
    // A name of * means none and comes out empty, and the 40-character name is cut to 32. The
    // address ending in 10 must not be found: it would be if 1G were read leniently as 10.
    const Case cases[] = {
        {"\x02\0\0\0\0\x14", 1, "laptop"},
        {"\x02\0\0\0\0\x15", 1, ""},
        {"\x02\0\0\0\0\x16", 1, std::string(32, 'n')},
        {"\x02\0\0\0\0\x10", 0, ""},
    };
    for (const Case &k : cases) {
        tavrin_linux::lease l;
        ASSERT_EQ(tavrin_linux::lease_find(file.data(), file.size(), tavrin_linux::LEASE_DNSMASQ,
                                           reinterpret_cast<const uint8_t *>(k.mac), &l),
                  k.found)
            << k.name;
        // strnlen keeps the read inside the field when a name of full length leaves no room for a
        // NUL.
        EXPECT_EQ(std::string(l.name, strnlen(l.name, sizeof l.name)), k.name);
    }
}

} // namespace
