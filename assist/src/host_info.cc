// The LAN hosts the platform counts as alive, reshaped for the app. The
// platform's table (104 KiB) comes from the heap, so that a host calling
// from a thread with a small stack is safe.
#include <stdlib.h>
#include <string.h>

#include "assist.h"
#include "results.h"
#include "tavrin_lan.h"

namespace {

const char *kind_text(int32_t kind)
{
    switch (kind) {
    case 1:
    case 5:
    case 6:
        return "pc";
    case 2:
    case 3:
    case 4:
        return "phone";
    case 7:
        return "pad";
    default:
        return "other";
    }
}

void fill(const lan_host_entry &e, ass_host_info *out)
{
    memset(out, 0, sizeof *out);
    // The name comes from a LAN client: up to its first NUL, and room kept
    // for one, so the field always ends.
    memcpy(out->name, e.name, strnlen(e.name, sizeof out->name - 1));
    const char *type = kind_text(e.kind);
    memcpy(out->dev_type, type, strlen(type));
    memcpy(out->mac, e.mac, sizeof out->mac);
    out->ip = e.ip;
    out->flag4 = (e.state_bits >> 4) & 1u;
    out->aux = e.aux;
    out->flag5 = (e.state_bits >> 5) & 1u;
}

} // namespace

extern "C" int get_ass_host_info(ass_host_info *hosts, int count)
{
    using namespace get_ass_host_info_result;
    if (!hosts || count <= 0)
        return BAD_ARGUMENT;
    auto *area = static_cast<lan_host_entry *>(calloc(LAN_HOST_MAX, sizeof(lan_host_entry)));
    if (!area)
        return NO_MEMORY;
    int found = dump_host_alive(area);
    if (found <= 0) {
        free(area);
        return NO_HOST;
    }
    if (found > LAN_HOST_MAX) // never read past the area
        found = LAN_HOST_MAX;
    const int m = count < found ? count : found;
    for (int i = 0; i < m; ++i)
        fill(area[i], &hosts[i]);
    free(area);
    return m;
}
