// The failure-injection sweep: for one exported function or daemon command,
// each platform call it makes fails in turn, on each of its uses (the n-th
// use of a call inside a loop as well), and the sweep checks the documented
// result, that the caller's record is untouched where the function says so,
// and that the next call works again. Leaks on any path show under ASan.
//
// A family is one table of rows; a new function is one more row.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sweep {

// What the function gives when one use of a platform call fails.
struct outcome {
    int result;
    bool untouched = false; // the caller's record keeps every byte
};

// One platform call and the outcome of a failure of each of its uses, in
// order of use. The call fails by returning `fails_with`.
struct step {
    std::string call;
    std::vector<outcome> uses;
    int fails_with = -1;
};

struct row {
    std::string name;
    size_t record_size;                        // the caller's record; 0 for none
    std::function<void(uint8_t *record)> fill; // its content before each call
    std::function<int(uint8_t *record)> call;  // the function under test
    int clean;                                 // its result when nothing fails
    std::vector<step> steps;
    // The result of a repeat of a call that succeeded although a platform
    // call failed (a write that changes nothing the second time); INT_MIN:
    // `clean`.
    int repeat = INT_MIN;
};

// A family: its rows, the platform calls its functions may make (a row must
// account for every use of each), and how to set up a fresh router.
struct family {
    std::vector<std::string> platform_calls;
    std::function<void()> fresh;
};

// Runs every row of the family; failures are reported with the row's name,
// the platform call and the use.
void run(const family &f, const std::vector<row> &rows);

// The record filled with one byte, for the rows that take no other content.
std::function<void(uint8_t *)> pattern(uint8_t byte);

} // namespace sweep
