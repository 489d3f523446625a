// The simulated AP timer service: keeps the Wi-Fi schedule's windows and the
// per-SSID "held off by the schedule" bytes in one ap_timer_table, stored in
// a file so that it survives a restart of the service.
//
// A model of service_model.h on AP_TIMER_PATH (the program ap-timer-sim).
// Its own commands are clear 6, add 3 and read 7; a failed request changes
// nothing. Its own control:
//   CTL_HOLD (61442): arg 1 band (0-1), arg 2 SSID (0-4), arg 3 value: sets
//       that SSID's held byte (table byte 4 + 6 * band + SSID).
// Its first state: no windows, no held SSIDs. A malformed request answers -1.
#pragma once

#include <cstdint>
#include <string>

#include "sim/service_model.h"
#include "services/ap_timer_table.h"

namespace tavrin_sim {

class ap_timer_model : public service_model {
public:
    static constexpr const char *DEFAULT_STORE = "/app/sim/ap_timer/table";
    static constexpr uint32_t CTL_HOLD = CTL_OWN;

    // Loads the table from `store_path` (an empty schedule when the file is
    // missing or malformed).
    explicit ap_timer_model(std::string store_path = DEFAULT_STORE);

    // Sets the held byte of SSID `ssid` of `band`; false when out of range.
    bool hold(int band, int ssid, uint8_t value);

    const ap_timer_table &table() const { return table_; }

private:
    int request(uint32_t command, ipc_arg *args) override;
    int own_control(int32_t band, int32_t ssid, int32_t value) override;
    void clear_state() override;
    int clear();
    int add(const ipc_arg &entry);
    int read(ipc_arg &out) const;
    void load();
    void store() const;
    static void empty(ap_timer_table &table);

    std::string store_path_;
    ap_timer_table table_{};
};

} // namespace tavrin_sim
