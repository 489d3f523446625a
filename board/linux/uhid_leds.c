/* The board's LED watcher. The board's kernel has no virtual LED driver, but
 * it has UHID and input LEDs: a HID keyboard created through /dev/uhid gets
 * LED class devices inputN::numlock, ::capslock, ::scrolllock, ::compose and
 * ::kana, and every brightness the kernel sets on them comes back here as the
 * keyboard's output report. Each report is appended to FILE as one line,
 *
 *   leds numlock 0 capslock 1 scrolllock 0 compose 0 kana 0
 *
 * with one write, so that a reader never sees half a line. The keyboard's
 * input device is named "board LED keyboard" (the LED class devices' device/
 * name), which tells its LEDs from the emulated PS/2 keyboard's.
 *
 *   uhid_leds FILE     runs until /dev/uhid fails or a signal ends it
 */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <fcntl.h>
#include <linux/uhid.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#define KEYBOARD_NAME "board LED keyboard"

/* A boot keyboard: modifier byte, reserved byte, six key codes, and an
 * output report of five LEDs (usage page 8, usages 1-5) padded to a byte. */
static const unsigned char keyboard_descriptor[] = {
    0x05, 0x01, 0x09, 0x06, 0xa1, 0x01,             /* generic desktop, keyboard, application */
    0x05, 0x07, 0x19, 0xe0, 0x29, 0xe7, 0x15, 0x00, /* modifier keys */
    0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02,
    0x95, 0x01, 0x75, 0x08, 0x81, 0x01,             /* reserved byte */
    0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x95, 0x05, /* five LEDs */
    0x75, 0x01, 0x91, 0x02,
    0x95, 0x01, 0x75, 0x03, 0x91, 0x01,             /* padding */
    0x05, 0x07, 0x19, 0x00, 0x2a, 0xff, 0x00, 0x15, /* six key codes */
    0x00, 0x26, 0xff, 0x00, 0x75, 0x08, 0x95, 0x06,
    0x81, 0x00, 0xc0};

/* The LEDs in the order of their bits in the output report. */
static const char *const led_names[] = {"numlock", "capslock", "scrolllock", "compose", "kana"};

static struct uhid_event event;

static int write_event(int uhid)
{
    const ssize_t written = write(uhid, &event, sizeof event);
    return written == (ssize_t)sizeof event ? 0 : -1;
}

static int create_keyboard(int uhid)
{
    memset(&event, 0, sizeof event);
    event.type = UHID_CREATE2;
    struct uhid_create2_req *create = &event.u.create2;
    snprintf((char *)create->name, sizeof create->name, "%s", KEYBOARD_NAME);
    snprintf((char *)create->phys, sizeof create->phys, "board-uhid");
    create->rd_size = sizeof keyboard_descriptor;
    create->bus = BUS_VIRTUAL;
    create->vendor = 0x1209; /* a vendor number for test devices */
    create->product = 0x0001;
    memcpy(create->rd_data, keyboard_descriptor, sizeof keyboard_descriptor);
    return write_event(uhid);
}

/* Appends the LED line of the report's first byte to the file. */
static int report_leds(int out, unsigned char bits)
{
    char line[128];
    int length = snprintf(line, sizeof line, "leds");
    for (unsigned i = 0; i < sizeof led_names / sizeof led_names[0]; ++i) {
        length += snprintf(line + length, sizeof line - (size_t)length, " %s %u", led_names[i], (bits >> i) & 1u);
    }
    line[length++] = '\n';
    return write(out, line, (size_t)length) == (ssize_t)length ? 0 : -1;
}

/* The kernel waits for an answer to each report request: a keyboard has no
 * feature or input report to give, and takes every report it is sent. */
static int answer_request(int uhid)
{
    if (event.type == UHID_GET_REPORT) {
        const unsigned id = event.u.get_report.id;
        memset(&event, 0, sizeof event);
        event.type = UHID_GET_REPORT_REPLY;
        event.u.get_report_reply.id = id;
        event.u.get_report_reply.err = EIO;
    } else {
        const unsigned id = event.u.set_report.id;
        memset(&event, 0, sizeof event);
        event.type = UHID_SET_REPORT_REPLY;
        event.u.set_report_reply.id = id;
        event.u.set_report_reply.err = 0;
    }
    return write_event(uhid);
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: uhid_leds FILE\n");
        return 2;
    }
    const int out = open(argv[1], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out < 0) {
        fprintf(stderr, "uhid_leds: cannot open %s: %s\n", argv[1], strerror(errno));
        return 1;
    }
    const int uhid = open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (uhid < 0) {
        fprintf(stderr, "uhid_leds: cannot open /dev/uhid: %s\n", strerror(errno));
        return 1;
    }
    if (create_keyboard(uhid) != 0) {
        fprintf(stderr, "uhid_leds: the kernel refused the keyboard: %s\n", strerror(errno));
        return 1;
    }
    for (;;) {
        memset(&event, 0, sizeof event);
        const ssize_t got = read(uhid, &event, sizeof event);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < (ssize_t)sizeof event.type) {
            fprintf(stderr, "uhid_leds: reading /dev/uhid failed: %s\n", got < 0 ? strerror(errno) : "short read");
            return 1;
        }
        int status = 0;
        switch (event.type) {
        case UHID_OUTPUT:
            if (event.u.output.rtype == UHID_OUTPUT_REPORT && event.u.output.size >= 1) {
                status = report_leds(out, event.u.output.data[0]);
            }
            break;
        case UHID_GET_REPORT:
        case UHID_SET_REPORT:
            status = answer_request(uhid);
            break;
        default: /* start, stop, open, close: nothing to answer */
            break;
        }
        if (status != 0) {
            fprintf(stderr, "uhid_leds: %s\n", strerror(errno));
            return 1;
        }
    }
}
