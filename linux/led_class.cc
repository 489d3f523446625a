#include "led_class.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "file_io.h"

namespace tavrin_linux {
namespace {

const char *const ATTR_NAMES[LED_ATTR_COUNT + 1] = {"delay_on", "delay_off", "device_name", "link",
                                                    "rx", "tx", "interval", "invert", nullptr};

bool attr_path(char *out, size_t size, const char *dir, const char *name, const char *attr)
{
    const int n = snprintf(out, size, "%s/%s/%s", dir, name, attr);
    return n > 0 && static_cast<size_t>(n) < size;
}

// The first line of an attribute, without its newline.
int read_attr(const char *dir, const char *name, const char *attr, char *out, size_t size)
{
    char path[256];
    if (!attr_path(path, sizeof path, dir, name, attr))
        return -ENAMETOOLONG;
    char text[1024];
    const ssize_t n = read_small_file(path, text, sizeof text - 1);
    if (n < 0)
        return static_cast<int>(n);
    text[n] = '\0';
    const size_t line = strcspn(text, "\n");
    if (line >= size)
        return -EOVERFLOW;
    memcpy(out, text, line);
    out[line] = '\0';
    return 0;
}

int write_attr(const char *dir, const char *name, const char *attr, const char *value)
{
    char path[256];
    if (!attr_path(path, sizeof path, dir, name, attr))
        return -ENAMETOOLONG;
    // O_TRUNC matters only to a directory shaped like the class (tests);
    // the class itself takes each write whole.
    const int fd = open(path, O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -errno;
    const size_t n = strlen(value);
    ssize_t written;
    do
        written = write(fd, value, n);
    while (written < 0 && errno == EINTR);
    const int result = written == static_cast<ssize_t>(n) ? 0 : (written < 0 ? -errno : -EIO);
    close(fd);
    return result;
}

} // namespace

const char *const *led_attr_names() { return ATTR_NAMES; }

bool led_current_trigger(const char *text, size_t size, char *out, size_t out_size)
{
    const char *open_at = static_cast<const char *>(memchr(text, '[', size));
    const char *from = text;
    const char *to = text + size;
    if (open_at) {
        const char *close_at = static_cast<const char *>(memchr(open_at, ']', size - static_cast<size_t>(open_at - text)));
        if (!close_at)
            return false;
        from = open_at + 1;
        to = close_at;
    } else {
        while (from < to && (*from == ' ' || *from == '\n'))
            ++from;
        const char *end = from;
        while (end < to && *end != ' ' && *end != '\n')
            ++end;
        to = end;
    }
    const size_t n = static_cast<size_t>(to - from);
    if (n == 0 || n >= out_size || memchr(from, '\0', n) || memchr(from, ' ', n))
        return false;
    memcpy(out, from, n);
    out[n] = '\0';
    return true;
}

int led_save(const char *dir, const char *name, led_saved *saved)
{
    memset(saved, 0, sizeof *saved);
    if (strlen(name) >= sizeof saved->name)
        return -ENAMETOOLONG;
    memcpy(saved->name, name, strlen(name));
    char path[256];
    if (!attr_path(path, sizeof path, dir, name, "trigger"))
        return -ENAMETOOLONG;
    char text[2048]; // the class lists every trigger the kernel has
    const ssize_t n = read_small_file(path, text, sizeof text);
    if (n < 0)
        return static_cast<int>(n);
    if (!led_current_trigger(text, static_cast<size_t>(n), saved->trigger, sizeof saved->trigger))
        snprintf(saved->trigger, sizeof saved->trigger, "none");
    char value[LED_ATTR_SIZE];
    const int got = read_attr(dir, name, "brightness", value, sizeof value);
    if (got != 0)
        return got;
    saved->brightness = 0;
    sscanf(value, "%d", &saved->brightness);
    for (size_t i = 0; i < LED_ATTR_COUNT; ++i)
        if (strcmp(saved->trigger, "none") != 0 &&
            read_attr(dir, name, ATTR_NAMES[i], saved->attrs[i], sizeof saved->attrs[i]) == 0)
            saved->attr_mask |= 1u << i;
    return 0;
}

int led_darken(const char *dir, const char *name)
{
    const int trigger = write_attr(dir, name, "trigger", "none");
    const int brightness = write_attr(dir, name, "brightness", "0");
    return trigger != 0 ? trigger : brightness;
}

int led_restore(const char *dir, const led_saved *saved)
{
    int result = write_attr(dir, saved->name, "trigger", saved->trigger);
    if (strcmp(saved->trigger, "none") == 0) {
        char value[16];
        snprintf(value, sizeof value, "%d", static_cast<int>(saved->brightness));
        const int b = write_attr(dir, saved->name, "brightness", value);
        if (result == 0)
            result = b;
        return result;
    }
    // A trigger starts with its defaults: put back what it was set to.
    for (size_t i = 0; i < LED_ATTR_COUNT; ++i)
        if (saved->attr_mask & (1u << i))
            write_attr(dir, saved->name, ATTR_NAMES[i], saved->attrs[i]);
    return result;
}

} // namespace tavrin_linux
