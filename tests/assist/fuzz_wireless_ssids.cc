// Fuzz target: the simulated wireless service's SSID commands and controls
// with any request: malformed selectors, buffer lengths and records are
// refused, a dump writes no more than its buffer holds, and the stored
// lists never exceed 32 entries.
//
// Input, repeated: a command index (1 byte), argument 1 and 2 (int32 each),
// a buffer length (1 byte, times 4) and its bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "services/wl_ssid_service.h"
#include "tavrin_fake.h"
#include "sim/wireless_model.h"
#include "sim/wireless_ssids.h"

namespace {

const uint32_t kCommands[] = {WL_SSID_CMD_GET, WL_SSID_CMD_SET, WL_SSID_CMD_DUMP,
                              WL_SSID_CMD_FILTER, WL_CMD_MAC_FILTER_OFF, WL_SSID_CMD_SETUP_GET,
                              WL_SSID_CMD_SETUP_DONE, WL_SSID_CTL_PUT, WL_SSID_CTL_UNREADABLE,
                              WL_SSID_CTL_LIST, WL_SSID_CTL_SETUP, WL_SSID_CTL_FAIL_BAND};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tavrin_fake::reset();
    tavrin_fake::record(false);
    static tavrin_sim::wireless_model model("/tmp/fuzz-wireless");
    model.reset();
    size_t at = 0;
    while (at + 10 <= size) {
        const uint32_t command = kCommands[data[at] % (sizeof kCommands / sizeof kCommands[0])];
        uint32_t a1 = 0, a2 = 0;
        std::memcpy(&a1, data + at + 1, 4);
        std::memcpy(&a2, data + at + 5, 4);
        const size_t length = static_cast<size_t>(data[at + 9]) * 4;
        at += 10;
        std::vector<uint8_t> buffer(length + 8, 0xcc); // 8 guard bytes
        const size_t given = size - at < length ? size - at : length;
        std::memcpy(buffer.data(), data + at, given);
        at += given;
        ipc_arg args[3] = {{IPC_KIND_INT, 4, a1}, {IPC_KIND_INT, 4, a2}, {IPC_KIND_BUFFER, static_cast<uint32_t>(length), static_cast<ipc_word>(reinterpret_cast<uintptr_t>(buffer.data()))}};
        if (command == WL_SSID_CTL_UNREADABLE || command == WL_SSID_CTL_FAIL_BAND)
            args[2] = ipc_arg{IPC_KIND_INT, 4, length};
        if (command == WL_SSID_CTL_FAIL_BAND && args[1].value == 0)
            continue; // failing every command would end the run's interest
        const int result = model.handle(command, args);
        for (size_t g = length; g < buffer.size(); ++g)
            if (buffer[g] != 0xcc)
                std::abort();
        if (command == WL_SSID_CMD_DUMP && result > static_cast<int>(length / 6))
            std::abort();
    }
    uint8_t list[WL_MAC_LIST_BYTES];
    for (int b = 0; b < 2; ++b)
        for (int n = 0; n < 5; ++n)
            for (int kind = 1; kind <= 2; ++kind)
                if (tavrin_sim::mac_list(model, b, n, kind, list) > 32)
                    std::abort();
    tavrin_fake::reset();
    return 0;
}
