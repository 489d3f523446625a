/* The parameter-file service (tavrin_param.h), with a tree shaped as the
 * daemon's: an empty section with a null base, a one-element record with
 * keys of every type and a window, and a child of six elements whose
 * data_offset is set after it was added (the LED module's "led_timer"). */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "contract.h"
#include "tavrin_param.h"

/* Every library function that the shared helpers build_tree, save and load go through, as one
   space-separated string. Rows whose check uses those helpers name this whole list, even
   check_sections, which never loads; a call added to a helper belongs here too. */
#define PARAM_CALLS                                                                                           \
    "txt_head_add txt_add igd_time_union_param_init load_openparamefile txt_read_parame save_openparamefile " \
    "txt_write_parame save_param"
#define TIMERS 6
#define TIMER_LEAD 8 /* the child's data_offset: its elements start after 8 bytes of another use */
#define TEXT_WIDTH 32
/* One byte for each non-zero value 1 to 255 plus the closing NUL, so the field is exactly full. */
#define BYTES_WIDTH 256
#define REBUILDS 300

/* One member array for each key type, plus a window. The keys are registered by offsetof, so
   members may move, but the array lengths are repeated as loop bounds in build_tree, set_values
   and scribble. */
struct kit_record {
    int32_t numbers[5];
    uint32_t addresses[3];
    char texts[4][TEXT_WIDTH];
    char bytes[BYTES_WIDTH];
    struct time_union legacy;
};

/* The slot sits behind the window, so reading it back right also depends on the element size given
   to txt_head_add: a wrong stride would shift every element after the first. */
struct kit_timer {
    struct time_union window;
    int32_t slot;
};

/* The child section is registered with the address of the whole area as its base, not of timers;
   only data_offset tells the library to skip the lead bytes. */
struct kit_area {
    uint8_t lead[TIMER_LEAD];
    struct kit_timer timers[TIMERS];
};

/* Every tree from build_tree points at these two globals, so the written values, the scribbled
   ones and those read back share the same memory. A check that needs an earlier state must copy it
   first, as check_garbage does. */
static struct kit_record g_record;
static struct kit_area g_area;

/* The two head pointers are what txt_head_add returned; they are set only as far as build_tree
   got, so use them only after it returned NULL. Nothing here frees them. */
struct tree {
    struct txt_list root;
    struct txt_head *record;
    struct txt_head *timers;
};

/* Zero, both signs and both ends of the 32-bit range: INT_MIN has no positive counterpart, so a
   reader that parses the digits first and negates afterwards is put to the test. */
static const int32_t NUMBERS[5] = {0, 1, -1, INT_MIN, INT_MAX};
/* Kept as bytes in the order they are written in dotted form, so that copying and comparing them
   does not depend on the host's byte order. */
static const uint8_t ADDRESSES[3][4] = {{192, 168, 1, 10}, {0, 0, 0, 0}, {255, 255, 255, 255}};
/* Characters that a line-based file format could take for its own syntax, a long run without any,
   an empty text, and spaces that a trimming reader would drop. Each must fit TEXT_WIDTH with its
   NUL, since set_values copies by strlen without a bound. */
static const char *const TEXTS[4] = {"living room \"A\" = #1 [x] \\ ;", "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq", "",
                                     "  spaces at both ends  "};

/* Serves mainly as a known address: check_sections compares the stored set_default with it. Were
   it called during a failed load, it would zero the record and check_garbage would see the change. */
static void record_defaults(void) { memset(&g_record, 0, sizeof g_record); }

/* Derives a distinct window from the index, so that swapped elements or fields show. Index 0 is
   the whole week, 00:00-23:59, enabled. Index 5 is disabled, with days (0x41 >> 2) | 5 = 0x15 and
   the times 15:55-02:35, so it runs past midnight. */
static void set_window(struct time_union *w, int i)
{
    /* Clears whatever the struct holds besides the six fields set below, so no stale bytes remain
       from an earlier use. */
    memset(w, 0, sizeof *w);
    w->flags = (uint8_t)(i % 2 ? 0 : TIME_UNION_ENABLED);
    w->week_mask = (uint8_t)(i == 0 ? 0x7f : (0x41 >> (i % 3)) | (uint8_t)i);
    w->start_hour = (uint8_t)(i * 3 % 24);
    w->start_min = (uint8_t)(i * 11 % 60);
    w->end_hour = (uint8_t)(i == 0 ? 23 : (i * 5 + 1) % 24);
    w->end_min = (uint8_t)(i == 0 ? 59 : i * 7 % 60);
}

