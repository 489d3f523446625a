/* Event messages (tavrin_event.h): the daemon's socket of groups 5, 6 and
 * 8, and libassist's socket of group 6, which its host owns as a bare
 * descriptor. The kit posts its messages with msg_send_once
 * (event_probe.h), the one call of the platform that posts one; neither
 * orvane nor libassist imports it, so the lines that need a message are
 * not reachable without it, and the others are checked all the same. */
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "contract.h"
#include "event_probe.h"

/* Opens event sockets, posts numbered messages to their groups and checks that each expected
   message can be read back, also through a bare descriptor and after many sockets were closed. The
   helpers return 0 or record the verdict in the outcome, so a check that gets non-zero from one
   just hands back out->verdict. Sockets are opened before the post, and the serial number of a
   message tells the reader which one it waits for. Received messages land in one shared buffer,
   which holds only the latest. The table at the end ties each check to the calls it needs and to
   the program that relies on it. */
#define EVENT_CALLS "__nlk_msg_init nlk_msg_recv msg_send_once"
/* One bit per group, so the daemon hears its three groups through a single socket, while
   libassist's socket has the Wi-Fi bit alone. A Wi-Fi message is therefore the one kind both
   sockets must receive. */
#define DAEMON_MASK (NLK_GROUP_BIT(NLK_GROUP_HOSTS) | NLK_GROUP_BIT(NLK_GROUP_WIFI) | NLK_GROUP_BIT(NLK_GROUP_SYSTEM))
#define WIFI_MASK NLK_GROUP_BIT(NLK_GROUP_WIFI)
/* The limit of one arrives() call, not of a whole check: check_arrival waits twice, so it may take
   up to twice this long before it fails. */
#define ARRIVAL_MS 2000
/* Sockets a host may open and close over a session; more than any fixed
 * table of a few dozen subscribers would hold. */
#define REOPENS 100

/* Overwritten by each arrives() call; nothing in it may be kept from one message to the next. */
static uint8_t g_message[NLK_MSG_MAX];

/* Opens a socket or fails the row. */
static int open_or_fail(struct nlk_handle *handle, uint32_t mask, struct outcome *out)
{
    int r = probe_open(handle, mask);
    /* Both halves count: a call that returns 0 but leaves a negative descriptor gives the caller
       nothing to select on. */
    if (r != 0 || handle->fd < 0) {
        fail(out, "__nlk_msg_init(mask 0x%x) returned %d with descriptor %d", mask, r, handle->fd);
        return -1;
    }
    return 0;
}

static int post_or_fail(uint32_t group, uint32_t serial, struct outcome *out)
{
    int r = probe_post(group, serial);
    /* A post that fails says nothing about the receiving side under test, so the row becomes not
       reachable instead of failed. Zero and positive results both count as posted. */
    if (r < 0) {
        unreachable(out, "msg_send_once to group %u returned %d: the kit cannot post a message", group, r);
        return -1;
    }
    return 0;
}

/* Kit message `serial` on `handle`, with its group word checked; fails the
 * row otherwise. */
static int arrives(struct nlk_handle *handle, const char *who, uint32_t group, uint32_t serial, struct outcome *out)
{
    int n = probe_expect(handle, serial, ARRIVAL_MS, g_message, sizeof g_message);
    /* This must be tested before the general negative case below, which would report a failed read
       as a message that never came. */
    if (n == -2) {
        fail(out, "nlk_msg_recv failed on %s after select reported it readable", who);
        return -1;
    }
    if (n < 0) {
        fail(out, "a group-%u message did not reach %s within %d ms", group, who, ARRIVAL_MS);
        return -1;
    }
    /* The length comes first, because past the end of a short message the buffer still holds bytes
       of an earlier one. With the group word at byte 8, a message needs 12 bytes: one of 11 fails
       here without its group being read, and is reported with group 0. */
    if (n < (int)(NLK_GROUP_OFFSET + 4) || word_at(g_message, NLK_GROUP_OFFSET) != group) {
        fail(out, "the group-%u message reached %s with %u, not %u, at byte 8", group, who,
             n >= 12 ? word_at(g_message, NLK_GROUP_OFFSET) : 0u, group);
        return -1;
    }
    return 0;
}

