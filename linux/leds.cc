// The platform's LED control on the kernel's LED class. A setting applied
// is held (by LED number and group) until a withdrawal of the same number
// and group; a class device is dark while any held setting of value 2
// covers it. The first setting that darkens a device saves what it showed
// (trigger, brightness, the trigger's attributes); when the last one goes,
// that is put back. The held settings and the saved records live in a file
// of the run directory, under a lock, so that every process sees one state.
#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "file_io.h"
#include "led_class.h"
#include "led_state.h"
#include "linux_config.h"
#include "tavrin_led.h"

namespace tavrin_linux {
namespace {

constexpr uint16_t LED_WIRED_LAST = 4; // 0-3 the wired ports, 4 the WAN port
constexpr uint16_t LED_EVERY = 10;
constexpr uint8_t LED_DARK = 2;

struct device_list {
    char names[LED_SAVED_MAX][LED_NAME_SIZE];
    size_t count;
};

void add_device(device_list *list, const char *name)
{
    if (!name[0] || strlen(name) >= LED_NAME_SIZE)
        return;
    for (size_t i = 0; i < list->count; ++i)
        if (strcmp(list->names[i], name) == 0)
            return;
    if (list->count < LED_SAVED_MAX)
        snprintf(list->names[list->count++], LED_NAME_SIZE, "%s", name);
}

// The class devices that LED number `led` stands for.
void devices_of(const linux_config &c, uint16_t led, device_list *out)
{
    if (led <= LED_WIRED_LAST) {
        add_device(out, c.led_port[led]);
        return;
    }
    if (led != LED_EVERY)
        return;
    if (c.led_all_count > 0) {
        for (uint32_t i = 0; i < c.led_all_count; ++i)
            add_device(out, c.led_all[i]);
        return;
    }
    DIR *dir = opendir(c.led_dir);
    if (!dir)
        return;
    while (const dirent *e = readdir(dir))
        if (e->d_name[0] != '.')
            add_device(out, e->d_name);
    closedir(dir);
}

struct locked_state {
    int lock_fd;
    char path[256];
    led_state state;
};

int open_state(const linux_config &c, locked_state *s)
{
    char lock_path[256];
    if (own_dir(c.run_dir) != 0 || !join_path(s->path, sizeof s->path, c.run_dir, "leds") ||
        !join_path(lock_path, sizeof lock_path, c.run_dir, "leds.lock"))
        return -1;
    s->lock_fd = lock_file(lock_path);
    if (s->lock_fd < 0)
        return -1;
    char bytes[sizeof(led_state) + 1];
    const ssize_t n = read_small_file(s->path, bytes, sizeof bytes);
    led_state_parse(bytes, n > 0 ? static_cast<size_t>(n) : 0, &s->state);
    return 0;
}

int close_state(locked_state *s, int result)
{
    if (write_file_atomic(s->path, &s->state, sizeof s->state, 0644) != 0)
        result = -1;
    close(s->lock_fd);
    return result;
}

bool dark_wanted(const linux_config &c, const led_state &st, const char *device)
{
    for (uint32_t i = 0; i < st.hold_count; ++i) {
        if (st.holds[i].value != LED_DARK)
            continue;
        device_list list{};
        devices_of(c, st.holds[i].led, &list);
        for (size_t d = 0; d < list.count; ++d)
            if (strcmp(list.names[d], device) == 0)
                return true;
    }
    return false;
}

led_saved *saved_of(led_state &st, const char *device)
{
    for (led_saved &s : st.saved)
        if (s.name[0] && strcmp(s.name, device) == 0)
            return &s;
    return nullptr;
}

// Brings the class devices in line with the held settings: darkens what a
// dark setting covers, restores what none covers any more. 0, or -1 when a
// device could not be read or written.
int bring_in_line(const linux_config &c, led_state &st)
{
    int result = 0;
    for (led_saved &s : st.saved)
        if (s.name[0] && !dark_wanted(c, st, s.name)) {
            if (led_restore(c.led_dir, &s) != 0)
                result = -1;
            memset(&s, 0, sizeof s);
        }
    for (uint32_t i = 0; i < st.hold_count; ++i) {
        if (st.holds[i].value != LED_DARK)
            continue;
        device_list list{};
        devices_of(c, st.holds[i].led, &list);
        if (list.count == 0)
            result = -1; // a setting for an LED this router does not have
        for (size_t d = 0; d < list.count; ++d) {
            if (!saved_of(st, list.names[d])) {
                led_saved *slot = nullptr;
                for (led_saved &s : st.saved)
                    if (!s.name[0] && !slot)
                        slot = &s;
                if (!slot || led_save(c.led_dir, list.names[d], slot) != 0) {
                    if (slot)
                        memset(slot, 0, sizeof *slot);
                    result = -1;
                    continue;
                }
            }
            if (led_darken(c.led_dir, list.names[d]) != 0)
                result = -1;
        }
    }
    return result;
}

int find_hold(const led_state &st, const led_set_item &item)
{
    for (uint32_t i = 0; i < st.hold_count; ++i)
        if (st.holds[i].led == item.led && st.holds[i].group == item.group)
            return static_cast<int>(i);
    return -1;
}

bool intact(const led_set *set) { return set && set->count <= LED_SET_MAX; }

} // namespace
} // namespace tavrin_linux

using namespace tavrin_linux;

extern "C" int led_add_set(struct led_set *set, int led, int value, int arg, int group)
{
    if (!set || set->count >= LED_SET_MAX)
        return -1;
    if (led < 0 || led > 0xffff || value < 0 || value > 0xff || group < 0 || group > 0xff)
        return -1;
    led_set_item &item = set->items[set->count++];
    item.led = static_cast<uint16_t>(led);
    item.value = static_cast<uint8_t>(value);
    item.group = static_cast<uint8_t>(group);
    item.arg = static_cast<uint32_t>(arg);
    return 0;
}

extern "C" int zel_set_led(struct led_set *set)
{
    const linux_config *c = config();
    if (!intact(set) || !c)
        return -1;
    locked_state s;
    if (open_state(*c, &s) != 0)
        return -1;
    int result = 0;
    for (uint32_t i = 0; i < set->count; ++i) {
        const led_set_item &item = set->items[i];
        int at = find_hold(s.state, item);
        if (at < 0 && s.state.hold_count < LED_HOLD_MAX)
            at = static_cast<int>(s.state.hold_count++);
        if (at < 0) {
            result = -1; // no room for another setting
            continue;
        }
        s.state.holds[at] = led_hold{item.led, item.group, item.value};
    }
    if (bring_in_line(*c, s.state) != 0)
        result = -1;
    return close_state(&s, result);
}

extern "C" int zel_del_led_set(struct led_set *set)
{
    const linux_config *c = config();
    if (!intact(set) || !c)
        return -1;
    locked_state s;
    if (open_state(*c, &s) != 0)
        return -1;
    bool withdrew = false;
    for (uint32_t i = 0; i < set->count; ++i) {
        const int at = find_hold(s.state, set->items[i]);
        if (at < 0)
            continue;
        s.state.holds[at] = s.state.holds[--s.state.hold_count];
        withdrew = true;
    }
    if (!withdrew) { // never applied: nothing of the LEDs is touched
        close(s.lock_fd);
        return 0;
    }
    return close_state(&s, bring_in_line(*c, s.state));
}
