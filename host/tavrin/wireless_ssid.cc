// The SSID calls of the host platform (the quick-setup mark is in
// setup_mark.cc). Each asks the simulated wireless service (wireless-sim, or
// the model a test routes in-process) with the host-private commands of
// services/wl_ssid_service.h, so that every process of a sandbox sees the
// same SSIDs. While a test observes, each call is
// journalled under its own name with its arguments and record, and may be
// scripted.
#include <cstring>

#include "fake_hooks.h"
#include "services/ipc_args.h"
#include "sim/lan_hosts.h"
#include "services/wl_ssid_service.h"
#include "tavrin_wireless.h"

namespace {

constexpr int FAILURE = -1;

int service_call(uint32_t command, ipc_arg a1, ipc_arg a2, ipc_arg a3)
{
    return ipc_clientcall(WL_SERVICE, command, 3, &a1, &a2, &a3);
}

std::vector<uint8_t> bytes_of(const void *data, size_t size)
{
    if (!data)
        return {};
    const auto *p = static_cast<const uint8_t *>(data);
    return std::vector<uint8_t>(p, p + size);
}

bool valid_band(int band) { return band == 0 || band == 1; }
bool valid_ssid(int ssid) { return ssid >= 0 && ssid < WL_SSIDS_PER_BAND; }

int ssid_call(uint32_t command, int band, int ssid, wl_ssid_cfg *cfg)
{
    if (!cfg || !valid_band(band) || !valid_ssid(ssid))
        return FAILURE;
    const int result = service_call(command, ipc_int_arg(static_cast<uint32_t>(band)),
                                    ipc_int_arg(static_cast<uint32_t>(ssid)), ipc_buffer_arg(cfg, sizeof *cfg));
    return result == 0 ? 0 : (result < 0 ? result : FAILURE);
}

} // namespace

extern "C" int wl_get_ssid(int band, int ssid, wl_ssid_cfg *cfg)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept(
            [&] {
                return tavrin_fake::fake_call{"wl_get_ssid", {band, ssid}, {}, bytes_of(cfg, sizeof *cfg), {cfg}};
            },
            &scripted))
        return scripted;
    if (!cfg)
        return FAILURE;
    // The caller's record stays as it was on failure: the answer lands in a
    // copy first.
    wl_ssid_cfg copy;
    std::memcpy(&copy, cfg, sizeof copy);
    const int result = ssid_call(WL_SSID_CMD_GET, band, ssid, &copy);
    if (result == 0)
        std::memcpy(cfg, &copy, sizeof copy);
    explicit_bzero(&copy, sizeof copy); // it holds the key
    return result;
}

extern "C" int wl_set_ssid(int band, int ssid, wl_ssid_cfg *cfg)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept(
            [&] {
                return tavrin_fake::fake_call{"wl_set_ssid", {band, ssid}, {}, bytes_of(cfg, sizeof *cfg), {cfg}};
            },
            &scripted))
        return scripted;
    return ssid_call(WL_SSID_CMD_SET, band, ssid, cfg);
}

extern "C" int wireless_mac_filter_dump(int band, int ssid, int kind, int max, uint8_t *list)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept(
            [&] {
                return tavrin_fake::fake_call{"wireless_mac_filter_dump", {band, ssid, kind, max}, {}, {}, {list}};
            },
            &scripted))
        return scripted;
    if (!list || max < 0 || !valid_band(band) || !valid_ssid(ssid) || kind < 0 || kind > 0xff)
        return FAILURE;
    if (max > WL_MAC_LIST_MAX)
        max = WL_MAC_LIST_MAX;
    // Nothing reaches `list` unless the whole answer fits what was asked.
    uint8_t copy[WL_MAC_LIST_BYTES];
    const uint32_t length = static_cast<uint32_t>(max) * 6u;
    if (length == 0)
        return 0;
    const int result = service_call(WL_SSID_CMD_DUMP, ipc_int_arg(static_cast<uint32_t>(band)),
                                    ipc_int_arg(WL_SSID_SELECT(ssid, kind, 0)), ipc_buffer_arg(copy, length));
    if (result < 0 || result > max)
        return result < 0 ? result : FAILURE;
    std::memcpy(list, copy, static_cast<size_t>(result) * 6u);
    return result;
}

extern "C" int wireless_mac_filter_set(int op, int band, int ssid, int kind, const uint8_t *mac)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept(
            [&] {
                return tavrin_fake::fake_call{"wireless_mac_filter_set", {op, band, ssid, kind}, {}, bytes_of(mac, 6), {const_cast<uint8_t *>(mac)}};
            },
            &scripted))
        return scripted;
    if (!mac || !valid_band(band) || !valid_ssid(ssid) || op < 0 || op > 0xff || kind < 0 || kind > 0xff)
        return FAILURE;
    // The service's answer travels back into the buffer sent: a copy, since
    // the caller's address may be read-only.
    uint8_t address[6];
    std::memcpy(address, mac, sizeof address);
    return service_call(WL_SSID_CMD_FILTER, ipc_int_arg(static_cast<uint32_t>(band)),
                        ipc_int_arg(WL_SSID_SELECT(ssid, kind, op)), ipc_buffer_arg(address, sizeof address));
}

extern "C" int zel_hostname_action(host_name_query *query)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept(
            [&] {
                return tavrin_fake::fake_call{"zel_hostname_action",
                                              {query ? query->action : -1},
                                              {},
                                              bytes_of(query, sizeof *query),
                                              {query}};
            },
            &scripted))
        return scripted;
    if (!query || query->action != HOST_NAME_ACTION_BY_MAC)
        return FAILURE;
    char name[32];
    if (!tavrin_sim::lan_host_name(query->mac, name))
        return FAILURE;
    std::memcpy(query->name, name, sizeof name);
    return 0;
}
