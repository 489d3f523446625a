// Looking for a secret in this process's own memory: every writable mapping
// of /proc/self/maps (stack, heap, the sanitizers' heap, data), dead stack
// frames and freed blocks included.
//
// The test never holds the secret itself: a `secret` keeps its bytes masked
// and writes the plain text only into a buffer the test hands it and wipes
// after use, so that a finding is a copy someone else left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace memory_scan {

// Where a secret was found: the mapping (its line of /proc/self/maps) and
// the address.
struct finding {
    std::string mapping;
    uintptr_t address;
};

class secret {
public:
    static constexpr size_t LENGTH = 24;

    // A secret of LENGTH printable characters, different for each `seed` and
    // each run; `what` names it in messages (never its text).
    secret(const char *what, uint32_t seed);

    const char *what() const { return what_; }
    // Writes the text and a NUL into `out` (LENGTH + 1 bytes).
    void write_to(char *out) const;
    // Whether `text` is exactly the secret.
    bool equals(const char *text) const;
    // Every place of this process's writable memory that holds it.
    std::vector<finding> find() const;

private:
    const char *what_;
    unsigned char masked_[LENGTH];
};

// Wipes `size` bytes where the test held a secret.
void wipe(void *p, size_t size);

// "none", or each finding as "[heap] 0x...": for a failure message.
std::string describe(const std::vector<finding> &found);

// The writable mappings the scan covers, and their total size in bytes.
size_t scanned_bytes();

} // namespace memory_scan
