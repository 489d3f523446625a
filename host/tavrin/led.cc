// LED control of the simulated router. A set only collects settings in the
// caller's buffer; applying it makes the router hold each setting (known by
// its LED number and group) until a withdrawal of the same LED number and
// group. The held settings live in the shared router state, so every process
// of the sandbox sees the same LEDs.
#include <algorithm>
#include <cstring>

#include "fake_hooks.h"
#include "router_state.h"
#include "tavrin_host_leds.h"
#include "tavrin_led.h"

static_assert(sizeof(tavrin_impl::RouterState) == 4176, "the router state keeps its size");

namespace {

constexpr int kEveryLed = 10;
constexpr int kDark = 2;

std::vector<uint8_t> bytes_of(const led_set *set)
{
    if (!set)
        return {};
    const auto *p = reinterpret_cast<const uint8_t *>(set);
    return std::vector<uint8_t>(p, p + sizeof *set);
}

// The set's items, or null when the set is null or its count is broken.
const led_set_item *items_of(const led_set *set, uint32_t *count)
{
    if (!set || set->count > LED_SET_MAX)
        return nullptr;
    *count = set->count;
    return set->items;
}

tavrin_impl::LedHold *find_hold(tavrin_impl::LedState &s, const led_set_item &item)
{
    for (tavrin_impl::LedHold &h : s.holds)
        if (h.used && h.led == item.led && h.group == item.group)
            return &h;
    return nullptr;
}

tavrin_impl::LedHold *free_hold(tavrin_impl::LedState &s)
{
    for (tavrin_impl::LedHold &h : s.holds)
        if (!h.used)
            return &h;
    return nullptr;
}

bool darkens(const tavrin_impl::LedHold &h, int number)
{
    return h.used && h.value == kDark && (h.led == number || h.led == kEveryLed);
}

} // namespace

extern "C" int led_add_set(struct led_set *set, int led, int value, int arg, int group)
{
    if (tavrin_impl::fake_active()) {
        tavrin_fake::Call call{"led_add_set", {led, value, arg, group}, {}, bytes_of(set), {set}};
        int result = 0;
        if (tavrin_impl::fake_observe(call, &result))
            return result;
    }
    if (!set || set->count >= LED_SET_MAX)
        return -1;
    // A setting the item cannot hold is refused rather than cut short.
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
    if (tavrin_impl::fake_active()) {
        tavrin_fake::Call call{"zel_set_led", {}, {}, bytes_of(set), {set}};
        int result = 0;
        if (tavrin_impl::fake_observe(call, &result))
            return result;
    }
    uint32_t count = 0;
    const led_set_item *items = items_of(set, &count);
    if (!items)
        return -1;
    tavrin_impl::LedState &s = tavrin_impl::router().leds;
    const uint32_t order = ++s.applies;
    int result = 0;
    for (uint32_t i = 0; i < count; ++i) {
        tavrin_impl::LedHold *h = find_hold(s, items[i]);
        if (!h)
            h = free_hold(s);
        if (!h) {
            result = -1; // the router holds no more settings
            continue;
        }
        h->led = items[i].led;
        h->group = items[i].group;
        h->value = items[i].value;
        h->order = order;
        h->used = 1;
    }
    return result;
}

extern "C" int zel_del_led_set(struct led_set *set)
{
    if (tavrin_impl::fake_active()) {
        tavrin_fake::Call call{"zel_del_led_set", {}, {}, bytes_of(set), {set}};
        int result = 0;
        if (tavrin_impl::fake_observe(call, &result))
            return result;
    }
    uint32_t count = 0;
    const led_set_item *items = items_of(set, &count);
    if (!items)
        return -1;
    tavrin_impl::LedState &s = tavrin_impl::router().leds;
    ++s.withdraws;
    for (uint32_t i = 0; i < count; ++i)
        if (tavrin_impl::LedHold *h = find_hold(s, items[i]))
            std::memset(h, 0, sizeof *h);
    return 0;
}

namespace tavrin_host {

const std::vector<Led> &leds()
{
    static const std::vector<Led> all = {
        {0, "lan1"}, {1, "lan2"}, {2, "lan3"}, {3, "lan4"}, {4, "wan"},
        {5, "system"}, {6, "wifi-2.4g"}, {7, "wifi-5g"},
    };
    return all;
}

namespace {

std::vector<LedSetting> held_where(bool (*keep)(const tavrin_impl::LedHold &, int), int number)
{
    std::vector<tavrin_impl::LedHold> held;
    for (const tavrin_impl::LedHold &h : tavrin_impl::router().leds.holds)
        if (h.used && keep(h, number))
            held.push_back(h);
    std::stable_sort(held.begin(), held.end(),
                     [](const tavrin_impl::LedHold &a, const tavrin_impl::LedHold &b) { return a.order < b.order; });
    std::vector<LedSetting> out;
    for (const tavrin_impl::LedHold &h : held)
        out.push_back(LedSetting{h.led, h.value, static_cast<int>(h.group)});
    return out;
}

} // namespace

std::vector<LedSetting> led_settings()
{
    return held_where([](const tavrin_impl::LedHold &, int) { return true; }, 0);
}

std::vector<LedSetting> led_darkened_by(int number) { return held_where(darkens, number); }

bool led_dark(int number) { return !led_darkened_by(number).empty(); }

uint32_t led_applies() { return tavrin_impl::router().leds.applies; }

uint32_t led_withdraws() { return tavrin_impl::router().leds.withdraws; }

} // namespace tavrin_host
