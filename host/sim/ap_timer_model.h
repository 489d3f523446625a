// The simulated AP timer service: keeps the Wi-Fi schedule's windows and the
// per-SSID "held off by the schedule" bytes in one ap_timer_table, stored in
// a file so that it survives a restart of the service.
//
// One model serves both ways of reaching it: the ap-timer-sim program puts
// it behind AP_TIMER_PATH (serve_program with ap_timer_model::serve), and unit
// tests route qv_ipc to it in-process with route_in_process(model).
//
// Besides the service's own commands (clear 6, add 3, read 7) the model
// answers three simulation controls, so that a test can steer a running
// service process as well (e.g. `tavrin ipc --path /tmp/ap_timer_ipc 61441
// 7 -9 1`):
//   CTL_FAIL (61441): arg 1 a command (0 = any), arg 2 a non-zero result,
//       arg 3 a count: the next `count` requests for that command answer
//       `result` and change nothing (count <= 0: every one until the next
//       CTL_FAIL for that command with result 0).
//   CTL_HOLD (61442): arg 1 band (0-1), arg 2 SSID (0-4), arg 3 value: sets
//       that SSID's held byte (table byte 4 + 6 * band + SSID).
//   CTL_RESET (61443): back to the first state: no windows, no held SSIDs,
//       the stored file removed, no failures.
// In-process tests may call fail(), hold() and reset() directly, and
// route_in_process(model) routes qv_ipc to AP_TIMER_PATH to the model.
#pragma once

#include <cstdint>
#include <string>

#include "services/ap_timer_table.h"
#include "injected_failures.h"
#include "tavrin_ipc.h"

namespace tavrin_sim {

class ap_timer_model {
public:
    static constexpr const char *DEFAULT_STORE = "/app/sim/ap_timer/table";
    static constexpr uint32_t CTL_FAIL = 0xF001;
    static constexpr uint32_t CTL_HOLD = 0xF002;
    static constexpr uint32_t CTL_RESET = 0xF003;

    // Loads the table from `store_path` (an empty schedule when the file is
    // missing or malformed).
    explicit ap_timer_model(std::string store_path = DEFAULT_STORE);

    // One request: the command and its three arguments (a kind-5 value is
    // the buffer's address). The service's result: 0 = success.
    int handle(uint32_t command, ipc_arg *args);
    // tavrin_host::service_handler_fn form; `context` is the model.
    static int serve(void *context, uint32_t command, ipc_arg *args);

    // The next `times` requests for `command` (0 = any) answer `result`;
    // times <= 0 for ever, result 0 removes the failure.
    void fail(uint32_t command, int result, int times = 1);
    // Sets the held byte of SSID `ssid` of `band`; false when out of range.
    bool hold(int band, int ssid, uint8_t value);

    const ap_timer_table &table() const { return table_; }
    // First state: no windows, no held SSIDs, no stored file, no failures.
    void reset();

private:
    int clear();
    int add(const ipc_arg &entry);
    int read(ipc_arg &out) const;
    void load();
    void store() const;
    static void empty(ap_timer_table &table);

    std::string store_path_;
    ap_timer_table table_{};
    injected_failures failures_;
};

// Routes qv_ipc to AP_TIMER_PATH of this process to `model` through the test
// double (until tavrin_fake::reset()).
void route_in_process(ap_timer_model &model);

} // namespace tavrin_sim
