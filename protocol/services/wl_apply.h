/* Two commands of the wireless service (ipc_clientcall with service 1) that
 * govern when it applies changed Wi-Fi settings. Argument 1 is the band
 * (0 = "2.4G", 1 = "5G"), unused arguments are {4, 4, 0}; 0 = success.
 *
 *   WL_CMD_DEFER_PERIOD  arg 2: the period (the service's unit), > 0
 *   WL_CMD_APPLY_NOW     apply the band's pending changes at once
 *
 * When the service applies a change it posts the Wi-Fi change message of
 * tavrin_event.h. */
#ifndef SERVICES_WL_APPLY_H
#define SERVICES_WL_APPLY_H

#define WL_CMD_DEFER_PERIOD 30040u
#define WL_CMD_APPLY_NOW 30041u

#endif
