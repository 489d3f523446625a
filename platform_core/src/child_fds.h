// A child process keeps only the descriptors its parent hands it: the rest
// are closed between fork and exec. The C libraries of a router do not all
// have closefrom or close_range, so the kernel's call is asked for directly
// and, where the kernel lacks it, every descriptor is closed in turn.
#pragma once

namespace core {

// The process's descriptor limit (RLIMIT_NOFILE), read before the fork:
// sysconf is not async-signal-safe. An unlimited or unknown one counts as
// 65536, more than a router's kernel hands out.
int descriptor_limit();

// In the child: closes every descriptor from `first` up (below `limit`
// where it closes them one by one). Async-signal-safe.
void close_from(int first, int limit);

} // namespace core