/* The values every round trip writes. */
static void set_values(void)
{
    /* The numbers, like the addresses and texts, are copied from the constant tables that the
       checks later compare with, so both sides have one source. */
    memcpy(g_record.numbers, NUMBERS, sizeof NUMBERS);
    for (int i = 0; i < 3; ++i)
        memcpy(&g_record.addresses[i], ADDRESSES[i], 4);
    for (int i = 0; i < 4; ++i) {
        /* The zero fill supplies the terminator, because the copy after it takes only strlen
           bytes. */
        memset(g_record.texts[i], 0, TEXT_WIDTH);
        memcpy(g_record.texts[i], TEXTS[i], strlen(TEXTS[i]));
    }
    /* Index 0 gets 1 and index 254 gets 255; NUL is left out because it would end the text early. */
    for (int i = 0; i < BYTES_WIDTH - 1; ++i)
        g_record.bytes[i] = (char)(i + 1);
    g_record.bytes[BYTES_WIDTH - 1] = '\0';
    /* check_windows rebuilds its expected window from the same index 5; change both together. */
    set_window(&g_record.legacy, 5);
    /* scribble leaves these bytes alone, so check_data_offset can still expect 0x3c after the
       load. */
    memset(g_area.lead, 0x3c, sizeof g_area.lead);
    for (int i = 0; i < TIMERS; ++i) {
        set_window(&g_area.timers[i].window, i);
        /* Gives -1, 2, 5, 8, 11 and 14: each element has its own value and one is negative. */
        g_area.timers[i].slot = i * 3 - 1;
    }
}

/* Other values everywhere the file holds one, so that a read that changes
 * nothing is seen. */
static void scribble(void)
{
    /* 4242 to 4246 occur nowhere in NUMBERS, so a key that was not read cannot pass for one that
       was. */
    for (int i = 0; i < 5; ++i)
        g_record.numbers[i] = 4242 + i;
    memset(g_record.addresses, 0x5a, sizeof g_record.addresses);
    for (int i = 0; i < 4; ++i) {
        /* The long text matters for the empty entry and the short ones: a reader that stores the
           characters but no terminator leaves Zs behind them, which check_texts notices. */
        memset(g_record.texts[i], 'Z', TEXT_WIDTH - 1);
        g_record.texts[i][TEXT_WIDTH - 1] = '\0';
    }
    memset(g_record.bytes, 'Z', BYTES_WIDTH - 1);
    /* Six bytes are the flags and the five that same_window compares; the rest of the struct is
       not touched. */
    memset(&g_record.legacy, 0, 6);
    for (int i = 0; i < TIMERS; ++i) {
        memset(&g_area.timers[i].window, 0, 6);
        g_area.timers[i].window.week_mask = 0x15;
        g_area.timers[i].slot = 999;
    }
}

