/* LED control (tavrin_led.h), with the settings of the daemon's LED module:
 * all LEDs dark in group 10, the wired-port LEDs (WAN, then LAN 0-3) dark
 * in group 9. The LEDs go back to normal before the row ends; whether they
 * changed is not seen from here. */
#include <string.h>

#include "contract.h"
#include "tavrin_led.h"

#define LED_CALLS "led_add_set zel_set_led zel_del_led_set"
#define LED_ALL 10
#define GROUP_ALL 10
#define GROUP_WIRED 9
#define DARK 2

/* The wired-port set of the LED module: WAN, then LAN 0-3. */
#define WIRED_COUNT 5
static const int WIRED_LEDS[WIRED_COUNT] = {4, 0, 1, 2, 3};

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
    for (unsigned i = 0; i < WIRED_COUNT && v == VERDICT_PASS; ++i) {
        /* The result is not looked at: the set itself tells. */
        led_add_set(set, WIRED_LEDS[i], DARK, (int)(100 + i), GROUP_WIRED);
        const struct led_set_item *item = &set->items[i];
        if (set->count != i + 1 || item->led != (uint32_t)WIRED_LEDS[i] || item->value != DARK ||
            item->group != GROUP_WIRED || item->arg != 100 + i)
            v = fail(out, "setting %u: count %u, item {led %u, value %u, group %u, arg %u}", i + 1, set->count,
                     item->led, item->value, item->group, item->arg);
    }
    if (v == VERDICT_PASS && !guard_intact(set, sizeof *set))
        v = fail(out, "the call wrote past the %u-byte set", (unsigned)sizeof *set);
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
    for (size_t i = 0; i < WIRED_COUNT; ++i)
        led_add_set(&wired, WIRED_LEDS[i], DARK, 0, GROUP_WIRED);
    led_add_set(&never, LED_ALL, 0, 0, GROUP_ALL);
    /* The daemon withdraws the whole-router setting at start, before any
     * was applied. */
    step("zel_del_led_set");
    int first = zel_del_led_set(&never);
    step("zel_set_led");
    int dark = zel_set_led(&all);
    int wired_dark = zel_set_led(&wired);
    step("zel_del_led_set");
    int lit = zel_del_led_set(&all);
    int wired_lit = zel_del_led_set(&wired);
    return pass(out, "results %d; %d, %d; %d, %d", first, dark, wired_dark, lit, wired_lit);
}

#define LED_H "tavrin_led.h"

static const struct row ROWS[] = {
    {LED_H, NULL, NULL, check_exports, USER_ORVANE | USER_ASSIST, NULL, ROW_EXPORTS, 0},
    {LED_H, "led_add_set: fills a zeroed set's items in order and counts them, as many as the daemon adds "
            "(" KIT_TEXT(WIRED_COUNT) ", the wired ports); nothing past the set changes",
     "led_add_set", check_add, USER_ORVANE, "the LED module's settings are lost or misplaced", 0, 0},
    {LED_H, "zel_set_led, zel_del_led_set: take the LED module's settings (all LEDs, the wired ports) and a "
            "withdrawal of one never applied, and return (the daemon does not look at the results)",
     LED_CALLS, check_apply, USER_ORVANE, "the daemon stops where it darkens or lights the LEDs", 0, 0},
};

const struct row_table led_rows = ROW_TABLE(ROWS);
