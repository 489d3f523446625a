// The LED module in-process: a fresh module and double for each test, and
// short ways to talk to the module and read what it asked of the platform.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "orvane/led_ctrl_cfg.h"
#include "led_window.h"

// One LED call as the double saw it.
struct LedCall {
    std::string name;
    std::vector<long long> ints;
    bool operator==(const LedCall &o) const { return name == o.name && ints == o.ints; }
};
std::ostream &operator<<(std::ostream &os, const LedCall &c);

// The sequences the module issues.
std::vector<LedCall> darken_calls();
std::vector<LedCall> release_calls();
std::vector<LedCall> wired_calls(bool dark);
std::vector<LedCall> operator+(std::vector<LedCall> a, const std::vector<LedCall> &b);

// tm_wday bits.
constexpr uint8_t SUN = 1, MON = 2, TUE = 4, WED = 8, THU = 16, FRI = 32, SAT = 64;

class LedModule : public ::testing::Test {
protected:
    void SetUp() override;

    // The local time of the simulated router (2026-12-18 is a Friday).
    static void at(int year, int month, int day, int hour, int minute);
    // LED_CMD_GET and LED_CMD_SET through the daemon's control entry.
    static led_ctrl_cfg read();
    static int write(const led_ctrl_cfg &record);
    // A record as a client sends it: the current one with `w` as entry
    // `index`, the schedule on.
    static led_ctrl_cfg with_window(int index, const time_union &w);
    // 30 s of uptime later, one tick.
    static void step();

    // The LED calls since the last clear, oldest first.
    static std::vector<LedCall> led_calls();
    // Clears the journal and the console capture's position.
    void clear();
    // Console output since the last clear().
    std::string printed() const;

private:
    size_t console_mark_ = 0;
};