/* Builds the tree on an emptied root list. NULL = built, else what failed. */
static const char *build_tree(struct tree *t)
{
    /* Static because the caller gets a pointer to it; the text holds until the next failure of
       this function. */
    static char why[160];
    static const char *const number_keys[5] = {"n0", "n1", "n2", "n3", "n4"};
    static const char *const address_keys[3] = {"a0", "a1", "a2"};
    static const char *const text_keys[4] = {"t0", "t1", "t2", "t3"};
    /* Only forgets the earlier sections, without giving them back to the library. check_rebuild
       relies on exactly this. */
    memset(&t->root, 0, sizeof t->root);
    step("txt_head_add");
    if (!txt_head_add(&t->root, NULL, "kit_parame", 0, 0))
        return "txt_head_add of an empty section with a null base (as the daemon's \"orvane_parame\") gave null";
    /* This is the second section of the root list. The timers go into the record's own subheads,
       so check_sections expects 2 in the root and 1 below the record. */
    t->record = txt_head_add(&t->root, &g_record, "kit_record", 1, sizeof g_record);
    if (!t->record)
        return "txt_head_add of a one-element record gave null";
    t->timers = txt_head_add(&t->record->subheads, &g_area, "kit_timer", TIMERS, sizeof(struct kit_timer));
    if (!t->timers)
        return "txt_head_add of a child section of 6 elements gave null";
    t->record->attr = 2;
    txt_head_set_default(t->record, record_defaults);
    /* Set on the returned head after the add, since txt_head_add has no parameter for it. offsetof
       follows any padding the compiler puts before timers. */
    t->timers->data_offset = offsetof(struct kit_area, timers);
    int r = 0;
    step("txt_add");
    /* Each loop stops at the first non-zero result and the later steps are skipped while r is set,
       so the message carries the result of the call that failed. */
    for (int i = 0; i < 5 && r == 0; ++i)
        r = txt_add(&t->record->keys, number_keys[i], 4, TXT_TYPE_INT, offsetof(struct kit_record, numbers) + 4u * i);
    for (int i = 0; i < 3 && r == 0; ++i)
        r = txt_add(&t->record->keys, address_keys[i], 4, TXT_TYPE_IPV4,
                    offsetof(struct kit_record, addresses) + 4u * i);
    for (int i = 0; i < 4 && r == 0; ++i)
        r = txt_add(&t->record->keys, text_keys[i], TEXT_WIDTH, TXT_TYPE_TEXT,
                    offsetof(struct kit_record, texts) + (uint32_t)TEXT_WIDTH * i);
    if (r == 0)
        r = txt_add(&t->record->keys, "b0", BYTES_WIDTH, TXT_TYPE_TEXT, offsetof(struct kit_record, bytes));
    /* Offsets in the child are relative to one element, not to g_area; the library has to add
       data_offset and the element's position itself. */
    if (r == 0)
        r = txt_add(&t->timers->keys, "slot", 4, TXT_TYPE_INT, offsetof(struct kit_timer, slot));
    if (r != 0) {
        snprintf(why, sizeof why, "txt_add returned %d", r);
        return why;
    }
    step("igd_time_union_param_init");
    r = igd_time_union_param_init(&t->record->keys, &g_record.legacy, offsetof(struct kit_record, legacy));
    /* Only element 0's window is passed, yet the keys must serve all six elements; check_windows
       compares each of them. */
    if (r == 0)
        r = igd_time_union_param_init(&t->timers->keys, &g_area.timers[0].window, offsetof(struct kit_timer, window));
    if (r != 0) {
        snprintf(why, sizeof why, "igd_time_union_param_init returned %d", r);
        return why;
    }
    return NULL;
}

static void config_path(char *path, size_t size) { row_path(path, size, "config"); }

/* A save as the daemon makes it. NULL = saved, else what failed. */
static const char *save(const char *path, struct txt_list *root)
{
    static char why[160];
    step("save_openparamefile");
    /* The result 0 stands for failure here, which is why a real descriptor 0 could not be told
       from one. Descriptors 1 and 2 are refused as well, as they belong to the standard streams. */
    int fd = save_openparamefile(path);
    if (fd == 0)
        return "save_openparamefile gave 0";
    if (fd <= 2) {
        snprintf(why, sizeof why, "save_openparamefile gave descriptor %d, one of 0-2", fd);
        return why;
    }
    step("txt_write_parame");
    int r = txt_write_parame(fd, root);
    /* The descriptor is closed before save_param, which takes no argument: the library itself has
       to know which save is pending. */
    close(fd);
    step("save_param");
    /* Called even when the write failed, so that no save stays pending; the write's result is
       reported first, as the earlier cause. */
    int finished = save_param();
    if (r != 0) {
        snprintf(why, sizeof why, "txt_write_parame returned %d", r);
        return why;
    }
    if (finished != 0) {
        snprintf(why, sizeof why, "save_param returned %d", finished);
        return why;
    }
    return NULL;
}

/* A load as the daemon makes it; the reader's result in *result. NULL = the
 * file opened, else what failed. */
static const char *load(const char *path, struct txt_list *root, int *result)
{
    /* Opening and reading are reported apart: a null stream gives a message and leaves *result
       alone, while a reader's non-zero result is left to the caller, because check_garbage wants
       one. */
    step("load_openparamefile");
    FILE *stream = load_openparamefile(path);
    if (!stream)
        return "load_openparamefile gave null for the file just written";
    step("txt_read_parame");
    *result = txt_read_parame(stream, root);
    fclose(stream);
    return NULL;
}

/* Builds the tree and saves the values at `path`. NULL = saved, else what
 * failed. */
static const char *saved_tree(struct tree *t, const char *path)
{
    const char *wrong = build_tree(t);
    if (wrong)
        return wrong;
    /* The globals still hold these values after the save, so a caller must scribble before a load
       proves anything. */
    set_values();
    return save(path, &t->root);
}

/* Builds the tree, writes the values, scribbles and reads them back: 0, or
 * the row failed. */
