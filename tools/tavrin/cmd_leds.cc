// tavrin leds: shows which LEDs of the simulated router are dark, and which
// held settings keep them dark.
#include <cstdio>
#include <string>

#include "command.h"
#include "system_check.h"
#include "tavrin_host_leds.h"

namespace {

// Prints a line for each LED, lit or dark with the settings that hold it dark, then the held
// settings themselves with the apply and withdraw counts. run asks for the reasons by LED number,
// and an LED counts as lit just when that list is empty. describe words a setting for both parts;
// a group it has no words for still shows its number.
std::string describe(const tavrin_host::led_setting &s)
{
    const char *group = s.group == 9 ? "wired ports" : s.group == 10 ? "all LEDs"
                                                                     : "another group";
    char text[96];
    std::snprintf(text, sizeof text, "%s (group %d, LED %d, value %d)", group, s.group, s.led, s.value);
    return text;
}

int run(const tool::arg_list &args)
{
    if (!args.empty()) {
        return tool::usage_error("leds", "takes no arguments");
    }
    tool::note_when_no_system("tavrin leds", "the LEDs as the last daemon left them");
    for (const tavrin_host::led_view &led : tavrin_host::leds()) {
        const auto why = tavrin_host::led_darkened_by(led.number);
        std::string reasons;
        // The first setting gets the lead-in and later ones a semicolon, as in "held by A; B".
        for (const auto &s : why)
            reasons += (reasons.empty() ? "held by " : "; ") + describe(s);
        if (why.empty())
            std::printf("%-2d %-10s lit\n", led.number, led.name);
        else
            std::printf("%-2d %-10s dark %s\n", led.number, led.name, reasons.c_str());
    }
    const auto held = tavrin_host::led_settings();
    std::printf("held settings: %zu, applied %u times, withdrawn %u times\n", held.size(),
                tavrin_host::led_applies(), tavrin_host::led_withdraws());
    for (const auto &s : held)
        std::printf("  %s\n", describe(s).c_str());
    return 0;
}

const bool registered = tool::add({"leds", "  leds\n", run,
                                   "Shows which LEDs of the simulated router are lit or dark and which held settings\n"
                                   "keep them dark.\n"});

} // namespace
