/*
 * Turns the daemon's records into aligned text lines or into JSON members, with one overload per
 * record type for each form. The print_record overloads send every field through line(), which
 * sets the column. The record_json overloads write into an object the caller has already opened
 * and must close itself. Time windows take the same path in both: window_text gives the readable
 * form, and window_json adds the separate fields to it. Nothing is kept between calls.
 */
#include "daemon_records.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "lan_text.h"
#include "schedule_week.h"
#include "tavrin_time.h"
#include "text_escape.h"

namespace tool {
namespace {

void line(const char *indent, const char *name, const std::string &value)
{
    std::printf("%s%-18s %s\n", indent, name, value.c_str());
}

// The field is a fixed-size array, so its size goes along as the bound for reading it.
std::string quid_of(const skyvane_cfg &r) { return tool::field_text(r.quid, sizeof r.quid); }

// Adds the members of one window to the object open in j, without opening one itself; that lets
// the timers put "slot" beside them. A start of hour 7, minute 5 becomes "07:05".
void window_json(json_writer &j, const time_union &w)
{
    char start[8], end[8];
    std::snprintf(start, sizeof start, "%02u:%02u", w.start_hour, w.start_min);
    std::snprintf(end, sizeof end, "%02u:%02u", w.end_hour, w.end_min);
    j.boolean("enabled", (w.flags & TIME_UNION_ENABLED) != 0).number("week_mask", w.week_mask);
    j.text("start", start).text("end", end).text("text", window_text(w));
}

} // namespace

void print_record(const led_ctrl_cfg &r, const char *indent)
{
    line(indent, "enable", std::to_string(r.enable));
    line(indent, "leds_off", std::to_string(r.leds_off) + (r.leds_off ? " (the module holds every LED dark)" : ""));
    // Only a timer that equals an all-zero record counts as "none". One that has times but is not
    // enabled is still printed, with the "off: " of window_text.
    const time_union none{};
    line(indent, "legacy_timer",
         std::memcmp(&r.legacy_timer, &none, sizeof none) == 0 ? "none" : window_text(r.legacy_timer));
    line(indent, "action", std::to_string(r.action));
    line(indent, "changed_at", std::to_string(r.changed_at) + " (uptime)");
    line(indent, "close_wired",
         std::to_string(r.close_wired) + (r.close_wired ? " (wired-port LEDs held dark)" : ""));
    // Every entry is listed, also unused ones: an all-zero window reads "off: no day 00:00-00:00".
    for (int i = 0; i < LED_TIMER_COUNT; ++i) {
        const std::string name = "timers[" + std::to_string(i) + "]";
        line(indent, name.c_str(),
             window_text(r.timers[i].window) + ", slot " + std::to_string(r.timers[i].slot));
    }
}

void print_record(const skyvane_cfg &r, const char *indent)
{
    line(indent, "enable", std::to_string(r.enable));
    line(indent, "pid", r.pid ? std::to_string(r.pid) : "0 (no child)");
    // The text output passes the quid through plain_text, while record_json hands the field's text
    // to the writer as it is.
    line(indent, "quid", "\"" + plain_text(quid_of(r)) + "\"");
    line(indent, "start_time", std::to_string(r.start_time) + " (uptime)");
}

void print_record(const vpn_route_cfg &r, const char *indent)
{
    line(indent, "reserved", std::to_string(r.reserved));
    line(indent, "pptp_route_enable", std::to_string(r.pptp_route_enable));
    line(indent, "l2tp_route_enable", std::to_string(r.l2tp_route_enable));
}

void print_record(const boa_deny_cfg &r, const char *indent)
{
    line(indent, "enable", std::to_string(r.enable));
    line(indent, "ugrp_id", r.ugrp_id == BOA_DENY_NO_GROUP ? "-1 (no group)" : std::to_string(r.ugrp_id));
    // Address 0 means that none is set; the JSON form says the same with null.
    line(indent, "ip", r.ip ? lan_text::ipv4(r.ip) : "none");
}

void print_record(const int32_t &value, const char *indent) { line(indent, "value", std::to_string(value)); }

void record_json(json_writer &j, const led_ctrl_cfg &r)
{
    j.number("enable", r.enable).number("leds_off", r.leds_off);
    // Unlike the printed form this has no "none": an all-zero timer still gives a full object,
    // with enabled false.
    j.open("legacy_timer");
    window_json(j, r.legacy_timer);
    j.close();
    j.number("action", r.action).number("changed_at", r.changed_at).number("close_wired", r.close_wired);
    j.open_array("timers");
    for (const led_timer_entry &t : r.timers) {
        j.open();
        window_json(j, t.window);
        j.number("slot", t.slot).close();
    }
    j.close_array();
}

void record_json(json_writer &j, const skyvane_cfg &r)
{
    j.number("enable", r.enable).number("pid", r.pid).text("quid", quid_of(r)).number("start_time", r.start_time);
}

void record_json(json_writer &j, const vpn_route_cfg &r)
{
    j.number("reserved", r.reserved).number("pptp_route_enable", r.pptp_route_enable);
    j.number("l2tp_route_enable", r.l2tp_route_enable);
}

void record_json(json_writer &j, const boa_deny_cfg &r)
{
    j.number("enable", r.enable).number("ugrp_id", r.ugrp_id);
    if (r.ip)
        j.text("ip", lan_text::ipv4(r.ip));
    else
        j.null("ip");
}

uint32_t skyvane_seconds_left(const skyvane_cfg &r, uint32_t now)
{
    // The subtraction is unsigned, so it stays right when the uptime counter wraps. A `now` of 99
    // with a start of 100 gives 4294967295, which the next line treats as run out.
    const uint32_t on_for = now - r.start_time;
    // The comparison comes before the subtraction so that the rest cannot drop below zero and
    // wrap. After 60 seconds on, the result is SKYVANE_ON_SECONDS - 60.
    return r.enable && on_for < SKYVANE_ON_SECONDS ? SKYVANE_ON_SECONDS - on_for : 0;
}

} // namespace tool
