// The Wi-Fi credential broadcaster ("skyvane_ctrl", id 2): its handlers for
// the module table.
#pragma once

#include <stdint.h>

// Control types and the commands SKYVANE_CMD_SET and SKYVANE_CMD_GET.
int skyvane_ctrl_handler(uint32_t type, void *data, int32_t arg2, int32_t arg3);
// The Wi-Fi change of band 0's first SSID restarts a running broadcast.
int skyvane_event_handler(const uint8_t *message);
