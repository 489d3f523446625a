// Building, setting and showing switching points in tests.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "assist.h"

namespace switches_test {

using Items = std::vector<ass_timer_item>;

// Text that is too long is cut to the field size less one. The cleared record supplies the final
// NUL, which strncpy does not write when the text fills its limit.
inline ass_timer_item item(const std::string &day, const std::string &time, const std::string &onoff)
{
    ass_timer_item it;
    std::memset(&it, 0, sizeof it);
    std::strncpy(it.day, day.c_str(), sizeof it.day - 1);
    std::strncpy(it.time, time.c_str(), sizeof it.time - 1);
    std::strncpy(it.onoff, onoff.c_str(), sizeof it.onoff - 1);
    return it;
}

// Puts `mode` and `items` into `conf`'s LED fields and hands it to
// set_ass_switch_conf_led.
inline int set_led(ass_switch_conf &conf, const char *mode, const Items &items = {})
{
    // The mode must fit led_mode with its NUL, and the items must fit led_timer; neither is
    // checked here. Entries beyond the new count keep their old values.
    std::strcpy(conf.led_mode, mode);
    conf.led_timer_num = static_cast<int32_t>(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        conf.led_timer[i] = items[i];
    return set_ass_switch_conf_led(&conf);
}

// Takes the text up to the first NUL, or the whole field if there is none, and never reads past
// size.
inline std::string field(const char *f, size_t size)
{
    const void *nul = std::memchr(f, 0, size);
    return std::string(f, nul ? static_cast<const char *>(nul) - f : size);
}

// "day time onoff".
inline std::string text_of(const ass_timer_item &it)
{
    return field(it.day, sizeof it.day) + " " + field(it.time, sizeof it.time) + " " +
           field(it.onoff, sizeof it.onoff);
}

// A count of zero or less gives an empty list.
inline std::vector<std::string> texts_of(const ass_timer_item *items, int count)
{
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back(text_of(items[i]));
    return out;
}

} // namespace switches_test
