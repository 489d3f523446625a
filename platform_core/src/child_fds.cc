/*
 * Closes a range of descriptors with one kernel call, or, if that fails, one by one up to the
 * caller's limit.
 */
#include "child_fds.h"

#include <limits.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace core {

int descriptor_limit()
{
    const long limit = sysconf(_SC_OPEN_MAX);
    return limit > 0 && limit <= INT_MAX ? static_cast<int>(limit) : 65536;
}

void close_from(int first, int limit)
{
#ifdef SYS_close_range
    if (syscall(SYS_close_range, static_cast<unsigned>(first), ~0u, 0u) == 0)
        return;
#endif
    // Numbers that are not open just fail with EBADF, so gaps don't matter.
    for (int fd = first; fd < limit; ++fd)
        close(fd);
}

} // namespace core
