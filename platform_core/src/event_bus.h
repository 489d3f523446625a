// Posting to the event bus, for the core's posters (core_event_post,
// msg_send_once): one implementation of how a message reaches its group.
#pragma once

#include <stdint.h>

namespace core {

// Sends `message` (12 to NLK_MSG_MAX bytes, its group in the word at byte
// 8) to every subscriber of that group. Returns the number that took it; a
// subscriber whose queue is full does not take it, and it counts the loss.
int bus_post(const void *message, uint32_t length);

} // namespace core
