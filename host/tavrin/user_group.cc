// The simulated platform's user groups and the web administration's deny list.
#include <cstring>

#include "fake_hooks.h"
#include "lan_state.h"
#include "tavrin_user_group.h"
#include "user_groups.h"

namespace {

// True when the call has to end here with the value put into `result`.
bool failed(const char *call, int *result) { return tavrin_sim::lan_failure(call, result); }

} // namespace

// The order is the same in the calls below: a scripted answer wins, then an injected failure, and
// only then do the groups change.
extern "C" int register_user_group(const char *name, int count, const ugrp_entry *entries)
{
    int result = 0;
    if (tavrin_impl::fake_intercept(
            [&] {
                tavrin_fake::fake_call c{"register_user_group", {count}, name ? name : "", {}, {const_cast<ugrp_entry *>(entries)}};
                // The bytes are copied for counts from 1 to UGRP_ENTRY_MAX only, so that a count
                // out of range never decides how much memory is read. Such a call is still
                // described with its count and pointer.
                if (entries && count > 0 && count <= UGRP_ENTRY_MAX) {
                    const auto *bytes = reinterpret_cast<const uint8_t *>(entries);
                    c.data.assign(bytes, bytes + sizeof *entries * static_cast<size_t>(count));
                }
                return c;
            },
            &result))
        return result;
    if (failed("register_user_group", &result))
        return result;
    return tavrin_sim::group_register(name, count, entries);
}

extern "C" int add_boa_deny_ugrp(int id)
{
    int result = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"add_boa_deny_ugrp", {id}, {}, {}, {}}; }, &result))
        return result;
    if (failed("add_boa_deny_ugrp", &result))
        return result;
    return tavrin_sim::group_deny(id);
}

extern "C" int del_boa_deny_ugrp(int id)
{
    int result = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"del_boa_deny_ugrp", {id}, {}, {}, {}}; }, &result))
        return result;
    if (failed("del_boa_deny_ugrp", &result))
        return result;
    return tavrin_sim::group_allow(id);
}

extern "C" int unregister_group(int kind, int id)
{
    int result = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"unregister_group", {kind, id}, {}, {}, {}}; }, &result))
        return result;
    // Any kind but 0 gives -1. The test comes after the intercept, so a script can still answer
    // such a call, and before the injected failure.
    if (kind != 0)
        return -1;
    if (failed("unregister_group", &result))
        return result;
    return tavrin_sim::group_unregister(id);
}
