#include "injected_failures.h"

namespace tavrin_sim {

void InjectedFailures::set(uint32_t command, int result, int times, int scope)
{
    if (result == 0)
        failures_.erase(command);
    else
        failures_[command] = Failure{result, times, scope};
}

bool InjectedFailures::take(uint32_t command, int scope, int *result)
{
    for (uint32_t key : {command, 0u}) {
        auto it = failures_.find(key);
        if (it == failures_.end())
            continue;
        Failure &f = it->second;
        if (f.scope >= 0 && scope != f.scope)
            continue;
        *result = f.result;
        if (f.times > 0 && --f.times == 0)
            failures_.erase(it);
        return true;
    }
    return false;
}

} // namespace tavrin_sim
