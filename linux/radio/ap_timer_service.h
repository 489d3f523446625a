// The AP timer service: the Wi-Fi schedule at "/tmp/ap_timer_ipc"
// (services/ap_timer_table.h), kept owner-only in STATE_DIR/ap_timer, and
// in force on the router's real clock. When a window begins, every SSID of
// both bands that is on is switched off through the platform's wl_set_ssid
// and marked held in the table (byte 4 + 6 x band + SSID, which the Wi-Fi
// settings read reports as "yes"); when it ends, the held SSIDs are switched
// on again. It acts at the window's edges, so an SSID the user switches on
// inside a window stays on.
//
// Commands: 6 clear (held SSIDs are released at the next second), 3 add
// (arg 1: the 80-byte entry; -1 not an entry, -2 six windows kept), 7 read
// (arg 2: the 776-byte table). 0 = success.
#pragma once

#include <stdint.h>

#include "radio_settings.h"
#include "services/ap_timer_table.h"
#include "tavrin_ipc.h"

namespace radio {

struct ap_timer_service {
    const radio_settings *settings;
    ap_timer_table table;
    bool in_window; // the SSIDs were switched off for the window now in force
};

void ap_timer_start(ap_timer_service *t, const radio_settings *s);
int ap_timer_request(void *context, uint32_t command, ipc_arg *args);
// Every second: the schedule against the local time.
void ap_timer_tick(void *context);

} // namespace radio
