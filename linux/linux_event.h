// Posting a message on the platform's event bus. The bus is the shared
// core's; this library only calls it, and the shared library (or a test)
// links the poster that carries the message whole to every subscriber of
// its group (the 32-bit word at NLK_GROUP_OFFSET). msg_send_once cannot
// carry a host event: it puts the payload's length at byte 4, where a host
// event has its code.
#pragma once

#include <stdint.h>

namespace tavrin_linux {

// Posts `length` bytes of `message`: the number of subscribers reached, or
// -1.
int event_post(const void *message, uint32_t length);

// The host event (group 5) of code HOST_EVENT_UP or HOST_EVENT_GONE for
// `ip` (network order) in the HOST_EVENT_SIZE bytes of `out`.
void host_event_message(uint32_t code, uint32_t ip, uint8_t *out);

} // namespace tavrin_linux
