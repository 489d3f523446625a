// A small account list for the password tests: five login entries whose
// platform bytes differ from entry to entry, the administrator third.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "tavrin_fake.h"
#include "tavrin_login.h"

namespace account_fixture {

// A password distinctive enough that finding it anywhere in an output is
// never a coincidence.
constexpr const char *SECRET = "Qx7!vortel-Kaz91#pine";

inline login_entry entry(const char *name, const char *passwd, int n)
{
    login_entry e;
    std::memset(&e, 0, sizeof e);
    for (size_t i = 0; i < sizeof e.reserved_0; ++i)
        e.reserved_0[i] = static_cast<uint8_t>(0x10 * n + i + 1);
    for (size_t i = 0; i < sizeof e.reserved_102; ++i)
        e.reserved_102[i] = static_cast<uint8_t>(0xE0 + n + i);
    std::strncpy(e.username, name, sizeof e.username);
    std::memcpy(e.passwd, passwd, std::strlen(passwd) < sizeof e.passwd ? std::strlen(passwd) + 1 : sizeof e.passwd);
    return e;
}

inline std::vector<login_entry> five_with_admin_third()
{
    return {entry("guest", "guestpw", 1), entry("operator", "op-pw", 2), entry("admin", SECRET, 3),
            entry("admin2", "other", 4), entry("Admin", "capital", 5)};
}

// get_login_config answers with `entries` (every call) and reports
// `count`, which may claim more than it wrote.
inline void serve_entries(const std::vector<login_entry> &entries, int count)
{
    tavrin_fake::script(
        "get_login_config",
        [entries, count](tavrin_fake::fake_call &call) {
            if (!entries.empty())
                std::memcpy(call.ptrs[0], entries.data(), entries.size() * sizeof(login_entry));
            return count;
        },
        -1);
}

inline void serve_entries(const std::vector<login_entry> &entries)
{
    serve_entries(entries, static_cast<int>(entries.size()));
}

inline bool same_bytes(const void *a, const void *b, size_t n) { return std::memcmp(a, b, n) == 0; }

} // namespace account_fixture
