// LED control of the simulated router. A set only collects settings in the
// caller's buffer; applying it makes the router hold each setting (known by
// its LED number and group) until a withdrawal of the same LED number and
// group. The held settings live in the shared router state, so every process
// of the sandbox sees the same LEDs.
#include <algorithm>
#include <cstring>
#include <utility>

#include "fake_hooks.h"
#include "router_state.h"
#include "tavrin_host_leds.h"
#include "tavrin_led.h"

namespace {

using tavrin_impl::led_hold;

constexpr int EVERY_LED = 10;
constexpr int DARK = 2;

// A call on a set as the test double journals it: the set's bytes as passed.
tavrin_fake::fake_call set_call(const char *name, std::vector<long long> ints, led_set *set)
{
    std::vector<uint8_t> bytes;
    if (set) {
        const auto *p = reinterpret_cast<const uint8_t *>(set);
        bytes.assign(p, p + sizeof *set);
    }
    return tavrin_fake::fake_call{name, std::move(ints), {}, std::move(bytes), {set}};
}

// A set whose count the router can trust.
bool intact(const led_set *set) { return set && set->count <= LED_SET_MAX; }

led_hold *find_hold(tavrin_impl::led_state &s, const led_set_item &item)
{
    for (led_hold &h : s.holds)
        if (h.used && h.led == item.led && h.group == item.group)
            return &h;
    return nullptr;
}

// The hold of the item's LED and group, else a free one, else null.
led_hold *hold_for(tavrin_impl::led_state &s, const led_set_item &item)
{
    if (led_hold *h = find_hold(s, item))
        return h;
    for (led_hold &h : s.holds)
        if (!h.used)
            return &h;
    return nullptr;
}

} // namespace

extern "C" int led_add_set(struct led_set *set, int led, int value, int arg, int group)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return set_call("led_add_set", {led, value, arg, group}, set); }, &scripted))
        return scripted;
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
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return set_call("zel_set_led", {}, set); }, &scripted))
        return scripted;
    if (!intact(set))
        return -1;
    tavrin_impl::led_state &s = tavrin_impl::router().leds;
    const uint32_t order = ++s.applies;
    int result = 0;
    for (uint32_t i = 0; i < set->count; ++i) {
        const led_set_item &item = set->items[i];
        led_hold *h = hold_for(s, item);
        if (!h) {
            result = -1; // the router holds no more settings
            continue;
        }
        h->led = item.led;
        h->group = item.group;
        h->value = item.value;
        h->order = order;
        h->used = 1;
    }
    return result;
}

extern "C" int zel_del_led_set(struct led_set *set)
{
    int scripted = 0;
    if (tavrin_impl::fake_intercept([&] { return set_call("zel_del_led_set", {}, set); }, &scripted))
        return scripted;
    if (!intact(set))
        return -1;
    tavrin_impl::led_state &s = tavrin_impl::router().leds;
    ++s.withdraws;
    for (uint32_t i = 0; i < set->count; ++i)
        if (led_hold *h = find_hold(s, set->items[i]))
            std::memset(h, 0, sizeof *h);
    return 0;
}

namespace tavrin_host {

const std::vector<led_view> &leds()
{
    static const std::vector<led_view> all = {
        {0, "lan1"},
        {1, "lan2"},
        {2, "lan3"},
        {3, "lan4"},
        {4, "wan"},
        {5, "system"},
        {6, "wifi-2.4g"},
        {7, "wifi-5g"},
    };
    return all;
}

namespace {

// The held settings that `keep` accepts, oldest first.
template <typename Keep>
std::vector<led_setting> held_where(Keep keep)
{
    std::vector<led_hold> held;
    for (const led_hold &h : tavrin_impl::router().leds.holds)
        if (h.used && keep(h))
            held.push_back(h);
    std::stable_sort(held.begin(), held.end(), [](const led_hold &a, const led_hold &b) { return a.order < b.order; });
    std::vector<led_setting> out;
    for (const led_hold &h : held)
        out.push_back(led_setting{h.led, h.value, static_cast<int>(h.group)});
    return out;
}

} // namespace

std::vector<led_setting> led_settings()
{
    return held_where([](const led_hold &) { return true; });
}

std::vector<led_setting> led_darkened_by(int number)
{
    return held_where([number](const led_hold &h) {
        return h.value == DARK && (h.led == number || h.led == EVERY_LED);
    });
}

bool led_dark(int number) { return !led_darkened_by(number).empty(); }

uint32_t led_applies() { return tavrin_impl::router().leds.applies; }

uint32_t led_withdraws() { return tavrin_impl::router().leds.withdraws; }

} // namespace tavrin_host
