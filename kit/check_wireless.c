/* The settings libassist reads and writes through the platform: SSID
 * records and MAC filters (tavrin_wireless.h), the accounts
 * (tavrin_login.h), the quick-setup mark (tavrin_setup.h) and the assistant
 * mode (tavrin_mode.h). Records that hold a secret (Wi-Fi keys, the
 * administrator's password) are wiped before the check returns and never
 * printed. */
#include <string.h>

#include "contract.h"
#include "tavrin_login.h"
#include "tavrin_mode.h"
#include "tavrin_setup.h"
#include "tavrin_wireless.h"

#define WIRELESS_CALLS "wl_get_ssid wl_set_ssid wireless_mac_filter_dump wireless_mac_filter_set zel_hostname_action"
#define NO_ANSWER "(is the wireless service running?)"

/* A locally administered address no device has. */
static const uint8_t TEST_MAC[6] = {0x02, 0x00, 0x5e, 0x4b, 0x49, 0x54};

/* The volatile pointer makes each store count. A plain memset of a buffer that is about to be
   freed or go out of scope may be dropped by the compiler, and the secret would stay in memory. */
static void wipe(void *data, size_t size)
{
    volatile uint8_t *p = data;
    while (size--)
        *p++ = 0;
}

/* Clears the record first, so that nothing of an earlier read can pass for an answer, then sets
   the record's own size before the call. The result is handed on for the caller to judge. */
static int read_ssid(int band, int ssid, wl_ssid_cfg *cfg)
{
    memset(cfg, 0, sizeof *cfg);
    cfg->size = WL_SSID_CFG_SIZE;
    step("wl_get_ssid");
    return wl_get_ssid(band, ssid, cfg);
}

/* Goes through two bands of five SSIDs and stops at the first positive result or overrun. A
   negative answer is allowed for any of them except band 0 SSID 0, without which the row is
   unreachable. */
static enum verdict check_get_ssid(struct outcome *out)
{
    wl_ssid_cfg *cfg = guarded_alloc(sizeof(wl_ssid_cfg));
    if (!cfg)
        return fail(out, "the kit is out of memory");
    enum verdict v = VERDICT_PASS;
    int read = 0, first = 0;
    for (int band = 0; band < 2 && v == VERDICT_PASS; ++band)
        for (int n = 0; n < 5 && v == VERDICT_PASS; ++n) {
            int r = read_ssid(band, n, cfg);
            /* Kept apart from the count because this one record has to read; the nine others may
               be missing. */
            if (band == 0 && n == 0)
                first = r;
            /* Both deliverables read the name and the key within their
             * fields, terminated or not. */
            if (r > 0)
                v = fail(out, "band %d SSID %d: returned %d, neither 0 nor negative", band, n, r);
            else if (!guard_intact(cfg, sizeof *cfg))
                v = fail(out, "band %d SSID %d: wrote past the %d-byte record", band, n, WL_SSID_CFG_SIZE);
            read += r == 0;
            /* The record can hold a Wi-Fi key, so it is wiped in every pass, after the guard has
               been looked at and before the next read or the free. */
            wipe(cfg, sizeof *cfg);
        }
    guarded_free(cfg);
    if (v != VERDICT_PASS)
        return v;
    /* Judged after the loop, so that an overrun in any record outranks a missing answer. A
       positive first result has already failed above, so what arrives here is 0 or negative. */
    if (first != 0)
        return unreachable(out, "band 0 SSID 0 (the broadcaster's) did not read (%d) " NO_ANSWER, first);
    return pass(out, "%d of 10 records read", read);
}

/* Uses band 0 SSID 1 and leaves alone SSID 0, the broadcaster's. The record goes back just as it
   was read, then a second read shows whether the platform kept it. */
