// The simulated router's interface records. A test scripts qv_get_if and
// qv_ifname2if like any call: the answer fills the record in call.ptrs[0],
// which the caller receives unless the answer is negative (then null).
#include <cstring>
#include <string>

#include "fake_hooks.h"
#include "lan_state.h"
#include "tavrin_netif.h"

namespace {

// The record handed out: one per thread, valid until that thread's next call.
thread_local qv_if handed_out;

qv_if *copy_of(bool by_number, int number, const char *name)
{
    tavrin_sim::lan_lock lock;
    for (const tavrin_sim::sim_interface &slot : tavrin_sim::lan_state().interfaces) {
        if (slot.number <= 0)
            continue;
        if (by_number ? slot.number == number : std::strncmp(slot.name, name, sizeof slot.name) == 0) {
            handed_out = slot.record;
            return &handed_out;
        }
    }
    return nullptr;
}

qv_if *lookup(const char *call, bool by_number, int number, const char *name)
{
    int result = 0;
    std::memset(&handed_out, 0, sizeof handed_out);
    if (tavrin_impl::fake_intercept(
            [&] {
                return tavrin_fake::fake_call{call, {number}, name ? name : "", {}, {&handed_out}};
            },
            &result))
        return result < 0 ? nullptr : &handed_out;
    if (tavrin_sim::lan_failure(call, &result))
        return nullptr;
    return copy_of(by_number, number, name);
}

} // namespace

extern "C" qv_if *qv_get_if(int number) { return lookup("qv_get_if", true, number, nullptr); }

extern "C" qv_if *qv_ifname2if(const char *name)
{
    if (!name || std::strlen(name) >= sizeof tavrin_sim::sim_interface::name)
        return nullptr;
    return lookup("qv_ifname2if", false, 0, name);
}
