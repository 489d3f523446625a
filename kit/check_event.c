/* Event messages (tavrin_event.h): the daemon's socket of groups 5, 6 and
 * 8, and libassist's socket of group 6, which its host owns as a bare
 * descriptor. Messages are posted with msg_send_once (event_probe.h). */
#include <string.h>
#include <unistd.h>

#include "contract.h"
#include "event_probe.h"

/* The calls a message row depends on: open, receive and post. */
#define EVENT_CALLS "__nlk_msg_init nlk_msg_recv msg_send_once"
#define DAEMON_MASK (NLK_GROUP_BIT(NLK_GROUP_HOSTS) | NLK_GROUP_BIT(NLK_GROUP_WIFI) | NLK_GROUP_BIT(NLK_GROUP_SYSTEM))
#define WIFI_MASK NLK_GROUP_BIT(NLK_GROUP_WIFI)
#define ARRIVAL_MS 2000
/* Absence shows only by waiting the time out, so this is kept shorter than ARRIVAL_MS, which a
   message that does arrive need not use up. */
#define ABSENCE_MS 500
/* Sockets a host may open and close over a session; more than any fixed
 * table of a few dozen subscribers would hold. */
#define REOPENS 100

/* Shared by the checks and overwritten by each receive, so its content belongs to the latest
   message only. */
static uint8_t g_message[NLK_MSG_MAX];

/* Opens a socket or fails the row. */
static int open_or_fail(struct nlk_handle *handle, uint32_t mask, struct outcome *out)
{
    int r = probe_open(handle, mask);
    /* Both are tested, since a result of 0 with a negative descriptor would leave nothing to
       select on. */
    if (r != 0 || handle->fd < 0) {
        fail(out, "__nlk_msg_init(mask 0x%x) returned %d with descriptor %d", mask, r, handle->fd);
        return -1;
    }
    return 0;
}

