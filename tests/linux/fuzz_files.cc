// The platform's files as any bytes: the first byte chooses the reader
// (0 the DHCP server's configuration, 1 the accounts, 2 the LED state,
// 3 the user-group registry), the rest is the file.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "group_registry.h"
#include "led_state.h"
#include "login_file.h"
#include "udhcpd_conf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const char *file = reinterpret_cast<const char *>(data + 1);
    const size_t n = size - 1;
    switch (data[0] % 4) {
    case 0: {
        tavrin_linux::dhcp_pool pool;
        const int read = tavrin_linux::udhcpd_conf_pool(file, n, &pool);
        static char out[2 * 65536];
        const int written = tavrin_linux::udhcpd_conf_rewrite(file, n, tavrin_linux::dhcp_pool{1, 2}, out, sizeof out);
        if ((read == 0) != (written >= 0) && n < 60000)
            __builtin_trap(); // a file that reads is rewritten, one that does not is refused
        break;
    }
    case 1:
        if (tavrin_linux::login_file_check(file, n) > static_cast<int>(LOGIN_AREA_ENTRIES))
            __builtin_trap();
        break;
    case 2: {
        static tavrin_linux::led_state s;
        if (tavrin_linux::led_state_parse(file, n, &s) && s.hold_count > tavrin_linux::LED_HOLD_MAX)
            __builtin_trap();
        break;
    }
    default: {
        static tavrin_linux::group_registry g;
        tavrin_linux::group_registry_parse(file, n, &g);
        for (const auto &rec : g.groups)
            if (rec.id >= 0 && rec.count > UGRP_ENTRY_MAX)
                __builtin_trap();
    }
    }
    return 0;
}