static enum verdict check_start(struct outcome *out)
{
    step("nlk_start_msg");
    int first = nlk_start_msg(2, 0);
    int again = nlk_start_msg(2, 0);
    /* Any two results pass and are only shown. What the row proves is that both calls come back,
       the second one on top of a start already made. */
    return pass(out, "returned %d, then %d", first, again);
}

static enum verdict check_open(struct outcome *out)
{
    static const struct {
        uint32_t mask;
        const char *who;
    } sockets[] = {{DAEMON_MASK, "the daemon's (groups 5, 6, 8)"}, {WIFI_MASK, "libassist's (group 6)"}};
    for (size_t i = 0; i < sizeof sockets / sizeof sockets[0]; ++i) {
        struct nlk_handle h;
        if (open_or_fail(&h, sockets[i].mask, out) != 0)
            return out->verdict;
        /* F_GETFD changes nothing and fails on a number that is not an open descriptor, so a
           handle filled with a plausible but unopened number is caught here. */
        if (fcntl(h.fd, F_GETFD) < 0)
            return fail(out, "%s socket: descriptor %d at word 6 is not open", sockets[i].who, h.fd);
    }
    return pass(out, NULL);
}

static enum verdict check_arrival(struct outcome *out)
{
    struct nlk_handle wifi, daemon;
    if (open_or_fail(&wifi, WIFI_MASK, out) != 0 || open_or_fail(&daemon, DAEMON_MASK, out) != 0)
        return out->verdict;
    /* One post has to serve both sockets: reading it from the first must not take it away from the
       second. */
    if (post_or_fail(NLK_GROUP_WIFI, 2, out) != 0 ||
        arrives(&wifi, "the group-6 socket", NLK_GROUP_WIFI, 2, out) != 0 ||
        arrives(&daemon, "the daemon's socket (groups 5, 6, 8)", NLK_GROUP_WIFI, 2, out) != 0)
        return out->verdict;
    return pass(out, NULL);
}

static enum verdict check_daemon_groups(struct outcome *out)
{
    struct nlk_handle daemon;
    if (open_or_fail(&daemon, DAEMON_MASK, out) != 0)
        return out->verdict;
    /* Both messages are posted before either is read, so the second has to wait in the socket
       meanwhile. The last numbers are serials, not groups: the system message carries serial 6. */
    if (post_or_fail(NLK_GROUP_HOSTS, 5, out) != 0 || post_or_fail(NLK_GROUP_SYSTEM, 6, out) != 0)
        return out->verdict;
    if (arrives(&daemon, "the daemon's socket", NLK_GROUP_HOSTS, 5, out) != 0 ||
        arrives(&daemon, "the daemon's socket", NLK_GROUP_SYSTEM, 6, out) != 0)
        return out->verdict;
    return pass(out, NULL);
}

static enum verdict check_bare_descriptor(struct outcome *out)
{
    struct nlk_handle full;
    if (open_or_fail(&full, WIFI_MASK, out) != 0)
        return out->verdict;
    struct nlk_handle bare;
    /* Everything but the descriptor is zero, so a receive that depends on another word of the
       handle set by __nlk_msg_init fails here. The descriptor is borrowed from `full`, which must
       stay open until the message is read. */
    memset(&bare, 0, sizeof bare);
    bare.fd = full.fd;
    if (post_or_fail(NLK_GROUP_WIFI, 7, out) != 0 ||
        arrives(&bare, "a handle holding only the descriptor", NLK_GROUP_WIFI, 7, out) != 0)
        return out->verdict;
    return pass(out, NULL);
}

/* Opens and closes with close() REOPENS sockets: 0, or the row failed. */
static int reopen_all(struct outcome *out)
{
    for (int i = 0; i < REOPENS; ++i) {
        struct nlk_handle h;
        if (probe_open(&h, WIFI_MASK) != 0 || h.fd < 0) {
            fail(out, "open %d of %d failed after the earlier ones were closed with close()", i + 1, REOPENS);
            return -1;
        }
        /* Plain close() tells the library nothing, so any record it keeps for each open handle
           would stay in use. With a table of 32 entries, for instance, the loop would stop with
           "open 33 of 100 failed". */
        close(h.fd);
    }
    return 0;
}

