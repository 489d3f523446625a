// A running daemon in the test's sandbox, and raw access to its IPC socket.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "live.h"

class RunningDaemon : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sends a request of `command` with three empty arguments; its result.
    static int request(uint32_t command);
    // Connects to the daemon's socket; the descriptor or -1.
    static int connect_raw();
    // Posts an event with `group` at byte 8 and `code` at byte 0.
    static int post(uint32_t group, uint32_t code);

    live::Process daemon;
};
