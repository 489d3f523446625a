// The platform's accounts on the simulated router. Passwords pass through
// here and are never printed; every copy is wiped.
#include <cstring>

#include "fake_hooks.h"
#include "sim/system_store.h"
#include "tavrin_login.h"

namespace {

// A user name within its field, so an entry without a NUL is still safe.
bool same_name(const login_entry &a, const login_entry &b)
{
    return std::strncmp(a.username, b.username, sizeof a.username) == 0;
}

} // namespace

extern "C" int get_login_config(void *area)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return tavrin_fake::fake_call{"get_login_config", {}, {}, {}, {area}}; },
                                    &scripted))
        return scripted;
    if (!area)
        return -1;
    int result = 0;
    if (tavrin_sim::system_take_failure(tavrin_sim::CALL_GET_LOGIN, &result))
        return result;
    // The store is a local copy that includes the passwords, so each path after the load has to
    // pass through accounts_wipe.
    tavrin_sim::account_store store;
    tavrin_sim::accounts_load(store);
    // Taken before the wipe, since the return value is still needed after it.
    const int count = store.count;
    // No size is passed in, so the caller's area must have room for count whole entries.
    std::memcpy(area, store.entries, sizeof(login_entry) * static_cast<size_t>(count));
    tavrin_sim::accounts_wipe(store);
    return count;
}

extern "C" int mod_login_config(const login_entry *entry)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept(
            [&] {
                std::vector<uint8_t> bytes;
                if (entry)
                    bytes.assign(reinterpret_cast<const uint8_t *>(entry),
                                 reinterpret_cast<const uint8_t *>(entry) + sizeof *entry);
                // The journalled call holds plain pointers, hence the cast; the bytes copied above
                // keep the entry as it was passed.
                return tavrin_fake::fake_call{"mod_login_config", {}, {}, std::move(bytes), {const_cast<login_entry *>(entry)}};
            },
            &scripted))
        return scripted;
    if (!entry)
        return -1;
    int result = 0;
    if (tavrin_sim::system_take_failure(tavrin_sim::CALL_MOD_LOGIN, &result))
        return result;
    tavrin_sim::account_store store;
    tavrin_sim::accounts_load(store);
    // Stays -1 when no name matches: this call changes an existing account and does not add one.
    int updated = -1;
    for (int i = 0; i < store.count; ++i)
        if (same_name(store.entries[i], *entry)) {
            // The whole entry is replaced, not just the password, and only in the first account of
            // that name.
            store.entries[i] = *entry;
            updated = tavrin_sim::accounts_save(store) ? 0 : -1;
            // Leaves the loop rather than the function, so the wipe below also runs after a failed
            // save.
            break;
        }
    tavrin_sim::accounts_wipe(store);
    return updated;
}
