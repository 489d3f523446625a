// The poster of linux_event.h on the shared core's event bus: the message
// goes whole to the subscribers of the group at its byte 8.
#include "linux_event.h"
#include "tavrin_core.h"

int tavrin_linux::event_post(const void *message, uint32_t length) { return core_event_post(message, length); }