static int post_or_fail(uint32_t group, uint32_t serial, struct outcome *out)
{
    int r = probe_post(group, serial);
    if (r < 0) {
        /* Posting is only the means of these checks, so its failure makes the row unreachable
           instead of failed. */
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
    /* -2 means that the receive itself failed; any other negative value means that the message did
       not come in time. From 0 up it is the message's length. */
    if (n == -2) {
        fail(out, "nlk_msg_recv failed on %s after select reported it readable", who);
        return -1;
    }
    if (n < 0) {
        fail(out, "a group-%u message did not reach %s within %d ms", group, who, ARRIVAL_MS);
        return -1;
    }
    /* The group word needs 4 bytes from its offset, so with the offset at 8 a message under 12
       bytes fails before the word is read, and the report then shows 0 in its place. */
    if (n < (int)(NLK_GROUP_OFFSET + 4) || word_at(g_message, NLK_GROUP_OFFSET) != group) {
        fail(out, "the group-%u message reached %s with %u, not %u, at byte 8", group, who,
             n >= 12 ? word_at(g_message, NLK_GROUP_OFFSET) : 0u, group);
        return -1;
    }
    return 0;
}

/* The second call must succeed like the first, since more than one part of a program may start
   messaging. */
static enum verdict check_start(struct outcome *out)
{
    step("nlk_start_msg");
    int first = nlk_start_msg(2, 0);
    int again = nlk_start_msg(2, 0);
    if (first != 0 || again != 0)
        return fail(out, "nlk_start_msg(2, 0) returned %d, then %d", first, again);
    return pass(out, NULL);
}

static enum verdict check_open(struct outcome *out)
{
    struct nlk_handle h;
    if (open_or_fail(&h, WIFI_MASK, out) != 0)
        return out->verdict;
    /* The socket is open before the post, because a message goes only to sockets that have already
       joined the group. arrives waits for serial 1, so other traffic of the group does not count. */
    if (post_or_fail(NLK_GROUP_WIFI, 1, out) != 0 || arrives(&h, "a group-6 socket", NLK_GROUP_WIFI, 1, out) != 0)
        return out->verdict;
    return pass(out, "descriptor %d", h.fd);
}

/* Both sockets are open before the single post, and both must yield serial 2: reading it from the
   first must not take it away from the second. */
static enum verdict check_every_subscriber(struct outcome *out)
{
    struct nlk_handle wifi, daemon;
    if (open_or_fail(&wifi, WIFI_MASK, out) != 0 || open_or_fail(&daemon, DAEMON_MASK, out) != 0)
        return out->verdict;
    if (post_or_fail(NLK_GROUP_WIFI, 2, out) != 0 ||
        arrives(&wifi, "the group-6 socket", NLK_GROUP_WIFI, 2, out) != 0 ||
        arrives(&daemon, "the daemon's socket (groups 5, 6, 8)", NLK_GROUP_WIFI, 2, out) != 0)
        return out->verdict;
    return pass(out, NULL);
}

static enum verdict check_own_groups(struct outcome *out)
{
    struct nlk_handle wifi;
    if (open_or_fail(&wifi, WIFI_MASK, out) != 0)
        return out->verdict;
    if (post_or_fail(NLK_GROUP_HOSTS, 3, out) != 0 || post_or_fail(NLK_GROUP_SYSTEM, 4, out) != 0)
        return out->verdict;
    /* Here a result of 0 or more is the failure: the serial turned up on a socket whose mask
       leaves its group out. Each serial gets its own wait. */
    if (probe_expect(&wifi, 3, ABSENCE_MS, g_message, sizeof g_message) >= 0 ||
        probe_expect(&wifi, 4, ABSENCE_MS, g_message, sizeof g_message) >= 0)
        return fail(out, "a group-5 or group-8 message reached a socket of group 6 alone");
    return pass(out, NULL);
}

static enum verdict check_daemon_groups(struct outcome *out)
{
    struct nlk_handle daemon;
    if (open_or_fail(&daemon, DAEMON_MASK, out) != 0)
        return out->verdict;
    /* Both messages are queued before either is read, and they are then expected in the order they
       were posted, each with its own group word. */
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
    /* All fields but the descriptor are zero, so the receive fails if it relies on anything else
       that opening stored in `full`. The original handle stays open, as both share one descriptor. */
    memset(&bare, 0, sizeof bare);
    bare.fd = full.fd;
    if (post_or_fail(NLK_GROUP_WIFI, 7, out) != 0 ||
        arrives(&bare, "a handle holding only the descriptor", NLK_GROUP_WIFI, 7, out) != 0)
        return out->verdict;
    return pass(out, NULL);
}

/* Sockets are closed with plain close(), which tells the messaging library nothing, so a table
   entry kept per handle would pile up over the 100 rounds. */
static enum verdict check_close_frees(struct outcome *out)
{
    for (int i = 0; i < REOPENS; ++i) {
        struct nlk_handle h;
        /* Calls probe_open directly so that the report can say which round failed, counted from 1. */
        if (probe_open(&h, WIFI_MASK) != 0 || h.fd < 0)
            return fail(out, "open %d of %d failed after the earlier ones were closed with close()", i + 1, REOPENS);
        close(h.fd);
    }
    struct nlk_handle h;
    if (open_or_fail(&h, WIFI_MASK, out) != 0)
        return out->verdict;
    /* Opening alone does not show that the new socket is subscribed, so a message has to reach it
       too. */
    if (post_or_fail(NLK_GROUP_WIFI, 8, out) != 0 ||
        arrives(&h, "a new socket after 100 closed with close()", NLK_GROUP_WIFI, 8, out) != 0)
        return out->verdict;
    return pass(out, NULL);
}

/* The checks use the serials 1 to 8, each in one check only, so a message left over from one row
   cannot pass for that of another. */
static const struct row ROWS[] = {
    {"tavrin_event.h", NULL, "nlk_start_msg __nlk_msg_init nlk_msg_recv", check_exports, ROW_EXPORTS, 0},
    {"tavrin_event.h", "nlk_start_msg: (2, 0) returns 0, also when called again", "nlk_start_msg", check_start, 0, 0},
    {"tavrin_event.h", "__nlk_msg_init: opens a socket of group 6 with its descriptor at word 6 of the handle, "
                       "which select reports readable when a message of the group arrives",
     EVENT_CALLS, check_open, 0, 0},
    {"tavrin_event.h", "nlk_msg_recv: a group-6 message reaches every socket of the group (libassist's and the "
                       "daemon's), the group at byte 8",
     EVENT_CALLS, check_every_subscriber, 0, 0},
    {"tavrin_event.h", "__nlk_msg_init: a socket receives only the groups of its mask", EVENT_CALLS, check_own_groups,
     0, 0},
    {"tavrin_event.h", "nlk_msg_recv: groups 5 and 8 reach the daemon's socket (mask of groups 5, 6, 8)",
     EVENT_CALLS, check_daemon_groups, 0, 0},
    {"tavrin_event.h", "nlk_msg_recv: reads through a handle that holds only the descriptor (libassist's host "
                       "keeps nothing else)",
     EVENT_CALLS, check_bare_descriptor, 0, 0},
    {"tavrin_event.h", "__nlk_msg_init: a socket closed with close() (as libassist closes it) leaves nothing "
                       "behind that stops later sockets",
     EVENT_CALLS, check_close_frees, 0, 0},
};

const struct row_table event_rows = ROW_TABLE(ROWS);
