// The simulated device service on DEVICES_PATH: it takes the device record
// (command 38, one t5_info) and keeps the latest DEVICE_RECORDS_KEPT records
// in a file, so that tavrin shows them and a restart finds them again.
//
// One model serves both ways of reaching it: the device-sim program puts it
// behind DEVICES_PATH (serve_program with device_model::serve), and unit
// tests route qv_ipc to it in-process with route_in_process(model).
//
// Simulation controls, so that a test can steer a running service process
// too (e.g. `tavrin devices answer 5`):
//   DEVICE_CTL_ANSWER (61441): arg 1 a command (0 = any), arg 2 a result,
//       arg 3 a count: the next `count` requests for that command answer
//       `result`; the record is still kept (count <= 0: every one until a
//       DEVICE_CTL_ANSWER for that command with result 0).
//   DEVICE_CTL_RESET (61443): back to the first state: no records, no
//       chosen answers, the stored file removed.
#pragma once

#include <cstdint>
#include <string>

#include "injected_failures.h"
#include "services/device_service.h"
#include "tavrin_ipc.h"

namespace tavrin_sim {

constexpr uint32_t DEVICE_CTL_ANSWER = 0xF001;
constexpr uint32_t DEVICE_CTL_RESET = 0xF003;
constexpr int DEVICE_RECORDS_KEPT = 8;
constexpr const char *DEVICE_STORE = "/app/sim/devices/records";

// What the store keeps: the latest records in a ring, and how many came.
struct device_store {
    uint32_t total;
    t5_info records[DEVICE_RECORDS_KEPT]; // record n at n % DEVICE_RECORDS_KEPT
};

class device_model {
public:
    explicit device_model(std::string store_path = DEVICE_STORE);

    // One request. The service's result: 0 = success.
    int handle(uint32_t command, ipc_arg *args);
    // tavrin_host::service_handler_fn form; `context` is the model.
    static int serve(void *context, uint32_t command, ipc_arg *args);

    // The next `times` requests for `command` (0 = any) answer `result`
    // (times <= 0: every one; result 0 removes the choice).
    void answer(uint32_t command, int result, int times = 1);
    const device_store &store() const { return store_; }
    void reset();

private:
    int take(const ipc_arg *args);

    std::string store_path_;
    device_store store_{};
    injected_failures answers_;
};

// Routes qv_ipc to DEVICES_PATH of this process to `model` through the test
// double (until tavrin_fake::reset()).
void route_in_process(device_model &model);

} // namespace tavrin_sim