static enum verdict check_set_ssid(struct outcome *out)
{
    wl_ssid_cfg cfg, again;
    if (read_ssid(0, 1, &cfg) != 0)
        return unreachable(out, "band 0 SSID 1 did not read " NO_ANSWER);
    step("wl_set_ssid");
    int same = wl_set_ssid(0, 1, &cfg);
    int reread = read_ssid(0, 1, &again);
    /* Worked out before the two wipes, which destroy both sides of the comparison. The second
       record is looked at only if its read answered 0. The fields are compared one by one, so a
       difference elsewhere in the record does not count. */
    const int unchanged = reread == 0 && again.enable == cfg.enable &&
                          memcmp(again.ssid, cfg.ssid, sizeof cfg.ssid) == 0 && again.security == cfg.security &&
                          again.cipher == cfg.cipher && memcmp(again.key, cfg.key, sizeof cfg.key) == 0;
    wipe(&cfg, sizeof cfg);
    wipe(&again, sizeof again);
    /* The write's own result comes first: after a refused write it is the cause, and a difference
       in the record would be just its effect. */
    if (same != 0)
        return fail(out, "writing back the record just read returned %d", same);
    if (!unchanged)
        return fail(out, "the record read after the write differs from the one written");
    return pass(out, NULL);
}

/* The black list of band 0 SSID 0 into `list`; its count or a negative
 * result. */
static int dump_black(uint8_t *list)
{
    /* The list is reused for several dumps in check_mac_set; clearing it keeps an address from an
       earlier dump from being found again. */
    memset(list, 0, WL_MAC_LIST_BYTES);
    step("wireless_mac_filter_dump");
    return wireless_mac_filter_dump(0, 0, WL_MAC_KIND_BLACK, WL_MAC_LIST_MAX, list);
}

/* Addresses lie packed, six bytes each, so entry 2 starts at byte 12. The caller must pass a count
   that fits the list. Returning the number of matches lets a doubled entry show as 2. */
static int times_listed(const uint8_t *list, int count)
{
    int found = 0;
    for (int i = 0; i < count; ++i)
        found += memcmp(list + 6 * i, TEST_MAC, 6) == 0;
    return found;
}

/* Reads both lists through one guarded buffer. It is not cleared in between, since only the counts
   and the guard are judged and the addresses themselves are not looked at. */
static enum verdict check_mac_dump(struct outcome *out)
{
    static const int kinds[] = {WL_MAC_KIND_BLACK, WL_MAC_KIND_WHITE};
    uint8_t *list = guarded_alloc(WL_MAC_LIST_BYTES);
    if (!list)
        return fail(out, "the kit is out of memory");
    enum verdict v = VERDICT_PASS;
    int counts[2] = {0, 0};
    for (int k = 0; k < 2 && v == VERDICT_PASS; ++k) {
        step("wireless_mac_filter_dump");
        counts[k] = wireless_mac_filter_dump(0, 0, kinds[k], WL_MAC_LIST_MAX, list);
        /* A negative count is a list that did not read and ends the loop as unreachable. One above
           WL_MAC_LIST_MAX is a failure even if the guard held, because a caller would walk past
           its list. */
        if (counts[k] < 0)
            v = unreachable(out, "the %s list did not read (%d) " NO_ANSWER, k ? "white" : "black", counts[k]);
        else if (counts[k] > WL_MAC_LIST_MAX || !guard_intact(list, WL_MAC_LIST_BYTES))
            v = fail(out, "the %s list gave %d entries or wrote past 192 bytes", k ? "white" : "black", counts[k]);
    }
    guarded_free(list);
    return v == VERDICT_PASS ? pass(out, "%d black, %d white", counts[0], counts[1]) : v;
}

/* Adds an address, dumps the list, removes the address and dumps again. All verdicts wait until
   the removal has run; returning at the first bad result would leave the test address in the
   router's filter. */
