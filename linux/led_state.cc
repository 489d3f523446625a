#include "led_state.h"

#include <string.h>

namespace tavrin_linux {
namespace {

bool terminated(const char *field, size_t size) { return memchr(field, '\0', size) != nullptr; }

} // namespace

bool led_state_parse(const void *bytes, size_t size, led_state *out)
{
    memset(out, 0, sizeof *out);
    out->magic = LED_STATE_MAGIC;
    if (size != sizeof *out)
        return false;
    led_state read;
    memcpy(&read, bytes, sizeof read);
    if (read.magic != LED_STATE_MAGIC || read.hold_count > LED_HOLD_MAX)
        return false;
    for (const led_saved &s : read.saved) {
        if (!terminated(s.name, sizeof s.name) || !terminated(s.trigger, sizeof s.trigger))
            return false;
        for (const char *attr : s.attrs)
            if (!terminated(attr, LED_ATTR_SIZE))
                return false;
        if (s.name[0] && (strchr(s.name, '/') || strcmp(s.name, "..") == 0 || strcmp(s.name, ".") == 0))
            return false;
    }
    *out = read;
    return true;
}

} // namespace tavrin_linux
