// The broadcaster in-process, with the recording process seam and a scripted
// SSID record: short ways to drive the module and read what it did.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "orvane/skyvane_cfg.h"
#include "seam_double.h"

struct ssid_fixture {
    std::string name = "HomeNet";
    int cipher = 4;
    std::string key = "correct horse battery";
    int result = 0;
};

class Skyvane : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Band 0's first SSID as wl_get_ssid reports it from now on.
    void ssid(const ssid_fixture &s);
    static int control(uint32_t type, void *data = nullptr);
    static skyvane_cfg get();
    static int set(const skyvane_cfg &request);
    // Switched on over the set command (quid "q1"), a child launched.
    static skyvane_cfg switch_on(int32_t enable = 1);
    // A tick at this uptime.
    static void tick_at(uint32_t uptime);
    // The Wi-Fi change message with these words at bytes 8, 12, 16 and 44.
    static int event(uint32_t group, uint32_t kind, uint32_t code, uint32_t ssid_number);
    // Parameter-file writes since SetUp.
    static size_t saves();

    static seam_double::Journal &seam() { return seam_double::journal(); }

    uint32_t run_time = 1000; // get_run_time's answer
    ssid_fixture current;
};
