// Secrets (passwords) for the tools come from standard input, never from
// the command line, and are not echoed when it is a terminal.
#pragma once

#include <cstddef>

namespace tool {

// Reads one line from standard input into `buffer` (NUL-terminated, the
// newline dropped). On a terminal, `prompt` goes to standard error and the
// typing is not echoed. Returns the length; -1 when nothing was read; -2
// when the line does not fit in size - 1 bytes (the buffer is then wiped).
int read_secret(const char *prompt, char *buffer, size_t size);

// Wipes a buffer that held a secret.
void wipe_secret(void *buffer, size_t size);

} // namespace tool
