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

using tavrin_impl::LedHold;

constexpr int kEveryLed = 10;
constexpr int kDark = 2;

// A call on a set as the test double journals it: the set's bytes as passed.
tavrin_fake::Call set_call(const char *name, std::vector<long long> ints, led_set *set)
{
    std::vector<uint8_t> bytes;
    if (set) {
        const auto *p = reinterpret_cast<const uint8_t *>(set);
        bytes.assign(p, p + sizeof *set);
    }
    return tavrin_fake::Call{name, std::move(ints), {}, std::move(bytes), {set}};
}

// A set whose count the router can trust.
bool intact(const led_set *set) { return set && set->count <= LED_SET_MAX; }

LedHold *find_hold(tavrin_impl::LedState &s, const led_set_item &item)
{
    for (LedHold &h : s.holds)
        if (h.used && h.led == item.led && h.group == item.group)
            return &h;
    return nullptr;
}

// The hold of the item's LED and group, else a free one, else null.
LedHold *hold_for(tavrin_impl::LedState &s, const led_set_item &item)
{
    if (LedHold *h = find_hold(s, item))
        return h;
    for (LedHold &h : s.holds)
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
    tavrin_impl::LedState &s = tavrin_impl::router().leds;
    const uint32_t order = ++s.applies;
    int result = 0;
    for (uint32_t i = 0; i < set->count; ++i) {
        const led_set_item &item = set->items[i];
        LedHold *h = hold_for(s, item);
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
    tavrin_impl::LedState &s = tavrin_impl::router().leds;
    ++s.withdraws;
    for (uint32_t i = 0; i < set->count; ++i)
        if (LedHold *h = find_hold(s, set->items[i]))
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

// The held settings that `keep` accepts, oldest first.
template <typename Keep>
std::vector<LedSetting> held_where(Keep keep)
{
    std::vector<LedHold> held;
    for (const LedHold &h : tavrin_impl::router().leds.holds)
        if (h.used && keep(h))
            held.push_back(h);
    std::stable_sort(held.begin(), held.end(), [](const LedHold &a, const LedHold &b) { return a.order < b.order; });
    std::vector<LedSetting> out;
    for (const LedHold &h : held)
        out.push_back(LedSetting{h.led, h.value, static_cast<int>(h.group)});
    return out;
}

} // namespace

std::vector<LedSetting> led_settings()
{
    return held_where([](const LedHold &) { return true; });
}

std::vector<LedSetting> led_darkened_by(int number)
{
    return held_where([number](const LedHold &h) {
        return h.value == kDark && (h.led == number || h.led == kEveryLed);
    });
}

bool led_dark(int number) { return !led_darkened_by(number).empty(); }

uint32_t led_applies() { return tavrin_impl::router().leds.applies; }

uint32_t led_withdraws() { return tavrin_impl::router().leds.withdraws; }

} // namespace tavrin_host
