/* The deny list's command record compiles as C, with its layout checks. */
#include "orvane/boa_deny_cfg.h"

size_t c_size_of_boa_deny_cfg(void);
size_t c_size_of_boa_deny_cfg(void) { return sizeof(boa_deny_cfg); }