static enum verdict check_mac_set(struct outcome *out)
{
    uint8_t list[WL_MAC_LIST_BYTES];
    int count = dump_black(list);
    if (count < 0)
        return unreachable(out, "the black list did not read " NO_ANSWER);
    /* On a full list a refused add would say nothing about the call, so the check ends before it
       has changed anything. */
    if (count >= WL_MAC_LIST_MAX)
        return unreachable(out, "the black list is full: nothing can be added");
    /* An address already present would make the later counts meaningless, and the removal would
       take away an entry the kit did not add. */
    if (times_listed(list, count))
        return unreachable(out, "the kit's test address is already listed");
    step("wireless_mac_filter_set");
    const int added = wireless_mac_filter_set(WL_MAC_OP_ADD, 0, 0, WL_MAC_KIND_BLACK, TEST_MAC);
    count = dump_black(list);
    /* -1 stands for a dump that failed, which differs from 0 for an address not found. For the add
       both are failures, hence the test for less than 1. */
    const int listed = count < 0 ? -1 : times_listed(list, count);
    /* libassist clears a list entry by entry and does not look at what a
     * removal answers: the list itself tells. */
    step("wireless_mac_filter_set");
    wireless_mac_filter_set(WL_MAC_OP_REMOVE, 0, 0, WL_MAC_KIND_BLACK, TEST_MAC);
    count = dump_black(list);
    const int left = count < 0 ? -1 : times_listed(list, count);
    /* Reported in the order of the steps, so that the text names the earliest one that went wrong. */
    if (added != 0)
        return fail(out, "adding returned %d", added);
    if (listed < 1)
        return fail(out, "after the add the address is not listed (%d)", listed);
    /* Also true for the -1 of a failed dump: without a readable list the removal is not shown to
       have worked. */
    if (left != 0)
        return fail(out, "after the removal the address is listed %d times", left);
    return pass(out, NULL);
}

/* Asks for the name of a hardware address that no host should have. The verdict rests on the name
   field and the guard; the call's result is merely quoted. */
static enum verdict check_hostname(struct outcome *out)
{
    host_name_query *q = guarded_alloc(sizeof(host_name_query));
    if (!q)
        return fail(out, "the kit is out of memory");
    /* The zeroed name makes an empty answer and an untouched field look alike, which is right
       here: in both cases the reader gets no name. */
    memset(q, 0, sizeof *q);
    q->action = HOST_NAME_ACTION_BY_MAC;
    memcpy(q->mac, TEST_MAC, 6);
    step("zel_hostname_action");
    int r = zel_hostname_action(q); /* libassist does not look at it: it takes the name field */
    /* Both findings are taken before the query is freed, because the verdicts below come after
       that. */
    const int named = q->name[0] != '\0';
    const int intact = guard_intact(q, sizeof *q);
    guarded_free(q);
    if (!intact)
        return fail(out, "wrote past the %d-byte query", HOST_NAME_QUERY_SIZE);
    if (named)
        return fail(out, "gave a name for a hardware address no host has (result %d)", r);
    return pass(out, "result %d", r);
}

/* The login area, read into `area`; the entry count. */
static int read_logins(uint8_t *area)
{
    /* An entry that the call does not fill keeps an empty name, so it cannot be taken for the
       administrator's. */
    memset(area, 0, LOGIN_AREA_SIZE);
    step("get_login_config");
    return get_login_config(area);
}

/* Returns a pointer into `area`, not a copy: it is good only until the area is wiped or freed.
   NULL means that no entry among those looked at is named "admin". */
static login_entry *admin_of(uint8_t *area, int count)
{
    login_entry *entries = (login_entry *)(void *)area;
    /* The loop ends at the smaller of the count and the area's capacity, so a count that is too
       large does not lead past the area. memchr comes first because strcmp may run only on a name
       that ends within its field. */
    for (int i = 0; i < count && i < LOGIN_AREA_ENTRIES; ++i)
        if (memchr(entries[i].username, 0, sizeof entries[i].username) && strcmp(entries[i].username, "admin") == 0)
            return &entries[i];
    return NULL;
}

/* Reduces everything it needs to a count and two flags, so that the area with the passwords can be
   wiped before any verdict is given. */
