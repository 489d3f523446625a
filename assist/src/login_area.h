// The platform's login entries, read for the length of one call. They hold
// every account's password, so the area is wiped when it goes out of scope,
// on every path.
#pragma once

#include <string.h>

#include "secret_wipe.h"
#include "tavrin_login.h"

namespace assist {

// The first entry among the first `count` (at most LOGIN_AREA_ENTRIES) whose
// user name is exactly "admin", compared within its field; null when none.
login_entry *admin_entry(login_entry *entries, int count);

class login_area {
public:
    login_area() { memset(entries_, 0, sizeof entries_); }
    ~login_area() { secret_wipe(entries_, sizeof entries_); }
    login_area(const login_area &) = delete;
    login_area &operator=(const login_area &) = delete;

    // get_login_config into the zeroed area: the number of entries it
    // reported (0 or less: none).
    int read() { return get_login_config(entries_); }
    login_entry *admin(int count) { return admin_entry(entries_, count); }

private:
    login_entry entries_[LOGIN_AREA_ENTRIES];
};
static_assert(sizeof(login_entry[LOGIN_AREA_ENTRIES]) == LOGIN_AREA_SIZE, "the login area is 2160 bytes");

} // namespace assist