static int round_trip(struct tree *t, struct outcome *out)
{
    char path[200];
    config_path(path, sizeof path);
    const char *wrong = saved_tree(t, path);
    int r = 0;
    if (!wrong) {
        /* Without this step a reader that does nothing would pass, since the saved values would
           still be in memory. */
        scribble();
        wrong = load(path, &t->root, &r);
    }
    if (wrong) {
        fail(out, "%s", wrong);
        /* fail has already filled the outcome, so callers return out->verdict and add no message
           of their own. */
        return -1;
    }
    if (r != 0) {
        fail(out, "txt_read_parame returned %d for the file txt_write_parame wrote", r);
        return -1;
    }
    return 0;
}

static enum verdict check_sections(struct outcome *out)
{
    struct tree t;
    const char *wrong = build_tree(&t);
    if (wrong)
        return fail(out, "%s", wrong);
    /* The heads are read directly, before any file is involved, so a wrong field is reported as a
       registration fault and not as a bad round trip. */
    const struct txt_head *r = t.record, *c = t.timers;
    if (strcmp(r->name, "kit_record") != 0 || r->count != 1 || r->size != sizeof g_record)
        return fail(out, "the record's head holds \"%.31s\", %u elements of %u bytes", r->name, r->count, r->size);
    if (strcmp(c->name, "kit_timer") != 0 || c->count != TIMERS || c->size != sizeof(struct kit_timer))
        return fail(out, "the child's head holds \"%.31s\", %u elements of %u bytes", c->name, c->count, c->size);
    if (r->data_offset != 0)
        return fail(out, "data_offset of a new section is %u, not 0", r->data_offset);
    if (t.root.count != 2 || r->subheads.count != 1)
        return fail(out, "the root list counts %u sections (2 added), the record's child list %u (1 added)",
                    t.root.count, r->subheads.count);
    /* set_default is held as a 64-bit number, hence the cast through uintptr_t before comparing. */
    if (r->attr != 2 || r->set_default != (uint64_t)(uintptr_t)record_defaults)
        return fail(out, "attr or set_default did not keep what the caller set");
    char path[200];
    config_path(path, sizeof path);
    set_values();
    if ((wrong = save(path, &t.root)) != NULL)
        return fail(out, "%s", wrong);
    /* Looks at the same fields again after a save, because a writer walking the tree could use
       them as scratch space; a moved data_offset would spoil every later save and load. */
    if (r->attr != 2 || r->set_default != (uint64_t)(uintptr_t)record_defaults ||
        c->data_offset != offsetof(struct kit_area, timers))
        return fail(out, "a save changed attr, set_default or data_offset");
    return pass(out, NULL);
}

static enum verdict check_integers(struct outcome *out)
{
    struct tree t;
    if (round_trip(&t, out) != 0)
        return out->verdict;
    for (int i = 0; i < 5; ++i)
        if (g_record.numbers[i] != NUMBERS[i])
            return fail(out, "%d came back as %d", NUMBERS[i], g_record.numbers[i]);
    return pass(out, NULL);
}

static enum verdict check_addresses(struct outcome *out)
{
    struct tree t;
    if (round_trip(&t, out) != 0)
        return out->verdict;
    for (int i = 0; i < 3; ++i) {
        const uint8_t *got = (const uint8_t *)&g_record.addresses[i];
        if (memcmp(got, ADDRESSES[i], 4) != 0)
            return fail(out, "%u.%u.%u.%u came back as %u.%u.%u.%u", ADDRESSES[i][0], ADDRESSES[i][1],
                        ADDRESSES[i][2], ADDRESSES[i][3], got[0], got[1], got[2], got[3]);
    }
    return pass(out, NULL);
}

static enum verdict check_texts(struct outcome *out)
{
    struct tree t;
    if (round_trip(&t, out) != 0)
        return out->verdict;
    /* The extra byte compares the terminator too, so a cut or lengthened text fails, and the empty
       one is checked by its NUL alone. Bytes behind the terminator are free to differ. */
    for (int i = 0; i < 4; ++i)
        if (memcmp(g_record.texts[i], TEXTS[i], strlen(TEXTS[i]) + 1) != 0)
            return fail(out, "\"%s\" came back as \"%.31s\"", TEXTS[i], g_record.texts[i]);
    return pass(out, NULL);
}

