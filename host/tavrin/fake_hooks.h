// How the platform functions of this library talk to the test double.
#pragma once

#include <string>

#include "tavrin_fake.h"

namespace tavrin_impl {

// True while a test observes or scripts calls; building a Call is skipped
// otherwise, so a running daemon pays nothing for the double.
bool fake_active();

// Journals `call` and, when an answer is scripted for its name, runs it and
// stores its result in *result. Returns whether the call was answered.
bool fake_observe(tavrin_fake::fake_call &call, int *result);

// The usual hook of a platform call: while a test observes, builds the call
// with `describe`, journals it and, when it is scripted, stores the scripted
// result in *result and returns true.
template <typename Describe>
bool fake_intercept(Describe describe, int *result)
{
    if (!fake_active())
        return false;
    tavrin_fake::fake_call call = describe();
    return fake_observe(call, result);
}

// Console text for the double's capture.
void fake_console(const std::string &text);

// The in-process route for a path, or null.
const tavrin_fake::service_fn *fake_route(const std::string &path);

} // namespace tavrin_impl
