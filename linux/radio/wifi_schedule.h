// The Wi-Fi schedule as the AP timer service keeps it (ap_timer_table of
// services/ap_timer_table.h): at most six weekly windows during which the
// router's SSIDs, of both bands, are held off.
#pragma once

#include <time.h>

#include "services/ap_timer_table.h"

namespace radio {

// No windows, no SSID held.
void schedule_clear(ap_timer_table *table);

// Adds one window: 0; -1 for an entry that is not one (enable not 1, a day
// byte other than 0 and 1, an hour above 23 or a minute above 59); -2 when
// six windows are kept already.
int schedule_add(ap_timer_table *table, const ap_timer_entry &entry);

// Whether a stored table is one this service could have written (read at
// start: anything else is dropped).
bool schedule_plausible(const ap_timer_table &table);

// Whether the schedule holds Wi-Fi off at local time `now`: inside an
// enabled window on one of its days (the window rules of
// tavrin_time.h). Never while the router's clock is unset (year 1970).
bool schedule_holds_off(const ap_timer_table &table, const struct tm &now);

} // namespace radio
