// Writes to the console without ever waiting for it or raising SIGPIPE.
#pragma once

#include <stddef.h>

namespace core {

// Writes `length` bytes to standard output if it takes them at once; what
// it does not take is dropped. Returns the bytes written, or -1.
long console_write(const char *text, size_t length);

} // namespace core
