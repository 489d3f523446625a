/* The platform's quick-setup mark: pending on a new router until the first
 * configuration of its Wi-Fi is done. */
#ifndef TAVRIN_SETUP_H
#define TAVRIN_SETUP_H

#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

/* Non-zero while the quick setup is pending (not yet done); 0 once it is
 * done, and also when the mark cannot be read. */
int zel_have_fast_config(void);

/* Marks the quick setup done. 0 = success. */
int zel_set_fast_config_done(void);

TAVRIN_END_DECLS

#endif
