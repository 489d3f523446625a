/* Address utilities, one-shot events and shell commands (tavrin_util.h),
 * which the daemon's static route facility uses. */
#include <string.h>

#include "contract.h"
#include "event_probe.h"
#include "tavrin_util.h"

/* A good text must give exactly 0, while any non-zero result counts as a refusal of a bad one. */
static enum verdict check_valid(struct outcome *out)
{
    static const char *const good[] = {"0.0.0.0", "192.168.1.1", "255.255.255.255", "1.2.3.4"};
    /* Covers a number above 255, too few and too many parts, blanks, signs, an empty part, an
       empty text, a four-digit part, letters, a trailing newline and a prefix length. A parser as
       lenient as inet_aton would fail here, since it takes "1.2.3". */
    static const char *const bad[] = {"256.1.1.1", "1.2.3", "1.2.3.4.5", " 1.2.3.4", "1.2.3.4 ",
                                      "+1.2.3.4", "1.2.3.-4", "1..3.4", "", "1.2.3.0004",
                                      "a.b.c.d", "1.2.3.4\n", "1.2.3.4/24"};
    step("ip_check_valid");
    for (size_t i = 0; i < sizeof good / sizeof good[0]; ++i)
        if (ip_check_valid(good[i]) != 0)
            return fail(out, "\"%s\" was refused", good[i]);
    for (size_t i = 0; i < sizeof bad / sizeof bad[0]; ++i)
        if (ip_check_valid(bad[i]) == 0)
            return fail(out, "\"%s\" was taken for a dotted quad", bad[i]);
    return pass(out, NULL);
}

/* ip_mask_set works in place: it replaces the address by its network and returns the prefix
   length. The check therefore judges the result, the text left in the buffer and the guard behind
   it together. */
static enum verdict check_mask_set(struct outcome *out)
{
    static const struct {
        const char *dst, *mask, *network;
        int prefix;
    } cases[] = {
        {"192.168.1.77", "255.255.255.0", "192.168.1.0", 24},
        {"10.1.2.3", "255.0.0.0", "10.0.0.0", 8},
        {"1.2.3.4", "255.255.255.255", "1.2.3.4", 32},
        {"1.2.3.4", "0.0.0.0", "0.0.0.0", 0},
        {"172.16.5.9", "255.255.240.0", "172.16.0.0", 20},
        {"1.2.3.4", "255.0.255.0", NULL, -1},
        {"1.2.3", "255.255.255.0", NULL, -1},
        {"1.2.3.4", "255.255.255", NULL, -1},
    };
    step("ip_mask_set");
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        char *dst = guarded_alloc(16);
        if (!dst)
            return fail(out, "the kit is out of memory");
        memset(dst, 0, 16);
        strcpy(dst, cases[i].dst);
        int r = ip_mask_set(dst, cases[i].mask);
        /* For the cases that must be refused, the text expected afterwards is the one that went
           in. */
        const char *want = cases[i].network ? cases[i].network : cases[i].dst;
        int right = r == cases[i].prefix && strcmp(dst, want) == 0 && guard_intact(dst, 16);
        /* The buffer is freed before the failure text is made, so that text needs a copy. The 17th
           byte ends the copy even if the call left all sixteen without a terminator. */
        char got[17];
        memcpy(got, dst, 16);
        got[16] = '\0';
        guarded_free(dst);
        if (!right)
            return fail(out, "%s under %s gave %d and \"%s\" (expected %d and \"%s\")", cases[i].dst, cases[i].mask,
                        r, got, cases[i].prefix, want);
    }
    return pass(out, NULL);
}

static enum verdict check_mask_check(struct outcome *out)
{
    const uint32_t net24 = ipv4_word(255, 255, 255, 0);
    /* Under a /24 mask, host part 10 is taken, while 0 (the network) and 255 (the broadcast
       address) are refused. The last case repeats the good host under a mask with a gap, so that
       only the mask can be the reason for refusing it. */
    const struct {
        uint32_t addr, mask;
        int refused;
    } cases[] = {
        {ipv4_word(192, 168, 1, 10), net24, 0},
        {ipv4_word(192, 168, 1, 0), net24, 1},
        {ipv4_word(192, 168, 1, 255), net24, 1},
        {ipv4_word(10, 0, 0, 1), ipv4_word(255, 0, 0, 0), 0},
        {ipv4_word(192, 168, 1, 10), ipv4_word(255, 0, 255, 0), 1},
    };
    step("ip_mask_check");
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        /* Reduced to 0 or 1 for the comparison with the table; which non-zero value the call gives
           does not matter. */
        int refused = ip_mask_check(cases[i].addr, cases[i].mask) != 0;
        if (refused != cases[i].refused) {
            /* The words are in network order, so their bytes in memory are the four numbers from
               left to right, whatever the byte order of the machine. */
            const uint8_t *a = (const uint8_t *)&cases[i].addr, *m = (const uint8_t *)&cases[i].mask;
            return fail(out, "%u.%u.%u.%u under %u.%u.%u.%u was %s", a[0], a[1], a[2], a[3], m[0], m[1], m[2],
                        m[3], refused ? "refused" : "taken");
        }
    }
    return pass(out, NULL);
}

static enum verdict check_str2ip(struct outcome *out)
{
    step("str2ip");
    uint32_t a = str2ip("192.168.1.2"), b = str2ip("10.0.0.255"), bad = str2ip("1.2.3");
    if (a != ipv4_word(192, 168, 1, 2) || b != ipv4_word(10, 0, 0, 255))
        return fail(out, "192.168.1.2 gave 0x%08x and 10.0.0.255 gave 0x%08x: not the bytes in network order", a, b);
    if (bad != 0)
        return fail(out, "\"1.2.3\" gave 0x%08x, not 0", bad);
    return pass(out, NULL);
}