static enum verdict check_logins(struct outcome *out)
{
    uint8_t *area = guarded_alloc(LOGIN_AREA_SIZE);
    if (!area)
        return fail(out, "the kit is out of memory");
    const int count = read_logins(area);
    const int intact = guard_intact(area, LOGIN_AREA_SIZE);
    /* libassist looks at the first entries up to the count, at most the
     * area's, each name within its field. */
    const int have_admin = count > 0 && admin_of(area, count) != NULL;
    wipe(area, LOGIN_AREA_SIZE);
    guarded_free(area);
    /* Comes before the count and the administrator, since after an overrun neither says much. */
    if (!intact)
        return fail(out, "wrote past the %d-byte area", LOGIN_AREA_SIZE);
    if (count <= 0)
        return unreachable(out, "no login entries (%d)", count);
    if (!have_admin)
        return fail(out, "no entry named \"admin\" among %d: libassist's password calls need it", count);
    return pass(out, "%d entries", count);
}

/* Writes the administrator's entry back as read, reads the accounts again and compares. `admin`
   points into `area`, so that buffer has to stay whole until the comparison is done. */
static enum verdict check_login_write(struct outcome *out)
{
    uint8_t area[LOGIN_AREA_SIZE], again[LOGIN_AREA_SIZE];
    const int count = read_logins(area);
    login_entry *admin = count > 0 ? admin_of(area, count) : NULL;
    /* The area is wiped on this path too: without an administrator it may still hold other
       accounts. */
    if (!admin) {
        wipe(area, sizeof area);
        return unreachable(out, "no administrator's entry to write back");
    }
    step("mod_login_config");
    const int r = mod_login_config(admin);
    /* Goes into a second buffer, since reading into the first would overwrite the entry that the
       comparison needs. */
    const int count_again = read_logins(again);
    const login_entry *admin_again = count_again > 0 ? admin_of(again, count_again) : NULL;
    /* Compares the whole entry, including bytes behind the end of its texts. If the administrator
       is gone after the write, the pointer is NULL and the result is 0, which reads as a
       difference. */
    const int same = admin_again && memcmp(admin, admin_again, sizeof *admin) == 0;
    wipe(area, sizeof area);
    wipe(again, sizeof again);
    if (r != 0)
        return fail(out, "writing back the administrator's entry as read returned %d", r);
    if (!same)
        return fail(out, "the administrator's entry read after the write differs from the one written");
    return pass(out, NULL);
}

static enum verdict check_setup_read(struct outcome *out)
{
    step("zel_have_fast_config");
    /* The two calls run in the order written, with nothing between them that could change the
       mark. */
    const int first = zel_have_fast_config(), again = zel_have_fast_config();
    /* Only zero against non-zero matters: 1 and then 2 agree, 1 and then 0 do not. */
    if ((first != 0) != (again != 0))
        return fail(out, "two reads disagree (%d, then %d)", first, again);
    return pass(out, "the quick setup is %s", first ? "pending" : "done");
}

/* Sets the mark and reads it back, since a result of 0 alone does not show that it was stored. The
   mark is left as done, even if the quick setup was pending before. */
static enum verdict check_setup_done(struct outcome *out)
{
    step("zel_set_fast_config_done");
    const int r = zel_set_fast_config_done();
    step("zel_have_fast_config");
    const int pending = zel_have_fast_config();
    if (r != 0)
        return fail(out, "returned %d", r);
    if (pending != 0)
        return fail(out, "the quick setup still reads as pending (%d)", pending);
    return pass(out, NULL);
}

/* The order matters: mode 0 comes last so that the router is asked to end in normal mode. Both
   calls are made before either result is judged, so a failed switch to mode 1 does not skip the
   way back. */
static enum verdict check_mode(struct outcome *out)
{
    step("zel_set_ass_mode");
    const int assistant = zel_set_ass_mode(ASS_MODE_ASSISTANT);
    const int normal = zel_set_ass_mode(ASS_MODE_NORMAL);
    if (assistant != 0 || normal != 0)
        return fail(out, "mode 1 returned %d, mode 0 %d", assistant, normal);
    return pass(out, "left in mode 0");
}

