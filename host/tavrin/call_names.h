// The names of the platform calls, as the test double knows them: every
// function declared in a header of platform/ (the table is generated from
// them at build time by cmake/platform_call_names.cmake).
#pragma once

#include <string>

namespace tavrin_impl {

// Null-terminated.
extern const char *const platform_call_names[];

// Whether a platform call has this name.
bool is_platform_call(const std::string &name);

} // namespace tavrin_impl
