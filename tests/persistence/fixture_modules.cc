#include "fixture_modules.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "control.h"
#include "persistence.h"

alpha_cfg alpha;
bool alpha_schema_refuses = false;
beta_cfg beta;
// Indexed by module id, so slot 0 stays empty, and so does slot 3, whose module has no handler.
std::vector<uint32_t> received[5];

namespace {

// Clearing the whole record first also switches off both windows and leaves no old bytes behind
// the name. snprintf keeps the name terminated within its 16 bytes.
void alpha_defaults()
{
    std::memset(&alpha, 0, sizeof alpha);
    alpha.enable = kAlphaDefaultEnable;
    std::snprintf(alpha.name, sizeof alpha.name, "%s", kAlphaDefaultName);
}

// The sections as the daemon's modules declare theirs: key tables that
// config_register hands to the platform.
const config_key alpha_keys[] = {
    {"enable", TXT_TYPE_INT, 4, offsetof(alpha_cfg, enable)},
    {"name", TXT_TYPE_TEXT, sizeof alpha.name, offsetof(alpha_cfg, name)},
};
const config_key alpha_item_keys[] = {{"window", CONFIG_WINDOW, sizeof(time_union), 0}};
const config_section alpha_item_section = {
    .name = "alpha_item",
    .count = 2,
    .size = sizeof(time_union),
    .data_offset = offsetof(alpha_cfg, items),
    .keys = keys_of(alpha_item_keys),
};
const config_section alpha_section = {
    .name = "alpha",
    .count = 1,
    .size = sizeof alpha,
    .keys = keys_of(alpha_keys),
    .child = &alpha_item_section,
};

const config_key beta_keys[] = {
    {"level", TXT_TYPE_INT, 4, offsetof(beta_cfg, level)},
    {"ip", TXT_TYPE_IPV4, 4, offsetof(beta_cfg, ip)},
};
const config_section beta_section = {.name = "beta", .count = 1, .size = sizeof beta, .keys = keys_of(beta_keys)};

int alpha_schema(txt_list *list)
{
    if (alpha_schema_refuses)
        return -1;
    if (config_register(list, &alpha, alpha_section) != 0)
        return -1;
    config_dirty += 1;
    return 0;
}

int beta_schema(txt_list *list) { return config_register(list, &beta, beta_section); }

int alpha_ctrl(uint32_t type, void *data, int32_t, int32_t)
{
    // The type is noted before the switch, so a request that ends in -1 is counted too.
    received[1].push_back(type);
    switch (type) {
    case CTRL_SCHEMA: return alpha_schema(static_cast<txt_list *>(data));
    case CTRL_INIT:
    case CTRL_DEFAULTS: alpha_defaults(); return 0;
    case CTRL_START:
    case CTRL_LOADED:
    case CTRL_PRESAVE:
    case CTRL_STOP:
    case CTRL_TICK: return 0;
    default: return -1;
    }
}

int beta_ctrl(uint32_t type, void *data, int32_t, int32_t)
{
    received[2].push_back(type);
    switch (type) {
    case CTRL_SCHEMA: return beta_schema(static_cast<txt_list *>(data));
    case CTRL_INIT:
    case CTRL_DEFAULTS:
        beta = beta_cfg{kBetaDefaultLevel, {192, 168, 0, 1}};
        return 0;
    case CTRL_START:
    case CTRL_LOADED:
    case CTRL_PRESAVE:
    case CTRL_STOP:
    case CTRL_TICK: return 0;
    default: return -1;
    }
}

// Ignores its data and accepts each type up to CTRL_TICK; anything above is refused as in the
// other handlers.
int watcher_ctrl(uint32_t type, void *, int32_t, int32_t)
{
    received[4].push_back(type);
    return type <= CTRL_TICK ? 0 : -1;
}

} // namespace

// Module 3 has no handler, so code that walks the table has to cope with a null entry between two
// working ones.
const module_desc module_table[MODULE_COUNT] = {
    {1, "alpha", alpha_ctrl, nullptr},
    {2, "beta", beta_ctrl, nullptr},
    {3, "none", nullptr, nullptr},
    {4, "watcher", watcher_ctrl, nullptr},
};

void reset_modules()
{
    for (auto &r : received)
        r.clear();
    std::memset(&alpha, 0, sizeof alpha);
    std::memset(&beta, 0, sizeof beta);
    alpha_schema_refuses = false;
}

// A comparison adds 1 when the type matches and 0 otherwise. The id must be from 0 to 4, as it is
// not checked.
int times(int id, uint32_t type)
{
    int n = 0;
    for (uint32_t t : received[id])
        n += t == type;
    return n;
}
