#include "recording_table.h"

#include <cstdio>

#include "control.h"

std::vector<delivery> deliveries;
std::vector<event_seen> events_seen;
int answers[5];
bool print_deliveries = false;

namespace {

template <int Id>
int record_ctrl(uint32_t type, void *data, int32_t arg2, int32_t arg3)
{
    deliveries.push_back({Id, type, data, arg2, arg3});
    if (print_deliveries)
        std::fprintf(stderr, "ctl:%d:%u ", Id, type);
    return answers[Id];
}

template <int Id>
int record_event(const uint8_t *message)
{
    events_seen.push_back({Id, message});
    return Id * 10;
}

} // namespace

// Ids 1, 2, 3, 4 as in the real table; id 3 has no control handler and, like
// the real one, no event handler.
const module_desc module_table[MODULE_COUNT] = {
    {1, "led_ctrl", record_ctrl<1>, record_event<1>},
    {2, "skyvane_ctrl", record_ctrl<2>, record_event<2>},
    {3, "vpn_route_ctrl", nullptr, nullptr},
    {4, "boa_deny_ctrl", record_ctrl<4>, record_event<4>},
};

void reset_recording()
{
    deliveries.clear();
    events_seen.clear();
    for (int &a : answers)
        a = 0;
    print_deliveries = false;
}
