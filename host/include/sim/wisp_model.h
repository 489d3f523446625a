// The simulated WISP service: takes the upstream network with WISP_CMD_SET,
// keeps it across restarts in an owner-only state file, and writes the
// service's configuration file (owner-only, through a temporary file) in
// the item format that libassist reads:
//
//   enable=1;;
//   ssid_hex=6d79206e6574;;bssid=00:11:22:aa:bb:cc;;channel=6;;bandwidth=40;;security=7;;cipher=3;;
//
// The key stays in the state file only: the configuration file, the
// service's output and its answers never hold it. The SSID is written in
// hexadecimal, so no SSID can add or hide an item.
//
// A model of service_model.h on WISP_PATH (the program wisp-sim; `tavrin
// wisp` steers it). A failed request changes nothing. Its own control:
//   CTL_ENABLE (61442): arg 1 0 switches WISP off, 1 on (the "enable=" item;
//       the upstream network stays).
// Its first state: no upstream network, WISP off, the state and
// configuration files removed.
#pragma once

#include <cstdint>
#include <string>

#include "sim/service_model.h"
#include "services/wisp.h"

namespace tavrin_sim {

class wisp_model : public service_model {
public:
    static constexpr const char *DEFAULT_STATE = "/app/sim/wisp/state";
    static constexpr uint32_t CTL_ENABLE = CTL_OWN;

    // Results of WISP_CMD_SET besides 0.
    static constexpr int BAD_ARGUMENT = -1; // wrong kind, length or size
    static constexpr int REFUSED = -2;      // a security or cipher code without a name

    // Loads the state from `state_path` (the first state when it is missing
    // or malformed) and, when it holds an upstream network, writes the
    // configuration file at `config_path` from it.
    explicit wisp_model(std::string state_path = DEFAULT_STATE, std::string config_path = WISP_CONFIG_PATH);

    // Switches WISP off or on and rewrites the configuration file.
    void enable(bool on);

    bool configured() const { return state_.configured != 0; }
    bool enabled() const { return state_.enabled != 0; }
    const wisp_ssid_rec &ssid() const { return state_.ssid; }
    const wisp_radio_rec &radio() const { return state_.radio; }
    // The configuration file's text for the current state.
    std::string config_text() const;

    // What the state file holds.
    struct state {
        uint32_t version;
        uint8_t configured;
        uint8_t enabled;
        uint8_t reserved[2];
        wisp_radio_rec radio;
        wisp_ssid_rec ssid;
        uint8_t reserved2[2];
    };

private:
    int request(uint32_t command, ipc_arg *args) override;
    int own_control(int32_t on, int32_t, int32_t) override;
    void clear_state() override;
    int set(const ipc_arg *args);
    void store();

    std::string state_path_;
    std::string config_path_;
    state state_{};
};

} // namespace tavrin_sim
