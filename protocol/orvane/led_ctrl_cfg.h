/* The LED schedule record: the daemon's LED module keeps it as its state and
 * configuration, and clients read and write it whole over the daemon's IPC
 * socket (commands LED_CMD_* in orvane_ipc.h). Native byte order; the layout is fixed for both sides and for C
 * and C++ alike. */
#ifndef LED_CTRL_CFG_H
#define LED_CTRL_CFG_H

#include "orvane/orvane_ipc.h"
#include "tavrin_abi.h"
#include "tavrin_time.h"

TAVRIN_BEGIN_DECLS

#define LED_TIMER_COUNT 6
#define LED_SLOT_NONE (-1)

/* One schedule window. */
struct led_timer_entry {
    struct time_union window;
    int32_t slot; /* the entry's own position 0-5 while its weekday mask is
                     non-zero, else LED_SLOT_NONE; recomputed, not stored */
};
TAVRIN_CHECK_SIZE(struct led_timer_entry, 44);
TAVRIN_CHECK_OFFSET(struct led_timer_entry, window, 0);
TAVRIN_CHECK_OFFSET(struct led_timer_entry, slot, 40);

struct led_ctrl_cfg {
    int32_t enable;                 /* schedule control on (non-zero) */
    int32_t leds_off;               /* 1 while the module holds all LEDs dark */
    struct time_union legacy_timer; /* the one window of older files; zero once moved */
    int32_t action;                 /* kept and stored, not acted on (default 2) */
    uint32_t changed_at;            /* uptime of the last darken or release */
    int32_t close_wired;            /* 1 = wired-port LEDs held dark */
    struct led_timer_entry timers[LED_TIMER_COUNT];
};
TAVRIN_CHECK_SIZE(struct led_ctrl_cfg, 324);
TAVRIN_CHECK_OFFSET(struct led_ctrl_cfg, enable, 0);
TAVRIN_CHECK_OFFSET(struct led_ctrl_cfg, leds_off, 4);
TAVRIN_CHECK_OFFSET(struct led_ctrl_cfg, legacy_timer, 8);
TAVRIN_CHECK_OFFSET(struct led_ctrl_cfg, action, 48);
TAVRIN_CHECK_OFFSET(struct led_ctrl_cfg, changed_at, 52);
TAVRIN_CHECK_OFFSET(struct led_ctrl_cfg, close_wired, 56);
TAVRIN_CHECK_OFFSET(struct led_ctrl_cfg, timers, 60);

typedef struct led_timer_entry led_timer_entry;
typedef struct led_ctrl_cfg led_ctrl_cfg;

TAVRIN_END_DECLS

#endif
