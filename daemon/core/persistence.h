// The parameter file: one file for the settings of every module.
#pragma once

#include <stdint.h>

#include "module_api.h"
#include "orvane/orvane_ipc.h"
#include "tavrin_param.h"

constexpr const char *CONFIG_PATH = ORVANE_CONFIG_PATH;
// Where a file that did not load is kept (one copy, owner-only).
constexpr const char *CONFIG_BAD_PATH = ORVANE_CONFIG_BAD_PATH;

// Root list of sections: "orvane_parame" first, then the modules' sections.
extern txt_list param_root;

// Rebuilds param_root and lets every module register its section.
// -1 if the root section cannot be created, else the broadcast's result.
int config_schema();
// Reads the file (defaults for every module when it is missing or
// malformed; a malformed file is moved to CONFIG_BAD_PATH first), then
// tells every module it was loaded. Always 0.
int config_load();
// Writes the file; on failure removes it. Clears config_dirty. 0 or -1.
int config_save();
