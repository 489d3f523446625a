// Switches and schedules: set-wifi, get-wifi, set-wifi-timer,
// get-wifi-timer, set-led, set-led-timer, get-led-timer, get-switch-conf.
//
// A schedule is written as day lists, each followed by one or more windows
// during which Wi-Fi or the LEDs are off:
//   "mon 22:00-06:00 tue 22:00-06:00"    "mon,tue,fri 23:30-07:00"
//   "all 00:00-06:00"                    "sat,sun 01:00-02:00 13:00-14:00"
// Days are mon tue wed thu fri sat sun, their numbers 1-7 (7 = Sunday), or
// all. A window HH:MM-HH:MM becomes two points for each day: its start
// ("0") and its end ("1"). A token DAY/TIME/ONOFF passes one point through
// unchanged, e.g. "8/22:00/0" to see how the library treats a bad point.
// Schedules are printed in the same form, so they can be given back.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "assist.h"
#include "command.h"

namespace {

using tool::assist_call;
using set_text_fn = int (*)(const char *);
using get_text_fn = int (*)(char *);
using set_conf_fn = int (*)(const ass_switch_conf *);
using get_conf_fn = int (*)(ass_switch_conf *);

// Index 0 is a filler, so that a day's number is its index. It matches the 0 that day_number
// returns for an unknown word, and callers test for that before indexing.
const char *const DAY_NAMES[8] = {"", "mon", "tue", "wed", "thu", "fri", "sat", "sun"};

std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    // getline yields no part after a final separator, so the empty one is added by hand.
    // "8/22:00/" thus has three fields, the last empty, and "mon," has an empty second day that
    // parse_days refuses. An empty text gives no parts.
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

// Splitting each argument at white space makes a quoted schedule and the same words given as
// separate arguments equal. Empty arguments vanish, so no token is empty.
std::vector<std::string> words(const tool::arg_list &args)
{
    std::vector<std::string> all;
    for (const std::string &arg : args) {
        std::istringstream in(arg);
        std::string w;
        while (in >> w)
            all.push_back(w);
    }
    return all;
}

// "mon" or "1" .. "sun" or "7"; 0 when it is neither.
int day_number(const std::string &word)
{
    // The comparison is by exact text: "1" and "mon" both give 1, while "01" and "Mon" give 0.
    for (int d = 1; d <= 7; ++d)
        if (word == DAY_NAMES[d] || word == std::to_string(d))
            return d;
    return 0;
}

bool parse_days(const std::string &token, std::vector<int> *days)
{
    // A new day list replaces the previous one instead of adding to it, so in "mon 22:00-06:00 tue
    // 23:00-05:00" the second window belongs to Tuesday alone. After a refusal the list may be
    // partly filled; parse_schedule stops then and doesn't use it.
    days->clear();
    if (token == "all") {
        for (int d = 1; d <= 7; ++d)
            days->push_back(d);
        return true;
    }
    // An empty part has day number 0, so "mon,,tue" is refused as a whole. Repeated days are kept,
    // and "mon,mon" gives Monday's points twice.
    for (const std::string &part : split(token, ',')) {
        const int d = day_number(part);
        if (!d)
            return false;
        days->push_back(d);
    }
    return !days->empty();
}

bool parse_clock(const std::string &text, int *hour, int *minute)
{
    char rest = 0;
    // The length is tested first, so that size() - 3 can't wrap around. The hour may have one
    // digit, but the colon must be third from the end, which demands two for the minutes: "6:00"
    // passes and "22:5" doesn't. A character after the minutes would be stored in rest and make
    // the count 3. The limits refuse "24:00".
    return text.size() >= 4 && text.size() <= 5 &&
           std::sscanf(text.c_str(), "%2d:%2d%c", hour, minute, &rest) == 2 && *hour >= 0 &&
           *hour <= 23 && *minute >= 0 && *minute <= 59 && text[text.size() - 3] == ':';
}

bool parse_window(const std::string &token, std::string *start, std::string *end)
{
    // The token is cut at its first dash. No order of the two times is demanded, since a window
    // such as 22:00-06:00 runs past midnight.
    const size_t dash = token.find('-');
    int h1, m1, h2, m2;
    if (dash == std::string::npos || !parse_clock(token.substr(0, dash), &h1, &m1) ||
        !parse_clock(token.substr(dash + 1), &h2, &m2))
        return false;
    char text[16];
    // Writing the numbers back with two digits gives one form for each time: "6:00-7:30" becomes
    // "06:00" and "07:30".
    std::snprintf(text, sizeof text, "%02d:%02d", h1, m1);
    *start = text;
    std::snprintf(text, sizeof text, "%02d:%02d", h2, m2);
    *end = text;
    return true;
}

bool add_point(std::vector<ass_timer_item> *items, const std::string &day, const std::string &time,
               const std::string &onoff)
{
    ass_timer_item item;
    // Clearing the whole item fills the bytes behind each short text with zeros, so no stack
    // contents go to the library.
    std::memset(&item, 0, sizeof item);
    // The item is appended just when all three texts fit their fields; a text that is too long
    // leaves the list unchanged.
    if (!tool::put_field(item.day, sizeof item.day, day) || !tool::put_field(item.time, sizeof item.time, time) ||
        !tool::put_field(item.onoff, sizeof item.onoff, onoff))
        return false;
    items->push_back(item);
    return true;
}

// The schedule's points, or a message in *error.
bool parse_schedule(const tool::arg_list &args, std::vector<ass_timer_item> *items, std::string *error)
{
    // The day list lives outside the loop, so it stays in force until the next one: "sat
    // 01:00-02:00 13:00-14:00" applies both windows to Saturday.
    std::vector<int> days;
    // Each token is tried as a point, then as a window, then as days. The order decides the
    // message: whatever fits none of them is reported by the last branch.
    for (const std::string &token : words(args)) {
        std::string start, end;
        const std::vector<std::string> fields = split(token, '/');
        // Three fields make a point whatever they hold; just their length is checked. "8/22:00/0"
        // goes through although there is no day 8. With fewer or more slashes the token falls to
        // the other branches.
        if (fields.size() == 3) {
            if (!add_point(items, fields[0], fields[1], fields[2])) {
                *error = "point text too long: " + token;
                return false;
            }
        } else if (parse_window(token, &start, &end)) {
            if (days.empty()) {
                *error = "window before any day: " + token;
                return false;
            }
            // Each day gets its start and end next to each other, both under the same day even
            // when the window crosses midnight. "mon,tue 22:00-06:00" becomes 1/22:00/0,
            // 1/06:00/1, 2/22:00/0, 2/06:00/1. schedule_text relies on this neighbourhood to
            // rebuild the windows.
            for (int d : days)
                add_point(items, std::to_string(d), start, "0") && add_point(items, std::to_string(d), end, "1");
        } else if (!parse_days(token, &days)) {
            *error = "neither days nor a window HH:MM-HH:MM: " + token;
            return false;
        }
        // The setters copy the list into the record's array without a further test, so this limit
        // is what bounds them. It is checked after each token: seven windows for "all" make 98
        // points and pass, an eighth makes 112 and is refused. Exactly 100 is accepted.
        if (items->size() > ASS_TIMER_ITEMS_MAX) {
            *error = "more than 100 points";
            return false;
        }
    }
    return true;
}

// Taking the array by reference lets the compiler supply its size, so the length can't disagree
// with the field; a plain pointer would not compile.
template <size_t N> std::string field(const char (&text)[N]) { return tool::field_text(text, N); }

// The points in the form parse_schedule reads: a start followed by an end
// on the same day prints as "day HH:MM-HH:MM", any other point as
// DAY/TIME/ONOFF.
std::string schedule_text(const ass_timer_item *items, int count)
{
    std::string out;
    auto append = [&out](const std::string &word) { out += (out.empty() ? "" : " ") + word; };
    for (int i = 0; i < count; ++i) {
        const ass_timer_item &point = items[i];
        const std::string day = field(point.day);
        const int d = day_number(day);
        // The test for a following point comes first, since the later ones read items[i + 1]. The
        // day must be a known one, because its name is printed, and both points must carry the
        // same day text.
        if (i + 1 < count && d && field(point.onoff) == "0" && field(items[i + 1].onoff) == "1" &&
            field(items[i + 1].day) == day) {
            // The day is repeated for every window: two windows on Monday print as "mon
            // 01:00-02:00 mon 13:00-14:00", which parse_schedule turns back into the same points.
            append(std::string(DAY_NAMES[d]) + " " + field(point.time) + "-" + field(items[i + 1].time));
            // The end point has been printed as part of the window, so it is skipped.
            ++i;
        } else {
            // The day stays as the record has it, a number and not a name, so an unpaired or odd
            // point can be given back unchanged, such as 2/22:00/0.
            append(day + "/" + field(point.time) + "/" + field(point.onoff));
        }
    }
    return out;
}

// "3 points: mon 22:00-06:00 tue/22:00/0", or "no point".
std::string points_text(const std::vector<ass_timer_item> &items)
{
    if (items.empty())
        return "no point";
    return std::to_string(items.size()) + " point" + (items.size() == 1 ? "" : "s") + ": " +
           schedule_text(items.data(), static_cast<int>(items.size()));
}

void print_schedule(tool::output_sink &out, const char *name, const ass_timer_item *items, int count)
{
    // The count may come from a record the library filled, so it is held within the array: -1
    // prints nothing and a larger number stops at the last item.
    const std::string text = schedule_text(items, std::clamp(count, 0, ASS_TIMER_ITEMS_MAX));
    // The size counts the terminating zero, so even an empty schedule hands over one byte.
    out.text(name, text.c_str(), text.size() + 1);
}

// A zeroed record, 9640 bytes: kept off the stack.
std::unique_ptr<ass_switch_conf> zeroed_conf() { return std::make_unique<ass_switch_conf>(); }

// Prints a call's result; the tool's exit status.
int finish(tool::call_context &ctx, int result)
{
    ctx.out->result(result);
    return tool::status_of(result);
}

// What a read command prints of the record.
using show_fn = void (*)(tool::output_sink &out, const ass_switch_conf &conf);

// A read command: calls `function` on a zeroed record and, when it
// succeeded, prints what `show` selects.
int get_conf(tool::call_context &ctx, const tool::arg_list &args, const char *command, const char *function, show_fn show)
{
    // The three schedule and switch readers share this path and differ in the library function and
    // in what show prints. command serves just the usage message.
    if (!args.empty())
        return tool::usage_error(command, "no arguments expected");
    auto get = ctx.fn<get_conf_fn>(function);
    if (!get)
        return tool::EXIT_NO_LIBRARY;
    const std::unique_ptr<ass_switch_conf> conf = zeroed_conf();
    const int result = get(conf.get());
    // The record is printed for 0 alone; after any other result its contents are not looked at.
    if (result == 0) {
        ctx.out->begin_record();
        show(*ctx.out, *conf);
        ctx.out->end_record();
    }
    return finish(ctx, result);
}

int set_wifi(tool::call_context &ctx, const tool::arg_list &args)
{
    if (args.size() != 1)
        return tool::usage_error("set-wifi", "ON or OFF expected");
    auto set = ctx.fn<set_text_fn>("set_ass_switch_conf_wifi");
    if (!set)
        return tool::EXIT_NO_LIBRARY;
    const int result = set(args[0].c_str());
    // A result of 0 or more doesn't prove that the switch was set, so the tool compares the text
    // itself. The comparison is exact: "on" gets the second message.
    if (result >= 0)
        ctx.out->confirm(args[0] == "ON" || args[0] == "OFF"
                             ? "Wi-Fi switch " + args[0]
                             : "'" + args[0] + "' is neither ON nor OFF: the library changed nothing");
    return finish(ctx, result);
}

int get_wifi(tool::call_context &ctx, const tool::arg_list &args)
{
    if (!args.empty())
        return tool::usage_error("get-wifi", "no arguments expected");
    auto get = ctx.fn<get_text_fn>("get_ass_wifi_switch_conf");
    if (!get)
        return tool::EXIT_NO_LIBRARY;
    // The call is given no size, so this buffer has to hold all it writes. The zeros keep the text
    // terminated after a short write.
    char text[16] = {};
    const int result = get(text);
    if (result == 0) {
        ctx.out->begin_record();
        ctx.out->text("wifi_switch", text, sizeof text);
        ctx.out->end_record();
    }
    return finish(ctx, result);
}

int set_wifi_timer(tool::call_context &ctx, const tool::arg_list &args)
{
    std::vector<ass_timer_item> items;
    std::string error;
    // No arguments are valid here: the list stays empty and a schedule with no points is sent.
    if (!parse_schedule(args, &items, &error))
        return tool::usage_error("set-wifi-timer", error.c_str());
    auto set = ctx.fn<set_conf_fn>("set_ass_switch_conf_wtimer");
    if (!set)
        return tool::EXIT_NO_LIBRARY;
    const std::unique_ptr<ass_switch_conf> conf = zeroed_conf();
    // The count and the array have to agree, as the count says how many items are meant. The
    // record's other members, the LED ones among them, remain zero.
    conf->wifi_timer_num = static_cast<int32_t>(items.size());
    std::copy(items.begin(), items.end(), conf->wifi_timer);
    const int result = set(conf.get());
    if (result >= 0)
        ctx.out->confirm("Wi-Fi schedule: " + points_text(items));
    return finish(ctx, result);
}

void show_wifi_timer(tool::output_sink &out, const ass_switch_conf &c)
{
    // This is the record's own count, unclamped, so it can differ from the number of points
    // printed after it.
    out.number("wifi_timer_num", c.wifi_timer_num);
    print_schedule(out, "wifi_timer", c.wifi_timer, c.wifi_timer_num);
}

void show_led_timer(tool::output_sink &out, const ass_switch_conf &c)
{
    out.text("led_mode", c.led_mode, sizeof c.led_mode);
    out.number("led_timer_num", c.led_timer_num);
    print_schedule(out, "led_timer", c.led_timer, c.led_timer_num);
}

void show_switch_conf(tool::output_sink &out, const ass_switch_conf &c)
{
    out.text("wifi_switch", c.wifi_switch, sizeof c.wifi_switch);
    // Reusing the two narrower printers gives each field the same name here as in get-wifi-timer
    // and get-led-timer.
    show_wifi_timer(out, c);
    show_led_timer(out, c);
}

int get_wifi_timer(tool::call_context &ctx, const tool::arg_list &args)
{
    return get_conf(ctx, args, "get-wifi-timer", "get_ass_wifi_timer", show_wifi_timer);
}

// Both LED setters end here. command is passed along so that a usage error names the command that
// was typed.
int set_led_mode(tool::call_context &ctx, const char *command, const std::string &mode, const tool::arg_list &schedule)
{
    std::vector<ass_timer_item> items;
    std::string error;
    if (!parse_schedule(schedule, &items, &error))
        return tool::usage_error(command, error.c_str());
    auto set = ctx.fn<set_conf_fn>("set_ass_switch_conf_led");
    if (!set)
        return tool::EXIT_NO_LIBRARY;
    const std::unique_ptr<ass_switch_conf> conf = zeroed_conf();
    // The mode is bounded just by its field's length; a longer one is refused before the library
    // is called. Its wording is left to the library.
    if (!tool::put_field(conf->led_mode, sizeof conf->led_mode, mode))
        return tool::usage_error(command, "mode text too long");
    // The points are sent with any mode, not just TIMER: set-led ON followed by a schedule fills
    // both parts of the record.
    conf->led_timer_num = static_cast<int32_t>(items.size());
    std::copy(items.begin(), items.end(), conf->led_timer);
    const int result = set(conf.get());
    if (result >= 0)
        ctx.out->confirm("LED mode " + mode + (items.empty() ? "" : ", schedule: " + points_text(items)));
    return finish(ctx, result);
}

// set-led MODE [SCHEDULE]: the mode text goes to the library as given.
int set_led(tool::call_context &ctx, const tool::arg_list &args)
{
    if (args.empty())
        return tool::usage_error("set-led", "ON, OFF or TIMER expected");
    // The first argument is the mode and the rest the schedule. The test above guarantees a first
    // one, so begin() + 1 is valid even when nothing follows it.
    return set_led_mode(ctx, "set-led", args[0], tool::arg_list(args.begin() + 1, args.end()));
}

int set_led_timer(tool::call_context &ctx, const tool::arg_list &args)
{
    // The mode is fixed, so all the arguments are schedule; with none, TIMER is sent with no
    // points.
    return set_led_mode(ctx, "set-led-timer", "TIMER", args);
}

int get_led_timer(tool::call_context &ctx, const tool::arg_list &args)
{
    return get_conf(ctx, args, "get-led-timer", "get_ass_led_timer", show_led_timer);
}

int get_switch_conf(tool::call_context &ctx, const tool::arg_list &args)
{
    return get_conf(ctx, args, "get-switch-conf", "get_ass_switch_conf", show_switch_conf);
}

// Shared by set-wifi-timer, set-led and set-led-timer, which all read their schedule with
// parse_schedule; a change to its syntax has to be described here.
const char *const schedule_help =
    "SCHEDULE: day lists, each followed by windows HH:MM-HH:MM during which it is off;\n"
    "days mon..sun, 1..7 (7 = Sunday) or all, e.g. \"mon,tue 22:00-06:00 sun 01:00-05:00\".\n"
    "A token DAY/TIME/ONOFF passes one point to the library as it is.\n";

// As the adds are joined by &&, one that returns false keeps the commands after it from being
// registered. set-led and set-led-timer name the same result table because both call
// set_ass_switch_conf_led.
const bool registered =
    tool::add({"set-wifi", "  set-wifi ON|OFF                   (any other text goes to the library as it is)\n",
               set_wifi, "Switches the 2.4 GHz radio on or off in the wireless service.\n", tool::results_of(assist_call::set_ass_switch_conf_wifi)}) &&
    tool::add({"get-wifi", "  get-wifi\n", get_wifi, "Prints whether Wi-Fi is on (ON) or off (OFF).\n",
               tool::results_of(assist_call::get_ass_wifi_switch_conf)}) &&
    tool::add({"set-wifi-timer",
               "  set-wifi-timer \"SCHEDULE\"         SCHEDULE: windows when Wi-Fi is off, e.g.\n"
               "                                    \"mon,tue 22:00-06:00 sun 01:00-05:00\"; days mon..sun,\n"
               "                                    1..7 or all; DAY/TIME/ONOFF passes one point as it is\n",
               set_wifi_timer, schedule_help, tool::results_of(assist_call::set_ass_switch_conf_wtimer)}) &&
    tool::add({"get-wifi-timer", "  get-wifi-timer\n", get_wifi_timer,
               "Prints the Wi-Fi schedule in the form set-wifi-timer reads.\n", tool::results_of(assist_call::get_ass_wifi_timer)}) &&
    tool::add({"set-led", "  set-led ON|OFF|TIMER [\"SCHEDULE\"] (windows when the LEDs are dark)\n", set_led,
               schedule_help, tool::results_of(assist_call::set_ass_switch_conf_led)}) &&
    tool::add({"set-led-timer", "  set-led-timer \"SCHEDULE\"          the same as set-led TIMER \"SCHEDULE\"\n",
               set_led_timer, schedule_help, tool::results_of(assist_call::set_ass_switch_conf_led)}) &&
    tool::add({"get-led-timer", "  get-led-timer\n", get_led_timer,
               "Prints the LED mode and schedule, which the daemon keeps.\n", tool::results_of(assist_call::get_ass_led_timer)}) &&
    tool::add({"get-switch-conf", "  get-switch-conf\n", get_switch_conf,
               "Prints the Wi-Fi switch, the Wi-Fi schedule, the LED mode and the LED schedule.\n",
               tool::results_of(assist_call::get_ass_switch_conf)});

} // namespace
