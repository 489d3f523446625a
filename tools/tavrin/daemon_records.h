// The daemon's records as a person reads them (field by field, addresses
// dotted, windows as days and times) and as JSON (numbers kept numbers).
// `tavrin ipc` decodes the replies of the daemon's commands with these, and
// `tavrin status` shows the modules' state with them.
#pragma once

#include <cstdint>

#include "json_writer.h"
#include "orvane/boa_deny_cfg.h"
#include "orvane/led_ctrl_cfg.h"
#include "orvane/skyvane_cfg.h"
#include "orvane/vpn_route_cfg.h"

namespace tool {

// One "name  value" line per field on standard output, each line after
// `indent`. An overload per record a command of the daemon carries
// (RECORD(type) in orvane_commands.h): a new record needs its own.
void print_record(const led_ctrl_cfg &r, const char *indent);
void print_record(const skyvane_cfg &r, const char *indent);
void print_record(const vpn_route_cfg &r, const char *indent);
void print_record(const boa_deny_cfg &r, const char *indent);
void print_record(const int32_t &value, const char *indent);

// The same fields as members of the object open in `j`.
void record_json(json_writer &j, const led_ctrl_cfg &r);
void record_json(json_writer &j, const skyvane_cfg &r);
void record_json(json_writer &j, const vpn_route_cfg &r);
void record_json(json_writer &j, const boa_deny_cfg &r);

// Seconds the broadcaster stays on at uptime `now` (0 while off).
uint32_t skyvane_seconds_left(const skyvane_cfg &r, uint32_t now);

} // namespace tool
