// Where the radio services find hostapd, wpa_supplicant, their control
// sockets and the interfaces of each band: the radio section of the
// platform's configuration file (linux_config.h), which also holds its
// defaults.
#pragma once

#include <stddef.h>

#include "linux_config.h"

namespace radio {

constexpr int BANDS = tavrin_linux::CONFIG_BANDS;
constexpr size_t PATH_MAX_LEN = tavrin_linux::CONFIG_PATH_SIZE; // every path field, with its NUL
constexpr size_t IFNAME_LEN = tavrin_linux::CONFIG_IFNAME_SIZE;

using radio_settings = tavrin_linux::config_radio;

} // namespace radio