#define BOTH (USER_ORVANE | USER_ASSIST)

/* Every header has a row for check_exports, followed by the rows for its calls. ROW_WRITES marks
   those whose check changes or writes back a setting: the SSID record, the MAC filter, the login
   entry, the quick-setup mark and the mode. A new check that stores something needs the flag as
   well. */
static const struct row ROWS[] = {
    {"tavrin_wireless.h", NULL, NULL, check_exports, BOTH, NULL, ROW_EXPORTS, 0},
    {"tavrin_wireless.h", "wl_get_ssid: 0 or negative for each of the ten SSIDs, nothing written past the " KIT_TEXT(WL_SSID_CFG_SIZE) "-byte record",
     "wl_get_ssid", check_get_ssid, BOTH,
     "a positive result is a success to the daemon and a failure to libassist; a write past the record overruns "
     "their stack",
     0, 0},
    {"tavrin_wireless.h", "wl_set_ssid: the record as read writes back with 0 and reads back the same",
     "wl_get_ssid wl_set_ssid", check_set_ssid, USER_ASSIST, "Wi-Fi settings are not stored", ROW_WRITES, 0},
    {"tavrin_wireless.h", "wireless_mac_filter_dump: 0-" KIT_TEXT(WL_MAC_LIST_MAX) " entries of both lists, nothing "
                                                                                   "past " KIT_TEXT(WL_MAC_LIST_BYTES) " bytes",
     "wireless_mac_filter_dump", check_mac_dump, USER_ASSIST,
     "libassist shows a list as no filter at all, or the call overruns its list", 0, 0},
    {"tavrin_wireless.h", "wireless_mac_filter_set: an address added (0) is then listed; removed, it is no longer "
                          "listed (libassist does not look at a removal's result)",
     "wireless_mac_filter_dump wireless_mac_filter_set", check_mac_set, USER_ASSIST,
     "MAC lists cannot be set or cleared", ROW_WRITES, 0},
    {"tavrin_wireless.h", "zel_hostname_action: for a hardware address no host has, the name stays empty and "
                          "nothing is written past the query",
     "zel_hostname_action", check_hostname, USER_ASSIST,
     "the app shows garbage names for listed addresses, or the call overruns libassist's query", 0, 0},
    {"tavrin_login.h", NULL, NULL, check_exports, BOTH, NULL, ROW_EXPORTS, 0},
    {"tavrin_login.h", "get_login_config: \"admin\" among the entries, nothing written past the area of " KIT_TEXT(LOGIN_AREA_ENTRIES) " entries",
     "get_login_config", check_logins, USER_ASSIST,
     "libassist's password calls find no administrator, or the call overruns libassist's area", 0, 0},
    {"tavrin_login.h", "mod_login_config: the administrator's entry as read writes back with 0 and reads back the "
                       "same",
     "get_login_config mod_login_config", check_login_write, USER_ASSIST, "the password cannot be changed",
     ROW_WRITES, 0},
    {"tavrin_setup.h", NULL, NULL, check_exports, BOTH, NULL, ROW_EXPORTS, 0},
    {"tavrin_setup.h", "zel_have_fast_config: answers the same twice", "zel_have_fast_config", check_setup_read,
     USER_ASSIST, "the app's quick-setup flag changes with no change of the router", 0, 0},
    {"tavrin_setup.h", "zel_set_fast_config_done: 0, and the mark then reads as done",
     "zel_set_fast_config_done zel_have_fast_config", check_setup_done, USER_ASSIST,
     "the first Wi-Fi setting fails, or the quick setup never reads as done", ROW_WRITES, 0},
    {"tavrin_mode.h", NULL, NULL, check_exports, BOTH, NULL, ROW_EXPORTS, 0},
    {"tavrin_mode.h", "zel_set_ass_mode: 0 for modes 1 and 0", "zel_set_ass_mode", check_mode, USER_ASSIST,
     "the assistant mode cannot be set", ROW_WRITES, 0},
};

const struct row_table wireless_rows = ROW_TABLE(ROWS);
