/* LED control (tavrin_led.h), with the settings of the daemon's LED module:
 * all LEDs dark in group 10, the wired-port LEDs (WAN, then LAN 0-3) dark
 * in group 9. The LEDs go back to normal before the row ends. */
#include <string.h>

#include "contract.h"
#include "tavrin_led.h"

/* Checks how LED settings are collected in a led_set and then applied and withdrawn as a whole.
   check_add looks only at the set in memory, while check_apply passes filled sets to zel_set_led
   and zel_del_led_set and judges their results. A set must be zeroed before its first led_add_set,
   because its count says where the next item goes. */
#define LED_CALLS "led_add_set zel_set_led zel_del_led_set"
#define LED_ALL 10
/* Equal to LED_ALL by value only: one is a group number, the other an LED number, and led_add_set
   takes them as separate arguments. */
#define GROUP_ALL 10
#define GROUP_WIRED 9
#define DARK 2

static const int WIRED_LEDS[] = {4, 0, 1, 2, 3};

/* A set in a guarded buffer, so a write past its 120 bytes is seen. */
static struct led_set *new_set(void)
{
    struct led_set *set = guarded_alloc(sizeof *set);
    if (set)
        memset(set, 0, sizeof *set);
    return set;
}

static enum verdict check_add(struct outcome *out)
{
    struct led_set *set = new_set();
    if (!set)
        return fail(out, "the kit is out of memory");
    enum verdict v = VERDICT_PASS;
    step("led_add_set");
    for (unsigned i = 0; i < LED_SET_MAX && v == VERDICT_PASS; ++i) {
        /* The LED number and the last argument change with i, so a swapped field or a wrong slot
           shows. For i = 3 the item must hold LED 3, value 2, group 9 and argument 103, with the
           count at 4. */
        int r = led_add_set(set, (int)i, DARK, (int)(100 + i), GROUP_WIRED);
        const struct led_set_item *item = &set->items[i];
        if (r != 0)
            v = fail(out, "setting %u of %u returned %d", i + 1, LED_SET_MAX, r);
        else if (set->count != i + 1 || item->led != i || item->value != DARK || item->group != GROUP_WIRED ||
                 item->arg != 100 + i)
            v = fail(out, "setting %u: count %u, item {led %u, value %u, group %u, arg %u}", i + 1, set->count,
                     item->led, item->value, item->group, item->arg);
    }
    if (v == VERDICT_PASS) {
        /* The set is full now. The refusal must leave the count as it is and the guard behind the
           buffer untouched. */
        int r = led_add_set(set, 1, DARK, 0, GROUP_WIRED);
        if (r != -1)
            v = fail(out, "a setting past the %u a set holds returned %d, not -1", LED_SET_MAX, r);
        else if (set->count != LED_SET_MAX || !guard_intact(set, sizeof *set))
            v = fail(out, "a refused setting changed the full set or wrote past it");
    }
    guarded_free(set);
    return v == VERDICT_PASS ? pass(out, NULL) : v;
}

static enum verdict check_apply(struct outcome *out)
{
    struct led_set all, wired, never;
    memset(&all, 0, sizeof all);
    memset(&wired, 0, sizeof wired);
    memset(&never, 0, sizeof never);
    step("led_add_set");
    led_add_set(&all, LED_ALL, DARK, 0, GROUP_ALL);
    for (size_t i = 0; i < sizeof WIRED_LEDS / sizeof WIRED_LEDS[0]; ++i)
        led_add_set(&wired, WIRED_LEDS[i], DARK, 0, GROUP_WIRED);
    led_add_set(&never, LED_ALL, 0, 0, GROUP_ALL);
    /* The daemon withdraws the whole-router setting at start, before any
     * was applied. */
    step("zel_del_led_set");
    /* Must come before zel_set_led below, or the whole-router setting would no longer be one that
       was never applied. */
    int first = zel_del_led_set(&never);
    step("zel_set_led");
    int dark = zel_set_led(&all);
    int wired_dark = zel_set_led(&wired);
    step("zel_del_led_set");
    /* Both sets are withdrawn before any result is judged, so a failed check does not return with
       the LEDs still dark. */
    int lit = zel_del_led_set(&all);
    int wired_lit = zel_del_led_set(&wired);
    if (first != 0)
        return fail(out, "withdrawing a setting never applied returned %d", first);
    if (dark != 0 || wired_dark != 0)
        return fail(out, "zel_set_led returned %d (all LEDs) and %d (wired ports)", dark, wired_dark);
    if (lit != 0 || wired_lit != 0)
        return fail(out, "zel_del_led_set returned %d (all LEDs) and %d (wired ports)", lit, wired_lit);
    return pass(out, NULL);
}

/* The check of led_add_set alone names just that call; the other two rows name all three. */
static const struct row ROWS[] = {
    {"tavrin_led.h", NULL, LED_CALLS, check_exports, ROW_EXPORTS, 0},
    {"tavrin_led.h", "led_add_set: fills the zeroed set's items in order and counts them; a full set refuses "
                     "with -1 and nothing past it changes",
     "led_add_set", check_add, 0, 0},
    {"tavrin_led.h", "zel_set_led, zel_del_led_set: the module's settings (all LEDs, the wired ports) apply and "
                     "withdraw with 0, also a withdrawal of one never applied",
     LED_CALLS, check_apply, 0, 0},
};

const struct row_table led_rows = ROW_TABLE(ROWS);
