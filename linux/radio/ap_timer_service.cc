#include "ap_timer_service.h"

#include <stdio.h>
#include <string.h>

#include "ctrl_client.h"
#include "file_io.h"
#include "secret_wipe.h"
#include "service_loop.h"
#include "tavrin_time.h"
#include "tavrin_wireless.h"
#include "wifi_schedule.h"

namespace radio {
namespace {

constexpr int BAD_ARGUMENT = -1;
constexpr int UNKNOWN_COMMAND = -1;

void save(ap_timer_service *t)
{
    char path[PATH_MAX_LEN + 16];
    if (tavrin_linux::own_dir(t->settings->state_dir, 0700) == 0 && tavrin_linux::join_path(path, sizeof path, t->settings->state_dir, "ap_timer"))
        tavrin_linux::write_file_atomic(path, &t->table, sizeof t->table, 0600);
}

// Switches SSID n of the band on or off; true when it is so now.
bool switch_ssid(int band, int n, uint8_t on)
{
    wl_ssid_cfg cfg;
    memset(&cfg, 0, sizeof cfg);
    cfg.size = WL_SSID_CFG_SIZE;
    bool done = wl_get_ssid(band, n, &cfg) == 0;
    if (done && cfg.enable != on) {
        cfg.enable = on;
        done = wl_set_ssid(band, n, &cfg) == 0;
    }
    secret_wipe(&cfg, sizeof cfg);
    return done;
}

// The window began: every SSID that is on goes off and is held. False when
// an SSID could not be read or switched (the next second tries again).
bool hold_all(ap_timer_service *t)
{
    bool all = true;
    for (int b = 0; b < AP_TIMER_BANDS; ++b) {
        for (int n = 0; n < AP_TIMER_SSIDS_PER_BAND; ++n) {
            wl_ssid_cfg cfg;
            memset(&cfg, 0, sizeof cfg);
            cfg.size = WL_SSID_CFG_SIZE;
            const bool read = wl_get_ssid(b, n, &cfg) == 0;
            const bool on = read && cfg.enable == 1;
            secret_wipe(&cfg, sizeof cfg);
            if (!read)
                all = false;
            else if (on && switch_ssid(b, n, 0))
                t->table.head.ssid_held[b][n] = 1;
            else if (on)
                all = false;
        }
    }
    save(t);
    return all;
}

// The window ended (or the schedule was cleared): the held SSIDs come back.
bool release_all(ap_timer_service *t)
{
    bool all = true;
    for (int b = 0; b < AP_TIMER_BANDS; ++b)
        for (int n = 0; n < AP_TIMER_SSIDS_PER_BAND; ++n) {
            uint8_t &held = t->table.head.ssid_held[b][n];
            if (held && switch_ssid(b, n, 1))
                held = 0;
            else if (held)
                all = false;
        }
    save(t);
    return all;
}

bool any_held(const ap_timer_table &table)
{
    for (const auto &band : table.head.ssid_held)
        for (uint8_t held : band)
            if (held)
                return true;
    return false;
}

} // namespace

void ap_timer_start(ap_timer_service *t, const radio_settings *s)
{
    t->settings = s;
    schedule_clear(&t->table);
    char path[PATH_MAX_LEN + 16];
    static ap_timer_table loaded;
    if (tavrin_linux::join_path(path, sizeof path, s->state_dir, "ap_timer") &&
        tavrin_linux::read_whole_file(path, &loaded, sizeof loaded) == static_cast<long>(sizeof loaded) && schedule_plausible(loaded))
        t->table = loaded;
    // SSIDs held when the service stopped are still off for their window.
    t->in_window = any_held(t->table);
}

int ap_timer_request(void *context, uint32_t command, ipc_arg *args)
{
    auto *t = static_cast<ap_timer_service *>(context);
    switch (command) {
    case AP_TIMER_CMD_CLEAR: {
        // The windows go now; the held SSIDs return at the next tick.
        ap_timer_head head = t->table.head;
        schedule_clear(&t->table);
        memcpy(t->table.head.ssid_held, head.ssid_held, sizeof head.ssid_held);
        save(t);
        return 0;
    }
    case AP_TIMER_CMD_ADD: {
        const auto *entry = static_cast<const ap_timer_entry *>(buffer_arg(args, 0, sizeof(ap_timer_entry)));
        if (!entry)
            return BAD_ARGUMENT;
        const int r = schedule_add(&t->table, *entry);
        if (r == 0)
            save(t);
        return r;
    }
    case AP_TIMER_CMD_READ: {
        void *out = buffer_arg(args, 1, sizeof(ap_timer_table));
        if (!out)
            return BAD_ARGUMENT;
        memcpy(out, &t->table, sizeof t->table);
        return 0;
    }
    default: return UNKNOWN_COMMAND;
    }
}

void ap_timer_tick(void *context)
{
    auto *t = static_cast<ap_timer_service *>(context);
    struct tm now;
    if (get_now_tm(&now) != 0)
        return;
    const bool off = schedule_holds_off(t->table, now);
    if (off && !t->in_window) {
        t->in_window = hold_all(t);
        if (t->in_window)
            printf("ap-timer-service: a Wi-Fi window began; the SSIDs that were on are held off\n");
    } else if (!off && t->in_window) {
        t->in_window = !release_all(t);
        if (!t->in_window)
            printf("ap-timer-service: no Wi-Fi window now; the held SSIDs are on again\n");
    }
    fflush(stdout);
}

} // namespace radio
