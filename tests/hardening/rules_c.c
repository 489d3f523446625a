/* The daemon's command rules compile as C, as an outside client includes
 * them, and hold a row for every command of the daemon's interface. */
#include "orvane/orvane_rules.h"

int rules_c_rows(void) { return (int)ORVANE_COMMAND_RULE_COUNT; }
