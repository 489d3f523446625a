// A module table of recording modules for testing the core on its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct delivery {
    int module; // module id
    uint32_t type;
    void *data;
    int32_t arg2;
    int32_t arg3;
};

struct event_seen {
    int module;
    const uint8_t *message;
};

// Everything the recording modules received, in order.
extern std::vector<delivery> deliveries;
extern std::vector<event_seen> events_seen;
// What each module's control handler returns, by id (index 1..4).
extern int answers[5];
// Whether a module's handler prints "ctl:<id>:<type>" to stderr (for tests
// that look at a process that exits).
extern bool print_deliveries;

void reset_recording();
