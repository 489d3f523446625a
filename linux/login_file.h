// The platform's accounts file in its state directory: the login entries
// as they cross the platform call (108 bytes each, at most 20), owner-only.
#pragma once

#include <stddef.h>

#include "tavrin_login.h"

namespace tavrin_linux {

// Checks the file's `size` bytes: whole entries, at most 20, each with a
// terminated, non-empty user name and a terminated password. The number of
// entries, or -1.
int login_file_check(const void *bytes, size_t size);

// An entry a caller may store: user name and password terminated within
// their fields, the name not empty.
bool login_entry_valid(const login_entry &e);

} // namespace tavrin_linux
