// Test double of the host platform: a test observes every platform call with
// its arguments, in order, and scripts any call's answer (failures included).
// Calls that are not scripted go to the simulated router (tavrin_host.h), the
// same model that the host platform serves to a running daemon, so there is
// one model of the router's services, not two.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tavrin_ipc.h"

namespace tavrin_fake {

// One platform call as the double saw it.
struct fake_call {
    std::string name;            // the platform function, e.g. "zel_set_led"
    std::vector<long long> ints; // its integer arguments in order
    std::string text;            // its text argument (path, section name, console line)
    std::vector<uint8_t> data;   // bytes of its principal buffer argument, as passed
    std::vector<void *> ptrs;    // its pointer arguments; valid only during the call
};

// Starts observing: clears the journal and every scripted answer, resets the
// simulated router of this sandbox, routes nothing in-process. Call it at the
// start of each test.
void reset();

// Whether calls are written to the journal (on after reset()).
void record(bool on);

// The journal, oldest first, and the calls of one name.
const std::vector<fake_call> &calls();
std::vector<fake_call> calls_named(const std::string &name);
void clear_calls();

// The next `times` calls of `name` (every call for times < 0) return
// `answer(call)` instead of reaching the simulated router. `answer` may
// write through call.ptrs to fill the caller's outputs.
// A `name` that no platform call has (the functions declared in platform/*.h)
// ends the test program with a message saying so.
using answer_fn = std::function<int(fake_call &call)>;
void script(const std::string &name, answer_fn answer, int times = 1);
// Shorthand: the next `times` calls of `name` return `result`.
void fail(const std::string &name, int result, int times = 1);
// The `nth` call of `name` from now on (1 = the next) returns `result`; the
// calls before it go on as usual. Reaches a failure inside a loop.
void fail_nth(const std::string &name, int nth, int result);

// Console output printed since reset(), in order.
const std::string &console();

// A service handler: the command and the three arguments; a kind-5 value is
// the address of the buffer, which the handler may change in place.
using service_fn = std::function<int(uint32_t command, ipc_arg *args)>;
// qv_ipc to `path` (or ipc_clientcall to the service with that endpoint) is
// served by `service` inside the calling process instead of over a socket.
void route(const std::string &path, service_fn service);
void unroute(const std::string &path);

} // namespace tavrin_fake
