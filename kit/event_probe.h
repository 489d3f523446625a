/* Events the kit posts and looks for. A kit message goes out with
 * msg_send_once and carries a marker (the kit's pid and a serial number) in
 * its payload, so that a reader on a live router tells it from the
 * platform's own messages. Its payload leaves the words every reader of the
 * system tests zero (the Wi-Fi change kind and code, the host event's
 * address), so no reader acts on it; its group-5 length word is no host
 * event code, and in group 8 byte 0 is 8, never the shutdown code 3. */
#ifndef KIT_EVENT_PROBE_H
#define KIT_EVENT_PROBE_H

#include <stdint.h>

#include "tavrin_event.h"

#define PROBE_PAYLOAD_SIZE 24u
#define PROBE_MARKER_OFFSET 8u /* within the payload */

/* The payload of kit message `serial`. */
void probe_payload(uint8_t payload[PROBE_PAYLOAD_SIZE], uint32_t serial);

/* Posts kit message `serial` to `group`; msg_send_once's result. */
int probe_post(uint32_t group, uint32_t serial);

/* Waits up to `ms` for kit message `serial` on `handle`, passing over other
 * messages, and copies it into `message` (at most `size` bytes). Returns its
 * length; -1 when it did not come in time; -2 when nlk_msg_recv failed. */
int probe_expect(struct nlk_handle *handle, uint32_t serial, int ms, uint8_t *message, uint32_t size);

/* Opens an event socket for `mask`; 0 = success (fd in handle->fd). */
int probe_open(struct nlk_handle *handle, uint32_t mask);

uint32_t word_at(const uint8_t *message, uint32_t offset);

#endif
