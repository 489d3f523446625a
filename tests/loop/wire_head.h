// The request head as the wire document describes it, for tests that speak
// to the daemon's socket byte by byte.
#pragma once

#include <cstdint>

#include "orvane/orvane_ipc.h"
#include "tavrin_ipc.h"

struct Head {
    uint32_t magic, command, argc, reserved;
    struct {
        uint32_t kind, length;
        uint64_t value;
    } args[3];
};
static_assert(sizeof(Head) == 64, "request head");

// The head of an LED_CMD_GET request whose record is `length` bytes.
inline Head led_get_head(uint32_t length)
{
    Head h{};
    h.magic = 0x3151564f;
    h.command = LED_CMD_GET;
    h.argc = 3;
    h.args[0] = {IPC_KIND_BUFFER, length, 0};
    h.args[1] = {IPC_KIND_INT, 4, 0};
    h.args[2] = {IPC_KIND_INT, 4, 0};
    return h;
}
