// The host-only controls of tavrin_host_system.h over the system store.
#include <cstring>

#include "sim/system_store.h"
#include "tavrin_host_system.h"

namespace tavrin_host {
namespace {

using tavrin_sim::account_store;

// Gives the index of the entry called `name`, or -1. Entries past `count` are ignored, and the
// comparison ends with the username field, so a stored name without a terminator does not run it
// into the next field.
int find(const account_store &store, const std::string &name)
{
    for (int i = 0; i < store.count; ++i)
        if (std::strncmp(store.entries[i].username, name.c_str(), sizeof store.entries[i].username) == 0)
            return i;
    return -1;
}

// Wipes the loaded copy on every path.
struct loaded_accounts {
    account_store store;
    // accounts_load() turns a missing or malformed file into an empty store, so the functions
    // below need no check for a failed load.
    loaded_accounts() { tavrin_sim::accounts_load(store); }
    ~loaded_accounts() { tavrin_sim::accounts_wipe(store); }
};

} // namespace

std::vector<std::string> account_names()
{
    loaded_accounts a;
    std::vector<std::string> names;
    for (int i = 0; i < a.store.count; ++i)
        names.emplace_back(a.store.entries[i].username, strnlen(a.store.entries[i].username, LOGIN_NAME_SIZE));
    return names;
}

bool account_set(const std::string &name, const std::string &password)
{
    // A name must leave room for its terminator in the username field. A refusal here comes before
    // the load, so nothing is read or written.
    if (name.empty() || name.size() >= LOGIN_NAME_SIZE || password.size() > LOGIN_PASSWD_MAX)
        return false;
    loaded_accounts a;
    int at = find(a.store, name);
    if (at < 0) {
        if (a.store.count >= LOGIN_AREA_ENTRIES)
            return false;
        // The new entry takes the slot just past the last one: with 2 accounts stored, `at` is 2
        // and `count` becomes 3. Both changes stay in the loaded copy until accounts_save().
        at = a.store.count++;
        login_entry &e = a.store.entries[at];
        // Also supplies the terminator of the username, since the copy below brings only the
        // characters of the name.
        std::memset(&e, 0, sizeof e);
        // The platform's own bytes of an entry, which a client hands back
        // unchanged: a pattern that shows any that went missing.
        for (size_t i = 0; i < sizeof e.reserved_0; ++i)
            e.reserved_0[i] = static_cast<uint8_t>(0xA0 + at);
        // These bytes rise along the field, so a shifted byte shows too: slot 1 gets 0x51, 0x52,
        // 0x53 and so on.
        for (size_t i = 0; i < sizeof e.reserved_102; ++i)
            e.reserved_102[i] = static_cast<uint8_t>(0x50 + i + at);
        std::memcpy(e.username, name.c_str(), name.size());
    }
    login_entry &e = a.store.entries[at];
    // Clears the whole field first, or a shorter new password would keep the tail of the old one:
    // "abc" over "longpass" would read "abcgpass".
    explicit_bzero(e.passwd, sizeof e.passwd);
    std::memcpy(e.passwd, password.data(), password.size());
    return tavrin_sim::accounts_save(a.store);
}

bool account_remove(const std::string &name)
{
    loaded_accounts a;
    const int at = find(a.store, name);
    if (at < 0)
        return false;
    // Closes the gap and keeps the order. With 4 entries and `at` 1, the 4 - 1 - 1 = 2 entries
    // behind it move down; for the last entry nothing moves. The ranges overlap, hence memmove.
    std::memmove(&a.store.entries[at], &a.store.entries[at + 1],
                 sizeof(login_entry) * static_cast<size_t>(a.store.count - at - 1));
    --a.store.count;
    // After the move this slot still holds a copy of the last entry, password included, and
    // accounts_save() writes the whole array, used or not.
    explicit_bzero(&a.store.entries[a.store.count], sizeof(login_entry));
    return tavrin_sim::accounts_save(a.store);
}

bool account_password_is(const std::string &name, const std::string &candidate)
{
    loaded_accounts a;
    const int at = find(a.store, name);
    if (at < 0)
        return false;
    const char *stored = a.store.entries[at].passwd;
    const size_t length = strnlen(stored, LOGIN_PASSWD_SIZE);
    // The lengths must agree before memcmp runs, so a candidate that is only the beginning of the
    // stored password does not match.
    return length == candidate.size() && std::memcmp(stored, candidate.data(), length) == 0;
}

bool dhcp_server_enabled() { return tavrin_sim::settings_load().dhcp.enable != 0; }

void dhcp_server_set(bool enabled)
{
    // Loads everything and changes one field, because the save replaces the whole file, with the
    // injected failures and the mode in it.
    tavrin_sim::system_settings s = tavrin_sim::settings_load();
    s.dhcp.enable = enabled ? 1 : 0;
    tavrin_sim::settings_save(s);
}

int ass_mode() { return tavrin_sim::settings_load().ass_mode; }

uint32_t ass_mode_calls() { return tavrin_sim::settings_load().mode_calls; }

const std::vector<std::string> &system_calls()
{
    // The order has to follow the system_call values: system_fail() uses the position in this list
    // as the index into `failures`, and system_take_failure() uses the enum value for the same
    // array.
    static const std::vector<std::string> names{"get_login_config", "mod_login_config", "get_dhcp_config",
                                                "set_dhcp_config", "zel_set_ass_mode"};
    return names;
}

bool system_fail(const std::string &call, int result, int times)
{
    const auto &names = system_calls();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] != call)
            continue;
        tavrin_sim::system_settings s = tavrin_sim::settings_load();
        // A result of 0 cancels the failure, as system_take_failure() reads 0 as "none set". With
        // `times` at 0 or below, the failure stays until it is replaced.
        s.failures[i].result = result;
        s.failures[i].times = times;
        return tavrin_sim::settings_save(s);
    }
    return false;
}

void system_reset()
{
    account_store empty;
    std::memset(&empty, 0, sizeof empty);
    tavrin_sim::accounts_save(empty);
    tavrin_sim::settings_save(tavrin_sim::settings_first());
}

} // namespace tavrin_host
