// The router's description for the app: uplink addresses, two interfaces'
// data, the firmware version and the update model. The record is never
// cleared: a field the platform cannot give keeps the caller's bytes.
#include <string.h>

#include "assist.h"
#include "results.h"
#include "tavrin_device.h"
#include "tavrin_netif.h"
#include "tavrin_wan.h"

namespace {

constexpr size_t TEXT_FIELD = 128;

// Copies at most 127 characters of `text` (`length` bytes, not terminated)
// into `field` and pads with NUL up to byte 126; byte 127 is written (a
// NUL) only when the text fills the 127 bytes before it, so the field
// always ends.
void put_text(char *field, const char *text, size_t length)
{
    const size_t n = length < TEXT_FIELD - 1 ? length : TEXT_FIELD - 1;
    memcpy(field, text, n);
    memset(field + n, 0, TEXT_FIELD - 1 - n);
    if (n == TEXT_FIELD - 1)
        field[TEXT_FIELD - 1] = '\0';
}

// Where `needle` first stands within `text` (`length` bytes), or -1.
long find(const char *text, size_t length, const char *needle)
{
    const size_t k = strlen(needle);
    for (size_t i = 0; i + k <= length; ++i)
        if (memcmp(text + i, needle, k) == 0)
            return static_cast<long>(i);
    return -1;
}

bool read_uplink(const char *ui_name, uint8_t (&addr)[16], uint32_t *info_a, uint32_t *info_b)
{
    ifip_info record;
    memset(&record, 0, sizeof record);
    if (get_ifip_by_uiname(ui_name, &record) != 0)
        return false;
    memcpy(addr, record.addr, sizeof addr);
    *info_a = record.mask;
    *info_b = record.gateway;
    return true;
}

void put_version(ass_dev_info *info)
{
    char text[DEVICE_TEXT_SIZE];
    memset(text, 0, sizeof text);
    if (get_device_version(text, sizeof text) < 0)
        return;
    const size_t length = strnlen(text, sizeof text); // the platform may leave no NUL
    if (find(text, length, "Z9KP") >= 0) {
        put_text(info->version, "Z9K", 3);
        return;
    }
    const long dash = find(text, length, "-");
    if (dash >= 0)
        put_text(info->version, text, static_cast<size_t>(dash));
}

void put_model(ass_dev_info *info)
{
    char text[DEVICE_TEXT_SIZE];
    memset(text, 0, sizeof text);
    if (get_update_model(text, sizeof text) < 0)
        return;
    put_text(info->model, text, strnlen(text, sizeof text));
}

} // namespace

extern "C" int get_ass_dev_info(ass_dev_info *info)
{
    if (!info)
        return get_ass_dev_info_result::NULL_ARGUMENT;
    wan_config wan;
    memset(&wan, 0, sizeof wan);
    wan.unit = WAN_CONFIG_WAN1;
    if (get_wan_config(&wan) != 0)
        return get_ass_dev_info_result::WAN_UNREADABLE;
    if (wan.mode == WAN_MODE_WIRED &&
        read_uplink("WAN1", info->wan1_addr, &info->wan1_info_a, &info->wan1_info_b))
        info->addr_valid = 1;
    if (read_uplink("WISP", info->wisp_addr, &info->wisp_info_a, &info->wisp_info_b))
        info->addr_valid = 1;
    if (const qv_if *if1 = qv_get_if(1))
        memcpy(info->if1_info, if1->info, sizeof info->if1_info);
    if (const qv_if *if2 = qv_get_if(2))
        memcpy(info->if2_mac, if2->mac, sizeof info->if2_mac);
    put_version(info);
    put_model(info);
    return 0;
}
