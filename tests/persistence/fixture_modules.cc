#include "fixture_modules.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "control.h"
#include "persistence.h"

alpha_cfg alpha;
beta_cfg beta;
std::vector<uint32_t> received[5];

namespace {

void alpha_defaults()
{
    std::memset(&alpha, 0, sizeof alpha);
    alpha.enable = kAlphaDefaultEnable;
    std::snprintf(alpha.name, sizeof alpha.name, "%s", kAlphaDefaultName);
}

int alpha_schema(txt_list *list)
{
    txt_head *head = list ? txt_head_add(list, &alpha, "alpha", 1, sizeof alpha) : nullptr;
    if (!head)
        return -1;
    txt_head *items = txt_head_add(&head->subheads, &alpha, "alpha_item", 2, sizeof(time_union));
    if (!items)
        return -1;
    items->data_offset = offsetof(alpha_cfg, items);
    if (txt_add(&head->keys, "enable", 4, TXT_TYPE_INT, offsetof(alpha_cfg, enable)) != 0 ||
        txt_add(&head->keys, "name", sizeof alpha.name, TXT_TYPE_TEXT, offsetof(alpha_cfg, name)) != 0 ||
        igd_time_union_param_init(&items->keys, &alpha.items[0], 0) != 0)
        return -1;
    config_dirty += 1;
    return 0;
}

int beta_schema(txt_list *list)
{
    txt_head *head = list ? txt_head_add(list, &beta, "beta", 1, sizeof beta) : nullptr;
    if (!head)
        return -1;
    return txt_add(&head->keys, "level", 4, TXT_TYPE_INT, offsetof(beta_cfg, level)) == 0 &&
                   txt_add(&head->keys, "ip", 4, TXT_TYPE_IPV4, offsetof(beta_cfg, ip)) == 0
               ? 0
               : -1;
}

int alpha_ctrl(uint32_t type, void *data, int32_t, int32_t)
{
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

int watcher_ctrl(uint32_t type, void *, int32_t, int32_t)
{
    received[4].push_back(type);
    return type <= CTRL_TICK ? 0 : -1;
}

} // namespace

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
}

int times(int id, uint32_t type)
{
    int n = 0;
    for (uint32_t t : received[id])
        n += t == type;
    return n;
}
