// The simulated device service on DEVICES_PATH: it takes the device record
// (command 38, one t5_info) and keeps the latest DEVICE_RECORDS_KEPT records
// in a file, so that tavrin shows them and a restart finds them again.
//
// A model of service_model.h on DEVICES_PATH (the program device-sim;
// `tavrin devices` steers it). Its fail switch chooses the service's
// answer: a well-formed record is still kept, and then the chosen result is
// answered (`tavrin devices answer 5`). It has no control of its own. Its
// first state: no records, the stored file removed. A malformed request
// answers -22.
#pragma once

#include <cstdint>
#include <string>

#include "sim/service_model.h"
#include "services/device_service.h"

namespace tavrin_sim {

constexpr int DEVICE_RECORDS_KEPT = 8;
constexpr const char *DEVICE_STORE = "/app/sim/devices/records";

// What the store keeps: the latest records in a ring, and how many came.
struct device_store {
    uint32_t total;
    t5_info records[DEVICE_RECORDS_KEPT]; // record n at n % DEVICE_RECORDS_KEPT
};

class device_model : public service_model {
public:
    explicit device_model(std::string store_path = DEVICE_STORE);

    // The next `times` requests for `command` (0 = any) answer `result`
    // after the record is kept (fail(); times <= 0: every one; result 0
    // removes the choice).
    void answer(uint32_t command, int result, int times = 1) { fail(command, result, times); }
    const device_store &store() const { return store_; }

private:
    int request(uint32_t command, ipc_arg *args) override;
    void clear_state() override;
    int take(const ipc_arg *args);

    std::string store_path_;
    device_store store_{};
};

} // namespace tavrin_sim