static enum verdict check_close_frees(struct outcome *out)
{
    struct nlk_handle h;
    if (reopen_all(out) != 0 || open_or_fail(&h, WIFI_MASK, out) != 0)
        return out->verdict;
    return pass(out, NULL);
}

/* Opening and receiving are separate rows: a new socket may open properly and still be left out
   when messages are handed round. This one needs a posted message, while check_close_frees can run
   without one. */
static enum verdict check_receives_after_close(struct outcome *out)
{
    struct nlk_handle h;
    if (reopen_all(out) != 0 || open_or_fail(&h, WIFI_MASK, out) != 0)
        return out->verdict;
    if (post_or_fail(NLK_GROUP_WIFI, 8, out) != 0 ||
        arrives(&h, "a new socket after " KIT_TEXT(REOPENS) " closed with close()", NLK_GROUP_WIFI, 8, out) != 0)
        return out->verdict;
    return pass(out, NULL);
}

#define EVENT_H "tavrin_event.h"
#define BOTH (USER_ORVANE | USER_ASSIST)

/* The third field names the calls a row needs. Only rows that post a message list msg_send_once,
   through EVENT_CALLS; the opening and closing rows name __nlk_msg_init alone, so they do not
   depend on the kit being able to post. */
static const struct row ROWS[] = {
    {EVENT_H, NULL, NULL, check_exports, BOTH, NULL, ROW_EXPORTS, 0},
    {EVENT_H, "nlk_start_msg: (2, 0) returns, also when called again (the daemon does not look at its result)",
     "nlk_start_msg", check_start, USER_ORVANE, "the daemon's start stops there", 0, 0},
    {EVENT_H, "__nlk_msg_init: opens the daemon's socket (groups 5, 6, 8) and libassist's (group 6): 0, and an "
              "open descriptor at word 6 of the handle",
     "__nlk_msg_init", check_open, BOTH,
     "the daemon stops at start (\"cannot open the event socket\"); libassist's create_nlk_grp_socket fails", 0, 0},
    {EVENT_H, "nlk_msg_recv: a group-6 message makes every socket of the group (libassist's and the daemon's) "
              "readable to select and reads back, its group at byte 8",
     EVENT_CALLS, check_arrival, BOTH,
     "libassist's host never hears of Wi-Fi changes; the daemon's loop waits on a wrong descriptor, and the "
     "broadcaster does not restart on a changed SSID",
     0, 0},
    {EVENT_H, "nlk_msg_recv: groups 5 and 8 reach the daemon's socket (mask of groups 5, 6, 8)", EVENT_CALLS,
     check_daemon_groups, USER_ORVANE,
     "the deny list misses LAN hosts; the daemon does not stop on the shutdown event", 0, 0},
    {EVENT_H, "nlk_msg_recv: reads through a handle that holds only the descriptor (libassist's host keeps "
              "nothing else)",
     EVENT_CALLS, check_bare_descriptor, USER_ASSIST,
     "every wifi_change_msg_recv of libassist fails: its host owns only the descriptor", 0, 0},
    {EVENT_H, "__nlk_msg_init: sockets closed with close() (as libassist closes them) leave nothing behind that "
              "stops later ones opening (" KIT_TEXT(REOPENS) " of them)",
     "__nlk_msg_init", check_close_frees, USER_ASSIST,
     "after a while libassist's hosts can no longer subscribe to Wi-Fi changes", 0, 0},
    {EVENT_H, "nlk_msg_recv: a socket opened after " KIT_TEXT(REOPENS) " were closed with close() receives its group's messages",
     EVENT_CALLS, check_receives_after_close, USER_ASSIST, "new sockets of libassist's hosts miss Wi-Fi changes", 0, 0},
};

const struct row_table event_rows = ROW_TABLE(ROWS);
