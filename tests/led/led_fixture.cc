/*
 * Drives the LED module through control_entry inside the test process and turns the platform calls
 * it makes into lists that tests compare. SetUp resets the fake platform and initialises the
 * module, then clears the journal, so a test sees only its own calls. led_calls() filters that
 * journal down to the LED calls, in order, to match against the expected sequences built here.
 * Uptime, led_state and config_dirty are globals shared with the module, so tests can set and read
 * them directly.
 */
#include "led_fixture.h"

#include <cstring>
#include <ctime>
#include <ostream>

#include "control.h"
#include "led_state.h"
#include "main_loop.h"
#include "persistence.h"
#include "tavrin_fake.h"
#include "tavrin_host.h"

std::ostream &operator<<(std::ostream &os, const LedCall &c)
{
    os << c.name << "(";
    for (size_t i = 0; i < c.ints.size(); ++i)
        os << (i ? ", " : "") << c.ints[i];
    return os << ")";
}

std::vector<LedCall> darken_calls() { return {{"led_add_set", {10, 2, 0, 10}}, {"zel_set_led", {}}}; }

std::vector<LedCall> release_calls() { return {{"led_add_set", {10, 0, 0, 10}}, {"zel_del_led_set", {}}}; }

std::vector<LedCall> wired_calls(bool dark)
{
    std::vector<LedCall> calls;
    // The lists are compared in order, so port 4 has to come first.
    for (long long n : {4, 0, 1, 2, 3})
        calls.push_back({"led_add_set", {n, 2, 0, 9}});
    calls.push_back({dark ? "zel_set_led" : "zel_del_led_set", {}});
    return calls;
}

std::vector<LedCall> operator+(std::vector<LedCall> a, const std::vector<LedCall> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void LedModule::SetUp()
{
    tavrin_fake::reset();
    uptime_now = 1000;
    led_state.eval_at = 0;
    at(2026, 12, 18, 12, 0);
    control_entry(CTRL_INIT, nullptr, 0, 0);
    config_dirty = 0;
    clear();
}

void LedModule::at(int year, int month, int day, int hour, int minute)
{
    struct tm when {};
    // struct tm counts years from 1900 and months from 0: December 2026 is 126 and 11.
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    tavrin_host::clock_set_local(when);
}

led_ctrl_cfg LedModule::read()
{
    led_ctrl_cfg record;
    // A field that the GET handler failed to fill would show up as 0xEE.
    std::memset(&record, 0xEE, sizeof record);
    EXPECT_EQ(control_entry(LED_CMD_GET, &record, 0, 0), 0);
    return record;
}

int LedModule::write(const led_ctrl_cfg &record)
{
    led_ctrl_cfg copy = record; // the handler works on a copy, as over IPC
    return control_entry(LED_CMD_SET, &copy, 0, 0);
}

led_ctrl_cfg LedModule::with_window(int index, const time_union &w)
{
    led_ctrl_cfg record = read();
    record.enable = 1;
    record.timers[index].window = w;
    return record;
}

void LedModule::step()
{
    // Uptime moves first, so the tick finds a full interval gone by.
    uptime_now += LED_EVAL_INTERVAL;
    control_entry(CTRL_TICK, nullptr, 0, 0);
}

std::vector<LedCall> LedModule::led_calls()
{
    std::vector<LedCall> out;
    for (const tavrin_fake::fake_call &c : tavrin_fake::calls())
        if (c.name == "led_add_set" || c.name == "zel_set_led" || c.name == "zel_del_led_set")
            out.push_back({c.name, c.ints});
    return out;
}

void LedModule::clear()
{
    tavrin_fake::clear_calls();
    // The captured text stays; only the position printed() starts from moves.
    console_mark_ = tavrin_fake::console().size();
}

std::string LedModule::printed() const { return tavrin_fake::console().substr(console_mark_); }
