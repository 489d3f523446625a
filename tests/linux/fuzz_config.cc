// The configuration file's parser on any bytes: it returns 0 or -1, and
// what it fills is terminated where the library reads it as text.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "linux_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tavrin_linux::linux_config c;
    tavrin_linux::config_error e;
    const int result = tavrin_linux::config_parse(reinterpret_cast<const char *>(data), size, &c, &e);
    if (result != 0 && result != -1)
        __builtin_trap();
    if (!memchr(c.led_dir, 0, sizeof c.led_dir) || !memchr(e.text, 0, sizeof e.text) ||
        c.uplink_count > tavrin_linux::CONFIG_UPLINK_MAX || c.led_all_count > tavrin_linux::CONFIG_LED_ALL_MAX)
        __builtin_trap();
    return 0;
}
