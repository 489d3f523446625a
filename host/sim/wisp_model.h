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
// One model serves both ways of reaching it: the wisp-sim program puts it
// behind WISP_PATH (serve_program with wisp_model::serve), and unit tests
// route qv_ipc to it in-process with route_in_process(model).
//
// Besides WISP_CMD_SET the model answers three simulation controls, so that
// a test or a person can steer a running service (`tavrin wisp ...`):
//   CTL_FAIL (61441): arg 1 a command (0 = any), arg 2 a non-zero result,
//       arg 3 a count: the next `count` requests for that command answer
//       `result` and change nothing (count <= 0: every one until the next
//       CTL_FAIL for that command with result 0).
//   CTL_ENABLE (61442): arg 1 0 switches WISP off, 1 on (the "enable=" item;
//       the upstream network stays).
//   CTL_RESET (61443): back to the first state: no upstream network, WISP
//       off, the state and configuration files removed, no failures.
#pragma once

#include <cstdint>
#include <string>

#include "injected_failures.h"
#include "services/wisp.h"
#include "tavrin_ipc.h"

namespace tavrin_sim {

class wisp_model {
public:
    static constexpr const char *DEFAULT_STATE = "/app/sim/wisp/state";
    static constexpr uint32_t CTL_FAIL = 0xF001;
    static constexpr uint32_t CTL_ENABLE = 0xF002;
    static constexpr uint32_t CTL_RESET = 0xF003;

    // Results of WISP_CMD_SET besides 0.
    static constexpr int BAD_ARGUMENT = -1; // wrong kind, length or size
    static constexpr int REFUSED = -2;      // a security or cipher code without a name

    // Loads the state from `state_path` (the first state when it is missing
    // or malformed) and, when it holds an upstream network, writes the
    // configuration file at `config_path` from it.
    explicit wisp_model(std::string state_path = DEFAULT_STATE, std::string config_path = WISP_CONFIG_PATH);

    // One request: the command and its three arguments (a kind-5 value is
    // the buffer's address). The service's result: 0 = success.
    int handle(uint32_t command, ipc_arg *args);
    // tavrin_host::service_handler_fn form; `context` is the model.
    static int serve(void *context, uint32_t command, ipc_arg *args);

    void fail(uint32_t command, int result, int times = 1);
    // Switches WISP off or on and rewrites the configuration file.
    void enable(bool on);
    // First state: nothing configured, WISP off, no files, no failures.
    void reset();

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
    int set(const ipc_arg *args);
    void store();

    std::string state_path_;
    std::string config_path_;
    state state_{};
    injected_failures failures_;
};

// Routes qv_ipc to WISP_PATH of this process to `model` through the test
// double (until tavrin_fake::reset()).
void route_in_process(wisp_model &model);

} // namespace tavrin_sim
