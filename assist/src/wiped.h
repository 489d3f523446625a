// A record that holds a secret (a Wi-Fi key, a password) for the length of
// one call: zeroed when it is made and wiped when it goes out of scope, so
// no copy stays in a dead stack frame, on any path out of the call.
#pragma once

#include <string.h>

#include "secret_wipe.h"

namespace assist {

template <typename T>
class wiped {
public:
    wiped() { memset(&value, 0, sizeof value); }
    ~wiped() { secret_wipe(&value, sizeof value); }
    wiped(const wiped &) = delete;
    wiped &operator=(const wiped &) = delete;

    T value;
};

} // namespace assist