static enum verdict check_all_bytes(struct outcome *out)
{
    struct tree t;
    if (round_trip(&t, out) != 0)
        return out->verdict;
    /* Expects i + 1 up to index 254 and 0 at index 255; the message masks with 0xff so that 256
       also prints as 0x00. */
    for (int i = 0; i < BYTES_WIDTH; ++i)
        if ((uint8_t)g_record.bytes[i] != (uint8_t)(i == BYTES_WIDTH - 1 ? 0 : i + 1))
            return fail(out, "byte %d (0x%02x) came back as 0x%02x", i, (unsigned)(i + 1) & 0xff,
                        (unsigned)(uint8_t)g_record.bytes[i]);
    return pass(out, NULL);
}

/* Of the flags only the enabled bit has to survive. The five bytes from week_mask on are compared
   as one block, which relies on the days, start and end lying next to each other. */
static int same_window(const struct time_union *got, const struct time_union *want)
{
    return (got->flags & TIME_UNION_ENABLED) == (want->flags & TIME_UNION_ENABLED) &&
           memcmp(&got->week_mask, &want->week_mask, 5) == 0;
}

static enum verdict check_windows(struct outcome *out)
{
    struct tree t;
    if (round_trip(&t, out) != 0)
        return out->verdict;
    struct time_union want;
    set_window(&want, 5);
    if (!same_window(&g_record.legacy, &want))
        return fail(out, "the record's window came back as days 0x%02x %02u:%02u-%02u:%02u",
                    g_record.legacy.week_mask, g_record.legacy.start_hour, g_record.legacy.start_min,
                    g_record.legacy.end_hour, g_record.legacy.end_min);
    /* Even elements are enabled and odd ones are not, so a flag taken from a neighbouring element
       shows up as well. */
    for (int i = 0; i < TIMERS; ++i) {
        set_window(&want, i);
        const struct time_union *got = &g_area.timers[i].window;
        if (!same_window(got, &want))
            return fail(out, "element %d's window (days 0x%02x %02u:%02u-%02u:%02u) came back as days 0x%02x "
                             "%02u:%02u-%02u:%02u",
                        i, want.week_mask, want.start_hour, want.start_min, want.end_hour, want.end_min,
                        got->week_mask, got->start_hour, got->start_min, got->end_hour, got->end_min);
    }
    return pass(out, NULL);
}

static enum verdict check_data_offset(struct outcome *out)
{
    struct tree t;
    if (round_trip(&t, out) != 0)
        return out->verdict;
    /* Catches a read that starts at the base itself and puts other data into the lead. */
    for (int i = 0; i < TIMER_LEAD; ++i)
        if (g_area.lead[i] != 0x3c)
            return fail(out, "the read wrote byte %d, before the child's data_offset", i);
    /* Needed besides the lead check: if save and load both ignored data_offset, the bytes would
       mostly return to where they came from. The last 8 bytes of the area would then lie outside
       the read, and element 5's slot would stay at 999 instead of 14. */
    for (int i = 0; i < TIMERS; ++i)
        if (g_area.timers[i].slot != i * 3 - 1)
            return fail(out, "element %d's key came back as %d, not %d: the elements are not at data_offset", i,
                        g_area.timers[i].slot, i * 3 - 1);
    return pass(out, NULL);
}

