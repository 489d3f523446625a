/* The router's console. */
#ifndef TAVRIN_CONSOLE_H
#define TAVRIN_CONSOLE_H

#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

/* printf-style output to the console (at most 1023 bytes a line). The text
 * is written at once when the console takes it; a line it does not take at
 * once (a full pipe nobody reads, a stopped terminal, a pipe whose reader is
 * gone) is dropped, never waited for, and no SIGPIPE is raised. Returns the
 * number of bytes written, or a negative value when the line was dropped. */
int console_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));

TAVRIN_END_DECLS

#endif
