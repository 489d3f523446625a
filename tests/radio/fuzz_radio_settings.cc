// The radio services' settings file.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "radio_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    radio::radio_settings s;
    // The defaults come first because parsing changes an existing record. The parse result is
    // ignored: even refused text must leave the strings terminated.
    radio::radio_settings_default(&s);
    radio::radio_settings_parse(&s, text, size);
    if (!memchr(s.band_iface[0], 0, sizeof s.band_iface[0]) || !memchr(s.state_dir, 0, sizeof s.state_dir))
        __builtin_trap();
    return 0;
}