static enum verdict check_lacking(struct outcome *out)
{
    /* The older tree: the record without n4, and a section that is gone. */
    static int32_t older[2], gone;
    /* One element more than the older record, so the two trees register different sizes under the
       same section name, kit_values. */
    static int32_t newer[3], added;
    char path[200];
    config_path(path, sizeof path);
    /* Two separate root lists, so the tree that loads has never seen kit_gone, which is in the
       file. */
    struct txt_list old_root = {0, 0}, new_root = {0, 0};
    step("txt_head_add");
    struct txt_head *a = txt_head_add(&old_root, older, "kit_values", 1, sizeof older);
    struct txt_head *g = txt_head_add(&old_root, &gone, "kit_gone", 1, sizeof gone);
    if (!a || !g || txt_add(&a->keys, "v0", 4, TXT_TYPE_INT, 0) != 0 ||
        txt_add(&a->keys, "v1", 4, TXT_TYPE_INT, 4) != 0 || txt_add(&g->keys, "g0", 4, TXT_TYPE_INT, 0) != 0)
        return fail(out, "the older tree could not be registered");
    older[0] = 11;
    older[1] = 12;
    gone = 13;
    const char *wrong = save(path, &old_root);
    if (wrong)
        return fail(out, "%s", wrong);
    struct txt_head *b = txt_head_add(&new_root, newer, "kit_values", 1, sizeof newer);
    struct txt_head *n = txt_head_add(&new_root, &added, "kit_added", 1, sizeof added);
    if (!b || !n || txt_add(&b->keys, "v0", 4, TXT_TYPE_INT, 0) != 0 ||
        txt_add(&b->keys, "v1", 4, TXT_TYPE_INT, 4) != 0 || txt_add(&b->keys, "v2", 4, TXT_TYPE_INT, 8) != 0 ||
        txt_add(&n->keys, "m0", 4, TXT_TYPE_INT, 0) != 0)
        return fail(out, "the newer tree could not be registered");
    /* Zeros make sure that 11 and 12 can only come from the file, while 77 and 88 stand for
       defaults that the load must leave alone. */
    newer[0] = newer[1] = 0;
    newer[2] = 77;
    added = 88;
    int r = 0;
    if ((wrong = load(path, &new_root, &r)) != NULL)
        return fail(out, "%s", wrong);
    /* The file holds kit_gone with its key g0, unknown to this tree; that must count as a normal
       load, not as damage. */
    if (r != 0)
        return fail(out, "txt_read_parame returned %d for a file with a section and keys the tree lacks", r);
    if (newer[0] != 11 || newer[1] != 12)
        return fail(out, "the keys both trees have came back as %d and %d, not 11 and 12", newer[0], newer[1]);
    if (newer[2] != 77 || added != 88)
        return fail(out, "a key or section the file lacks changed (%d, %d; were 77, 88)", newer[2], added);
    return pass(out, NULL);
}

static enum verdict check_garbage(struct outcome *out)
{
    struct tree t;
    char path[200];
    config_path(path, sizeof path);
    const char *wrong = saved_tree(&t, path);
    if (wrong)
        return fail(out, "%s", wrong);
    /* A whole file of the library's own making, then binary bytes. */
    static const char tail[] = {'\n', 'n', '0', '=', 0, 1, 2, (char)0xff, (char)0xfe, 0, '\n'};
    /* Appending keeps the valid part in front, so a reader that stores values as it parses would
       have changed the record by the time it meets the bad bytes. All 11 bytes of tail are
       written, including the embedded NULs, as sizeof counts them. */
    int fd = open(path, O_WRONLY | O_APPEND);
    if (fd < 0 || write(fd, tail, sizeof tail) != (ssize_t)sizeof tail) {
        if (fd >= 0)
            close(fd);
        return fail(out, "the kit cannot append to %s", path);
    }
    close(fd);
    scribble();
    /* The copies are taken after the scribble: the state to keep is the one just before the load,
       not the values in the file. */
    struct kit_record before = g_record;
    struct kit_area before_area = g_area;
    int r = 0;
    if ((wrong = load(path, &t.root, &r)) != NULL)
        return fail(out, "load_openparamefile gave null for an existing regular file");
    if (r == 0)
        return fail(out, "txt_read_parame returned 0 for a file that ends in binary bytes");
    /* Compares both globals whole, so even one key taken over from the valid part fails the row. */
    if (memcmp(&before, &g_record, sizeof before) != 0 || memcmp(&before_area, &g_area, sizeof before_area) != 0)
        return fail(out, "txt_read_parame returned %d but changed records: a file that did not load must leave "
                         "them all",
                    r);
    /* Any non-zero result is accepted; the one seen is only noted with the pass. */
    return pass(out, "%d", r);
}

static enum verdict check_no_file(struct outcome *out)
{
    char missing[200], fifo[200];
    row_path(missing, sizeof missing, "absent");
    row_path(fifo, sizeof fifo, "fifo");
    /* Nobody opens this FIFO for writing, so a plain blocking open for reading would wait forever
       instead of returning. */
    if (mkfifo(fifo, 0600) != 0)
        return fail(out, "the kit cannot make a FIFO: %s", strerror(errno));
    const char *paths[] = {missing, row_dir(), fifo};
    const char *names[] = {"a missing file", "a directory", "a FIFO"};
    for (int i = 0; i < 3; ++i) {
        step("load_openparamefile");
        FILE *stream = load_openparamefile(paths[i]);
        if (stream) {
            /* A stream here is already the failure; it is closed before the row ends. */
            fclose(stream);
            return fail(out, "%s gave a stream: the daemon would not put its modules to their defaults", names[i]);
        }
    }
    return pass(out, NULL);
}

