/*
 * Posts marked messages to an event group and picks them out again from whatever else arrives on a
 * socket. The pid and serial in the marker tie a received message to its post, so sender and
 * reader must be the same process and use the same serial. A socket has to be opened before the
 * post it is meant to receive.
 */
#include "event_probe.h"

#include <string.h>
#include <sys/select.h>
#include <unistd.h>

#include "contract.h"
#include "tavrin_util.h"

void probe_payload(uint8_t payload[PROBE_PAYLOAD_SIZE], uint32_t serial)
{
    const uint32_t pid = (uint32_t)getpid();
    memset(payload, 0, PROBE_PAYLOAD_SIZE);
    memcpy(payload + PROBE_MARKER_OFFSET, "KIT!", 4);
    memcpy(payload + PROBE_MARKER_OFFSET + 4, &pid, 4);
    memcpy(payload + PROBE_MARKER_OFFSET + 8, &serial, 4);
}

int probe_post(uint32_t group, uint32_t serial)
{
    uint8_t payload[PROBE_PAYLOAD_SIZE];
    probe_payload(payload, serial);
    step("msg_send_once");
    return msg_send_once((int)group, payload, (int)sizeof payload);
}

static int has_marker(const uint8_t *message, int length, uint32_t serial)
{
    uint8_t payload[PROBE_PAYLOAD_SIZE];
    probe_payload(payload, serial);
    const uint8_t *marker = payload + PROBE_MARKER_OFFSET;
    /* The marker is looked for at every offset, so the search does not depend on the message
       layout. Fewer than 12 bytes never match. */
    for (int i = 0; i + 12 <= length; ++i)
        if (memcmp(message + i, marker, 12) == 0)
            return 1;
    return 0;
}

/* Waits with select, as the daemon and libassist's host do. */
static int ready_within(int fd, int ms)
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    struct timeval timeout = {ms / 1000, (ms % 1000) * 1000};
    return select(fd + 1, &readable, NULL, NULL, &timeout) > 0;
}

int probe_expect(struct nlk_handle *handle, uint32_t serial, int ms, uint8_t *message, uint32_t size)
{
    const int64_t end = now_ms() + ms;
    for (;;) {
        /* The time left is worked out anew on each pass, so a stream of other messages cannot
           stretch the wait. */
        const int left = (int)(end - now_ms());
        if (left <= 0 || !ready_within(handle->fd, left))
            return -1;
        memset(message, 0, size);
        step("nlk_msg_recv");
        int n = nlk_msg_recv(handle, message, size);
        if (n < 0)
            return -2;
        if (has_marker(message, n, serial))
            return n;
    }
}

int probe_open(struct nlk_handle *handle, uint32_t mask)
{
    memset(handle, 0, sizeof *handle);
    step("__nlk_msg_init");
    return __nlk_msg_init(handle, mask, 0, 0);
}

uint32_t word_at(const uint8_t *message, uint32_t offset)
{
    uint32_t word;
    /* Copying the bytes allows any offset, aligned or not. */
    memcpy(&word, message + offset, sizeof word);
    return word;
}
