// Failures a test or the shell injects into a simulated service: the next
// requests for a command answer a result of its choosing and change nothing.
#pragma once

#include <cstdint>
#include <map>

namespace tavrin_sim {

class injected_failures {
public:
    // The next `times` requests for `command` (0 = any command) answer
    // `result`; times <= 0: every one. Result 0 removes the failure of
    // `command`. With `scope` >= 0 only requests of that scope fail (the
    // wireless service: the band in argument 1).
    void set(uint32_t command, int result, int times, int scope = -1);
    // Whether a request for `command` of `scope` (-1 when it names none) is
    // to fail; then its result is in *result and one of `times` is used up.
    // A failure of the command itself comes before one of command 0.
    bool take(uint32_t command, int scope, int *result);
    void clear() { failures_.clear(); }

private:
    struct failure_rule {
        int result;
        int times; // <= 0: for ever
        int scope; // < 0: any
    };
    std::map<uint32_t, failure_rule> failures_;
};

} // namespace tavrin_sim
