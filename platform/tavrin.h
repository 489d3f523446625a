/* Everything the platform library offers to its callers. */
#ifndef TAVRIN_H
#define TAVRIN_H

#include "tavrin_cgi.h"
#include "tavrin_console.h"
#include "tavrin_event.h"
#include "tavrin_ipc.h"
#include "tavrin_led.h"
#include "tavrin_param.h"
#include "tavrin_time.h"

#endif