static enum verdict check_new_directory(struct outcome *out)
{
    struct tree t;
    char path[200];
    row_path(path, sizeof path, "new/dir/config");
    const char *wrong = build_tree(&t);
    if (wrong)
        return fail(out, "%s", wrong);
    set_values();
    /* A daemon started without standard descriptors. */
    close(STDIN_FILENO);
    /* open takes the lowest free number, so from here on a plain open would return 0, the very
       value that save treats as failure. Both stay closed through the load as well. */
    close(STDOUT_FILENO);
    if ((wrong = save(path, &t.root)) != NULL)
        return fail(out, "%s (the directory did not exist; descriptors 0 and 1 were closed)", wrong);
    scribble();
    int r = 0;
    /* The value is looked at too, as scribble left 4246 there: only a real read brings INT_MAX
       back. A null stream ends the condition early, and r is then still 0 in the message. */
    if ((wrong = load(path, &t.root, &r)) != NULL || r != 0 || g_record.numbers[4] != INT_MAX)
        return fail(out, "the file saved into a new directory did not read back (%d)", r);
    return pass(out, NULL);
}

/* The names in the row's directory other than `keep`, or NULL when none. */
static const char *stray_file(const char *keep)
{
    static char name[256];
    DIR *dir = opendir(row_dir());
    /* Not NULL, so an unreadable directory fails the row instead of counting as empty. */
    if (!dir)
        return "(the directory cannot be read)";
    const char *found = NULL;
    struct dirent *e;
    while (!found && (e = readdir(dir)) != NULL)
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0 && strcmp(e->d_name, keep) != 0) {
            /* The name is copied because the entry belongs to the directory stream, which is
               closed before the return. */
            snprintf(name, sizeof name, "%s", e->d_name);
            found = name;
        }
    closedir(dir);
    return found;
}

static enum verdict check_replace(struct outcome *out)
{
    struct tree t;
    char path[200];
    config_path(path, sizeof path);
    const char *wrong = saved_tree(&t, path);
    if (!wrong) {
        /* The first save stored 0 here and scribble will put 4242, so 555 can only come from the
           second file. */
        g_record.numbers[0] = 555;
        wrong = save(path, &t.root);
    }
    if (wrong)
        return fail(out, "%s", wrong);
    scribble();
    int r = 0;
    if ((wrong = load(path, &t.root, &r)) != NULL || r != 0 || g_record.numbers[0] != 555)
        return fail(out, "the second save did not replace the first (read %d, value %d)", r, g_record.numbers[0]);
    /* Run after both saves, so a file left by either is found. It needs a row directory in which
       the kit itself has put nothing but config. */
    const char *stray = stray_file("config");
    if (stray)
        return fail(out, "\"%s\" is left beside the file after save_param", stray);
    return pass(out, NULL);
}

static enum verdict check_unwritten(struct outcome *out)
{
    struct tree t;
    char path[200];
    config_path(path, sizeof path);
    const char *wrong = saved_tree(&t, path);
    if (wrong)
        return fail(out, "%s", wrong);
    step("save_openparamefile");
    /* Opened but never written: this stands for a save cut off before its data arrives. If the
       call truncated the target itself, the load below would find the old values gone. */
    int fd = save_openparamefile(path);
    if (fd <= 2)
        return fail(out, "save_openparamefile gave %d", fd);
    scribble();
    int r = 0;
    wrong = load(path, &t.root, &r);
    /* The results of the load are judged only after the descriptor is closed and save_param has
       run, so no return below leaves the save pending. */
    close(fd);
    step("save_param");
    int finished = save_param();
    if (wrong || r != 0 || g_record.numbers[3] != INT_MIN)
        return fail(out, "while a save was open and unwritten, the old file did not read back whole (%d)", r);
    if (finished != 0)
        return fail(out, "save_param returned %d", finished);
    const char *stray = stray_file("config");
    if (stray)
        return fail(out, "\"%s\" is left beside the file after save_param", stray);
    return pass(out, NULL);
}

static enum verdict check_rebuild(struct outcome *out)
{
    struct tree t;
    /* Each build adds 3 sections and 14 keys by txt_add, besides those of the windows, so 300
       builds come to 900 sections and 4200 such keys. A library with a fixed pool that never takes
       back dropped entries fails at some build, and the message says at which. */
    for (int i = 0; i < REBUILDS; ++i) {
        const char *wrong = build_tree(&t);
        if (wrong)
            return fail(out, "rebuild %d of %d: %s", i + 1, REBUILDS, wrong);
    }
    /* The round trip builds the tree once more and shows that the last one also works, not merely
       that the adds reported success. */
    return round_trip(&t, out) != 0 ? out->verdict : pass(out, NULL);
}

