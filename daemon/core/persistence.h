// The parameter file: one file for the settings of every module.
#pragma once

#include <stdint.h>

#include "module_api.h"
#include "orvane/orvane_ipc.h"
#include "tavrin_param.h"

constexpr const char *CONFIG_PATH = ORVANE_CONFIG_PATH;
// Where what is at CONFIG_PATH is kept aside (owner-only when a file):
// the first name, or the second when the first cannot take it.
constexpr const char *CONFIG_BAD_PATH = ORVANE_CONFIG_BAD_PATH;
constexpr const char *CONFIG_BAD_SECOND_PATH = ORVANE_CONFIG_BAD_SECOND_PATH;

// Root list of sections: "orvane_parame" first, then the modules' sections.
extern txt_list param_root;

// Rebuilds param_root and lets every module register its section.
// -1 if the root section cannot be created, else the broadcast's result.
int config_schema();
// The modules' records are as a start leaves them (CTRL_INIT): the next
// load reads into records whose keys the file lacks hold start values.
void config_records_fresh();
// Reads the file, then tells every module it was loaded. Always 0. Every
// module gets defaults when there is no file or the file cannot be taken;
// such a file never stays where a save would replace it: it moves aside
// (CONFIG_BAD_PATH, else CONFIG_BAD_SECOND_PATH), or, when it cannot, or
// when it could not be opened, no save replaces it while it stays.
int config_load();
// Writes the file (a request, the shutdown). Clears config_dirty. 0, or -1
// when it failed or was refused; the file at the path is then the one from
// before, or what the failed save left there was kept aside: never removed.
int config_save();
// The automatic save: as config_save, but when the file at the path is the
// one last written (or read at start) and the settings equal what it holds,
// nothing is written: 0, config_dirty cleared.
int config_autosave();
