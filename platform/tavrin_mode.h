/* The router's assistant mode: 1 while the phone app's assistant runs the
 * router (the LAN DHCP server is then off), 0 for the ordinary mode. */
#ifndef TAVRIN_MODE_H
#define TAVRIN_MODE_H

#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

#define ASS_MODE_NORMAL 0
#define ASS_MODE_ASSISTANT 1

/* Sets the mode (0 or 1). 0 = success. */
int zel_set_ass_mode(int mode);

TAVRIN_END_DECLS

#endif
