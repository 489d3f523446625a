/*
 * Turns USER_* bits into readable names, one at a time or joined into a list.
 */
#include "deliverables.h"

#include <stdio.h>

const char *user_name(unsigned user)
{
    switch (user) {
    case USER_ORVANE: return "orvane";
    case USER_ASSIST: return "libassist";
    case USER_ROUTE: return "the static route facility";
    default: return "?";
    }
}

void users_text(unsigned users, char *out, size_t size)
{
    size_t used = 0;
    unsigned left = users;
    out[0] = '\0';
    for (unsigned user = 1; user < 1u << USER_COUNT && size > 0; user <<= 1) {
        if (!(users & user))
            continue;
        left &= ~user;
        /* With users 7, `left` goes 6, 4, 0 here, which gives "orvane, libassist and the static
           route facility". */
        const char *joint = used == 0 ? "" : (left ? ", " : " and ");
        int w = snprintf(out + used, size - used, "%s%s", joint, user_name(user));
        if (w > 0 && used + (size_t)w < size)
            used += (size_t)w;
    }
}
