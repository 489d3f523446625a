/* The public records and the AP timer service's records keep their layout
 * when compiled as C: the checks in the headers run at compile time. */
#include "services/ap_timer_table.h"
#include "assist.h"

int switches_abi_checked_in_c(void) { return (int)sizeof(ass_switch_conf); }
