/* The SSID records, their MAC lists and the quick-setup mark: the wireless
 * service keeps them, and this library asks it for each (its SSID commands,
 * services/wl_ssid_service.h). Host names it does not know. */
#include <string.h>

#include "minimal.h"
#include "secret_wipe.h"
#include "services/wl_ssid_service.h"
#include "tavrin_setup.h"
#include "tavrin_wireless.h"

#define WIRELESS_SERVICE 1
#define FAILURE (-1)

static int valid(int band, int ssid) { return (band == 0 || band == 1) && ssid >= 0 && ssid < WL_SSIDS_PER_BAND; }

static int service_call(uint32_t command, uint32_t first, uint32_t second, void *buffer, uint32_t size)
{
    struct ipc_arg a1 = ipc_int_arg(first), a2 = ipc_int_arg(second);
    struct ipc_arg a3 = buffer ? ipc_buffer_arg(buffer, size) : ipc_int_arg(0);
    return ipc_clientcall(WIRELESS_SERVICE, command, 3, &a1, &a2, &a3);
}

MINIMAL_API int wl_get_ssid(int band, int ssid, wl_ssid_cfg *cfg)
{
    if (!cfg || !valid(band, ssid))
        return FAILURE;
    /* Read aside: a failed read leaves the caller's record as it was. */
    wl_ssid_cfg read;
    memcpy(&read, cfg, sizeof read);
    int r = service_call(WL_SSID_CMD_GET, (uint32_t)band, (uint32_t)ssid, &read, sizeof read);
    if (r == 0)
        memcpy(cfg, &read, sizeof read);
    secret_wipe(&read, sizeof read);
    return r == 0 ? 0 : (r < 0 ? r : FAILURE);
}

MINIMAL_API int wl_set_ssid(int band, int ssid, wl_ssid_cfg *cfg)
{
    if (!cfg || !valid(band, ssid))
        return FAILURE;
    wl_ssid_cfg sent;
    memcpy(&sent, cfg, sizeof sent);
    int r = service_call(WL_SSID_CMD_SET, (uint32_t)band, (uint32_t)ssid, &sent, sizeof sent);
    secret_wipe(&sent, sizeof sent);
    return r == 0 ? 0 : FAILURE;
}

MINIMAL_API int wireless_mac_filter_dump(int band, int ssid, int kind, int max, uint8_t *list)
{
    if (!list || max < 0 || !valid(band, ssid) || (kind != WL_MAC_KIND_BLACK && kind != WL_MAC_KIND_WHITE))
        return FAILURE;
    uint8_t all[WL_MAC_LIST_BYTES];
    memset(all, 0, sizeof all);
    int n = service_call(WL_SSID_CMD_DUMP, (uint32_t)band, WL_SSID_SELECT(ssid, kind, 0), all, sizeof all);
    if (n < 0)
        return n;
    if (n > WL_MAC_LIST_MAX)
        n = WL_MAC_LIST_MAX;
    if (n > max) /* the caller's list holds `max` entries */
        n = max;
    memcpy(list, all, (size_t)n * 6);
    return n;
}

MINIMAL_API int wireless_mac_filter_set(int op, int band, int ssid, int kind, const uint8_t *mac)
{
    if (!mac || !valid(band, ssid) || (op != WL_MAC_OP_ADD && op != WL_MAC_OP_REMOVE))
        return FAILURE;
    uint8_t address[6];
    memcpy(address, mac, sizeof address);
    int r = service_call(WL_SSID_CMD_FILTER, (uint32_t)band, WL_SSID_SELECT(ssid, kind, op), address,
                         sizeof address);
    return r == 0 ? 0 : FAILURE;
}

MINIMAL_API int zel_hostname_action(host_name_query *query)
{
    /* No table of host names here: every query is of a host it does not
     * know, and the query stays as it came. */
    (void)query;
    return FAILURE;
}

MINIMAL_API int zel_have_fast_config(void)
{
    int r = service_call(WL_SSID_CMD_SETUP_GET, 0, 0, NULL, 0);
    return r > 0 ? 1 : 0; /* also 0 when the mark cannot be read */
}

MINIMAL_API int zel_set_fast_config_done(void)
{
    return service_call(WL_SSID_CMD_SETUP_DONE, 0, 0, NULL, 0) == 0 ? 0 : FAILURE;
}
