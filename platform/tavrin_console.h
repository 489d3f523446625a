/* The router's console. */
#ifndef TAVRIN_CONSOLE_H
#define TAVRIN_CONSOLE_H

#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

/* printf-style output to the console; the text is written at once. Returns
 * the number of bytes written or a negative value. */
int console_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));

TAVRIN_END_DECLS

#endif
