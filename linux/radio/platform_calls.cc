// The SSID calls of the stock-Linux platform library: clients of the
// wireless service (wireless_service.h), which keeps the records and runs
// them on hostapd, so that every process sees what the radios run.
#include <string.h>

#include "secret_wipe.h"
#include "services/ipc_args.h"
#include "services/wl_ssid_service.h"
#include "tavrin_ipc.h"
#include "tavrin_wireless.h"

namespace {

constexpr int FAILURE = -1;

int service_call(uint32_t command, ipc_arg a1, ipc_arg a2, ipc_arg a3)
{
    return ipc_clientcall(WL_SERVICE, command, 3, &a1, &a2, &a3);
}

bool valid(int band, int ssid) { return (band == 0 || band == 1) && ssid >= 0 && ssid < WL_SSIDS_PER_BAND; }

// The service's answer as the header promises it: 0, or a negative value.
int failure_of(int result) { return result == 0 ? 0 : result < 0 ? result
                                                                 : FAILURE; }

} // namespace

extern "C" int wl_get_ssid(int band, int ssid, wl_ssid_cfg *cfg)
{
    if (!cfg || !valid(band, ssid))
        return FAILURE;
    // The caller's record stays as it was on failure: the answer lands in a
    // copy first.
    wl_ssid_cfg copy;
    memcpy(&copy, cfg, sizeof copy);
    const int result = failure_of(service_call(WL_SSID_CMD_GET, ipc_int_arg(static_cast<uint32_t>(band)),
                                               ipc_int_arg(static_cast<uint32_t>(ssid)), ipc_buffer_arg(&copy, sizeof copy)));
    if (result == 0)
        memcpy(cfg, &copy, sizeof copy);
    secret_wipe(&copy, sizeof copy); // it holds the key
    return result;
}

extern "C" int wl_set_ssid(int band, int ssid, wl_ssid_cfg *cfg)
{
    if (!cfg || !valid(band, ssid))
        return FAILURE;
    wl_ssid_cfg copy; // the reply comes back into the buffer sent
    memcpy(&copy, cfg, sizeof copy);
    const int result = service_call(WL_SSID_CMD_SET, ipc_int_arg(static_cast<uint32_t>(band)),
                                    ipc_int_arg(static_cast<uint32_t>(ssid)), ipc_buffer_arg(&copy, sizeof copy));
    secret_wipe(&copy, sizeof copy);
    return result == 0 ? 0 : FAILURE;
}

extern "C" int wireless_mac_filter_dump(int band, int ssid, int kind, int max, uint8_t *list)
{
    if (!list || max < 0 || !valid(band, ssid) || kind < 0 || kind > 0xff)
        return FAILURE;
    if (max > WL_MAC_LIST_MAX)
        max = WL_MAC_LIST_MAX;
    if (max == 0)
        return 0;
    // Nothing reaches `list` unless the whole answer fits what was asked.
    uint8_t copy[WL_MAC_LIST_BYTES];
    const int result = service_call(WL_SSID_CMD_DUMP, ipc_int_arg(static_cast<uint32_t>(band)),
                                    ipc_int_arg(WL_SSID_SELECT(ssid, kind, 0)),
                                    ipc_buffer_arg(copy, static_cast<uint32_t>(max) * 6u));
    if (result < 0 || result > max)
        return result < 0 ? result : FAILURE;
    memcpy(list, copy, static_cast<size_t>(result) * 6u);
    return result;
}

extern "C" int wireless_mac_filter_set(int op, int band, int ssid, int kind, const uint8_t *mac)
{
    if (!mac || !valid(band, ssid) || op < 0 || op > 0xff || kind < 0 || kind > 0xff)
        return FAILURE;
    uint8_t address[6]; // the caller's may be read-only; the reply comes back into it
    memcpy(address, mac, sizeof address);
    const int result = service_call(WL_SSID_CMD_FILTER, ipc_int_arg(static_cast<uint32_t>(band)),
                                    ipc_int_arg(WL_SSID_SELECT(ssid, kind, op)), ipc_buffer_arg(address, sizeof address));
    return result == 0 ? 0 : FAILURE;
}