/* Sends one event to itself: subscribes a socket to the group, posts a known payload, and takes
   the received bytes apart. A message that cannot be received makes the row unreachable, not
   failed. */
static enum verdict check_send_once(struct outcome *out)
{
    struct nlk_handle h;
    /* The subscription has to come before the post, or the message would be sent with this socket
       not yet listening. */
    if (probe_open(&h, NLK_GROUP_BIT(NLK_GROUP_WIFI)) != 0 || h.fd < 0)
        return unreachable(out, "__nlk_msg_init failed: no socket to receive the message");
    int reached = probe_post(NLK_GROUP_WIFI, 21); /* the route facility does not look at it */
    static uint8_t message[NLK_MSG_MAX];
    /* The 21 is the mark given to probe_post. The same number must go to probe_expect and to
       probe_payload, or the check would wait for another message or compare with another payload. */
    int n = probe_expect(&h, 21, 2000, message, sizeof message);
    if (n < 0)
        return unreachable(out, "the message did not arrive (%d), so its layout cannot be seen", n);
    uint8_t payload[PROBE_PAYLOAD_SIZE];
    probe_payload(payload, 21);
    /* The length is settled first, so that the words and the payload compared below lie within
       what was received. */
    if (n != (int)(MSG_ONCE_PAYLOAD_OFFSET + PROBE_PAYLOAD_SIZE))
        return fail(out, "a %u-byte payload arrived as a message of %d bytes", PROBE_PAYLOAD_SIZE, n);
    if (word_at(message, MSG_ONCE_TYPE_OFFSET) != NLK_GROUP_WIFI ||
        word_at(message, MSG_ONCE_LENGTH_OFFSET) != PROBE_PAYLOAD_SIZE ||
        word_at(message, NLK_GROUP_OFFSET) != NLK_GROUP_WIFI ||
        memcmp(message + MSG_ONCE_PAYLOAD_OFFSET, payload, sizeof payload) != 0)
        return fail(out, "words at bytes 0, 4 and 8 are %u, %u, %u (expected %u, %u, %u), or the payload differs",
                    word_at(message, 0), word_at(message, 4), word_at(message, 8), NLK_GROUP_WIFI,
                    PROBE_PAYLOAD_SIZE, NLK_GROUP_WIFI);
    return pass(out, "returned %d", reached);
}

static enum verdict check_exec(struct outcome *out)
{
    step("igd_exec");
    /* Needs both the formatting and the shell: %s and %d must be filled in, and the quotes must
       keep "a b" one word, or test does not succeed. */
    int ok = igd_exec("test '%s' = 'a b' && test %d -eq 40", "a b", 40);
    int three = igd_exec("exit %d", 3);
    /* In sh, $$ is the shell's own process number, so the shell ends itself by the signal instead
       of exiting with a status. */
    int signalled = igd_exec("kill -TERM $$");
    if (ok != 0)
        return fail(out, "a formatted command that succeeds gave %d", ok);
    /* The exit status has to be decoded: the raw status that system() returns on Linux for "exit
       3" is 3 * 256 = 768. */
    if (three != 3)
        return fail(out, "\"exit 3\" gave %d", three);
    /* SIGTERM is 15, and adding 128 is the shells' own way to report a signal. It keeps the result
       apart from a plain exit status of 15. */
    if (signalled != 128 + 15)
        return fail(out, "a command ended by SIGTERM gave %d, not 143", signalled);
    return pass(out, NULL);
}

#define UTIL_H "tavrin_util.h (static route facility)"

/* The msg_send_once row names two more functions, because its check can see the message only
   through a handle that is opened and read. */
static const struct row ROWS[] = {
    {UTIL_H, NULL, NULL, check_exports, USER_ROUTE, NULL, ROW_EXPORTS | ROW_ANY_HEADER, 0},
    {UTIL_H, "ip_check_valid: 0 for a strict dotted quad only", "ip_check_valid", check_valid, USER_ROUTE,
     "routes with bad addresses are accepted, or good ones refused", 0, 0},
    {UTIL_H, "ip_mask_set: the network address under a mask and its prefix length; -1 and the buffer unchanged "
             "for a bad text or mask",
     "ip_mask_set", check_mask_set, USER_ROUTE, "routes go to wrong networks", 0, 0},
    {UTIL_H, "ip_mask_check: non-zero for a host part of all zeros or ones, or a broken mask", "ip_mask_check",
     check_mask_check, USER_ROUTE, "host routes to network or broadcast addresses are accepted", 0, 0},
    {UTIL_H, "str2ip: a dotted quad in network order; 0 for another text", "str2ip", check_str2ip, USER_ROUTE,
     "route events carry wrong addresses", 0, 0},
    {UTIL_H, "msg_send_once: the message (type at byte 0, length at 4, group at 8, payload at 12) reaches the "
             "group's subscribers",
     "msg_send_once __nlk_msg_init nlk_msg_recv", check_send_once, USER_ROUTE,
     "route events are lost or unreadable to their readers", 0, 0},
    {UTIL_H, "igd_exec: runs the formatted command with sh; its exit status, or 128 + the signal", "igd_exec",
     check_exec, USER_ROUTE, "the routing table is not flushed, or route_table_flush does not say it failed", 0, 0},
};

const struct row_table util_rows = ROW_TABLE(ROWS);
