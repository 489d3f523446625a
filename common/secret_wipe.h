/* Wiping a secret (a Wi-Fi key, a password) out of memory, in both
 * deliverables. memset, then a compiler barrier that makes the zeroed bytes
 * count as read, so the compiler cannot drop the stores as dead: the C
 * libraries of a router do not all have explicit_bzero (uClibc-ng lacks it). */
#ifndef SECRET_WIPE_H
#define SECRET_WIPE_H

#include <stddef.h>
#include <string.h>

static inline void secret_wipe(void *p, size_t n)
{
    memset(p, 0, n);
    __asm__ __volatile__(""
                         :
                         : "r"(p)
                         : "memory");
}

#endif