#define PARAM_H "tavrin_param.h"

/* Each row ties a promise to its check and to what the daemon loses when it breaks. check_no_file
   names only load_openparamefile, the one library call it makes. A new check has to be entered
   here to be part of param_rows. */
static const struct row ROWS[] = {
    {PARAM_H, NULL, NULL, check_exports, USER_ORVANE | USER_ASSIST, NULL, ROW_EXPORTS, 0},
    {PARAM_H, "txt_head_add: sections as the daemon adds them (a null base with no elements, a record, a child "
              "in subheads), attr, set_default and data_offset kept",
     PARAM_CALLS, check_sections, USER_ORVANE,
     "the daemon cannot register its settings, or a save clobbers the LED timers' offset", 0, 0},
    {PARAM_H, "txt_add: 32-bit integer keys write and read back (0, 1, -1 and both extremes)", PARAM_CALLS,
     check_integers, USER_ORVANE, "module switches and the LED action do not survive a restart", 0, 0},
    {PARAM_H, "txt_add: IPv4 keys write and read back in network order", PARAM_CALLS, check_addresses,
     USER_ORVANE, "the deny list's own address is lost or mangled across a restart", 0, 0},
    {PARAM_H, "txt_add: text keys write and read back (quotes, =, #, [, \\, spaces at the ends, empty, the "
              "field full)",
     PARAM_CALLS, check_texts, USER_ORVANE, "the broadcaster's quid changes across a restart", 0, 0},
    {PARAM_H, "txt_add: a text key keeps every byte but NUL (control and non-ASCII bytes)", PARAM_CALLS,
     check_all_bytes, USER_ORVANE,
     "a quid with control or non-ASCII bytes (a client may send any) changes across a restart", 0, 0},
    {PARAM_H, "igd_time_union_param_init: a window's enabled bit, days, start and end write and read back, in a "
              "record and in each element of a child",
     PARAM_CALLS, check_windows, USER_ORVANE, "the LED schedule is lost or changed at every restart", 0, 0},
    {PARAM_H, "txt_head_add: a child's data_offset set after the add is where its elements are read and written",
     PARAM_CALLS, check_data_offset, USER_ORVANE,
     "the LED timers are written from and read into the wrong place of the record", 0, 0},
    {PARAM_H, "txt_read_parame: keys and sections the file lacks keep their values; those the tree lacks are "
              "ignored",
     PARAM_CALLS, check_lacking, USER_ORVANE,
     "an update to a daemon with a new setting loses the file or the new setting's default", 0, 0},
    {PARAM_H, "txt_read_parame: a file that ends in binary bytes does not load (non-zero) and changes no record",
     PARAM_CALLS, check_garbage, USER_ORVANE,
     "a damaged file half-loads: settings mixed from the file and the defaults", 0, 0},
    {PARAM_H, "load_openparamefile: a missing file, a directory or a FIFO gives a null stream, at once",
     "load_openparamefile", check_no_file, USER_ORVANE,
     "the daemon does not put its modules to their defaults on a first start, or hangs at start on a FIFO", 0,
     10},
    {PARAM_H, "save_openparamefile: creates a missing directory and gives a descriptor above 2, also with "
              "descriptors 0 and 1 closed",
     PARAM_CALLS, check_new_directory, USER_ORVANE,
     "the first save of a new router fails; a daemon started without a console writes its file over its "
     "standard descriptors, or takes 0 for a failure",
     0, 0},
    {PARAM_H, "txt_write_parame: a save replaces the file whole, and save_param leaves no other file beside it",
     PARAM_CALLS, check_replace, USER_ORVANE, "a save is half-applied, or temporary files pile up", 0, 0},
    {PARAM_H, "save_openparamefile: until a save is written the old file stays whole; save_param then removes the "
              "unused one",
     PARAM_CALLS, check_unwritten, USER_ORVANE, "an interrupted save loses the file", 0, 0},
    {PARAM_H, "txt_head_add: rebuilding the tree on an emptied root list " KIT_TEXT(REBUILDS) " times (the daemon's schema request) never runs out of room",
     PARAM_CALLS, check_rebuild, USER_ORVANE,
     "after some schema requests from a client the daemon can no longer register its settings", 0, 0},
};

const struct row_table param_rows = ROW_TABLE(ROWS);
