/* Records of the platform's AP timer service, which keeps the Wi-Fi
 * schedule: at most six weekly windows during which Wi-Fi is switched off.
 * The service listens on AP_TIMER_PATH; arguments follow the typed IPC
 * convention (an unused argument is {4, 4, 0}):
 *
 *   AP_TIMER_CMD_CLEAR  drop every window               (no buffers)
 *   AP_TIMER_CMD_ADD    add one window                  arg 1: ap_timer_entry
 *   AP_TIMER_CMD_READ   read the windows and SSID state arg 2: ap_timer_table
 *
 * 0 = success. The same layout is used by libassist and by the simulated
 * service, so it is defined here once. */
#ifndef ASSIST_AP_TIMER_TABLE_H
#define ASSIST_AP_TIMER_TABLE_H

#include "tavrin_abi.h"
#include "tavrin_time.h"

#define AP_TIMER_PATH "/tmp/ap_timer_ipc"
#define AP_TIMER_CMD_ADD 3u
#define AP_TIMER_CMD_CLEAR 6u
#define AP_TIMER_CMD_READ 7u
#define AP_TIMER_WINDOWS 6
#define AP_TIMER_BANDS 2
#define AP_TIMER_SSIDS_PER_BAND 5

/* One window to add, 80 bytes. Days are listed Monday first. */
struct ap_timer_entry {
    uint8_t enable;  /* always 1 */
    uint8_t days[7]; /* days[0] Monday .. days[5] Saturday, days[6] Sunday: 1 = on that day */
    uint8_t start_hour;
    uint8_t start_min;
    uint8_t end_hour;
    uint8_t end_min;
    uint8_t reserved[68]; /* zero */
};
TAVRIN_CHECK_SIZE(struct ap_timer_entry, 80);
TAVRIN_CHECK_OFFSET(struct ap_timer_entry, enable, 0);
TAVRIN_CHECK_OFFSET(struct ap_timer_entry, days, 1);
TAVRIN_CHECK_OFFSET(struct ap_timer_entry, start_hour, 8);
TAVRIN_CHECK_OFFSET(struct ap_timer_entry, start_min, 9);
TAVRIN_CHECK_OFFSET(struct ap_timer_entry, end_hour, 10);
TAVRIN_CHECK_OFFSET(struct ap_timer_entry, end_min, 11);
TAVRIN_CHECK_OFFSET(struct ap_timer_entry, reserved, 12);

/* The head of the table, 104 bytes. */
struct ap_timer_head {
    int32_t window_count; /* windows held, 0-6 */
    /* Per band b and SSID n at ssid_held[b][n] (table byte 4 + 6 * b + n):
     * 1 while the schedule holds that SSID switched off. Byte 5 of each
     * band is unused. */
    uint8_t ssid_held[AP_TIMER_BANDS][6];
    uint8_t reserved[88];
};
TAVRIN_CHECK_SIZE(struct ap_timer_head, 104);
TAVRIN_CHECK_OFFSET(struct ap_timer_head, window_count, 0);
TAVRIN_CHECK_OFFSET(struct ap_timer_head, ssid_held, 4);
TAVRIN_CHECK_OFFSET(struct ap_timer_head, reserved, 16);

/* One stored window, 112 bytes. */
struct ap_timer_record {
    struct time_union window; /* byte 0 bit 0 enabled, byte 1 weekday mask (bit 0 Sunday) */
    uint8_t reserved[64];
    int32_t index; /* the record's position 0-5, -1 when it holds no window */
    uint8_t reserved2[4];
};
TAVRIN_CHECK_SIZE(struct ap_timer_record, 112);
TAVRIN_CHECK_OFFSET(struct ap_timer_record, window, 0);
TAVRIN_CHECK_OFFSET(struct ap_timer_record, index, 104);

/* What AP_TIMER_CMD_READ returns, 776 bytes. */
struct ap_timer_table {
    struct ap_timer_head head;
    struct ap_timer_record records[AP_TIMER_WINDOWS];
};
TAVRIN_CHECK_SIZE(struct ap_timer_table, 776);
TAVRIN_CHECK_OFFSET(struct ap_timer_table, head, 0);
TAVRIN_CHECK_OFFSET(struct ap_timer_table, records, 104);
TAVRIN_STATIC_ASSERT(offsetof(struct ap_timer_table, head.ssid_held[1][4]) == 14,
                     "SSID 4 of band 1 must sit at table byte 14");

#endif
