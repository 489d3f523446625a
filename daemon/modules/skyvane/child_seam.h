// The module's only contact with processes: start, signal and collect. The
// daemon uses real processes; tests put a recording seam in their place and
// check the supervision rules without any process.
#pragma once

struct child_seam {
    // Forks and, in the child, executes argv[0] through the search path with
    // only descriptors 0-2 and default signal dispositions; the child's pid,
    // or -1 when no process could be made.
    int (*launch)(char *const argv[]);
    // Sends `sig` to `pid` (only ever a positive pid not yet collected).
    int (*signal)(int pid, int sig);
    // Collects `pid` if it has ended, without waiting: `pid` once collected,
    // 0 while it runs, negative when it is no child of this process.
    int (*collect)(int pid);
};

// Real processes.
extern const child_seam process_seam;

// The seam in use (process_seam unless a test replaced it); null restores it.
const child_seam &skyvane_seam();
void skyvane_use_seam(const child_seam *seam);
