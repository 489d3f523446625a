/* The platform's LED control. A caller collects settings in a zeroed
 * 120-byte led_set, then applies them (zel_set_led) or withdraws them
 * (zel_del_led_set), after which the LEDs named in the set return to normal.
 *
 * LED numbers: 0-3 the wired LAN ports, 4 the WAN port, 10 all LEDs.
 * Values: 2 = dark, 0 = normal. Groups: 9 wired ports, 10 all LEDs. */
#ifndef TAVRIN_LED_H
#define TAVRIN_LED_H

#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

#define LED_SET_MAX 14u

struct led_set_item {
    uint16_t led;
    uint8_t value;
    uint8_t group;
    uint32_t arg;
};
TAVRIN_CHECK_SIZE(struct led_set_item, 8);

struct led_set {
    uint32_t count;
    uint32_t reserved;
    struct led_set_item items[LED_SET_MAX];
};
TAVRIN_CHECK_SIZE(struct led_set, 120);
TAVRIN_CHECK_OFFSET(struct led_set, count, 0);
TAVRIN_CHECK_OFFSET(struct led_set, items, 8);

/* Adds one setting. 0 = success, -1 for a null set or a full one. */
int led_add_set(struct led_set *set, int led, int value, int arg, int group);
/* Applies the set's settings. 0 = success. */
int zel_set_led(struct led_set *set);
/* Withdraws the set's settings: those LEDs return to normal. 0 = success,
 * also for settings that were never applied. */
int zel_del_led_set(struct led_set *set);

TAVRIN_END_DECLS

#endif
