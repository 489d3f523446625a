/*
 * Keeps at most one failure rule per command in a map; set() replaces or erases it, and take()
 * matches a request against it and counts it down.
 */
#include "injected_failures.h"

namespace tavrin_sim {

void injected_failures::set(uint32_t command, int result, int times, int scope)
{
    if (result == 0)
        failures_.erase(command);
    else
        failures_[command] = failure_rule{result, times, scope};
}

bool injected_failures::take(uint32_t command, int scope, int *result)
{
    for (uint32_t key : {command, 0u}) {
        auto it = failures_.find(key);
        if (it == failures_.end())
            continue;
        failure_rule &f = it->second;
        if (f.scope >= 0 && scope != f.scope)
            continue;
        *result = f.result;
        // With times 2, the second match erases the rule.
        if (f.times > 0 && --f.times == 0)
            failures_.erase(it);
        return true;
    }
    return false;
}

} // namespace tavrin_sim
