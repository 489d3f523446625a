// What the daemon offers a tool for checking a parameter file without
// starting the daemon (`tavrin param check`).
#pragma once

// config_check could not open the file.
constexpr int CONFIG_CHECK_UNOPENED = 1;

// Registers every module's section as the daemon does at start, then reads
// the file at `path` into them; the file is not changed. 0 when the daemon
// would load it, CONFIG_CHECK_UNOPENED when it cannot be opened, else the
// platform reader's (negative) result. *every_section is false when the
// root section or any module's section could not be registered (the file
// is read all the same).
int config_check(const char *path, bool *every_section);

// After config_check: the module at table position 0..3 (its name) and its
// own result for its section, 0 when it registered; null name past the
// last. Every module is judged by its own result, not by the broadcast's.
const char *config_check_module(int position, int *result);
