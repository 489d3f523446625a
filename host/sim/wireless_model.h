// The simulated wireless service (platform service 1, reached with
// ipc_clientcall): one wl_radio_cfg per band, kept in files under the
// model's directory so that it survives a restart of the service.
//
// One model serves both ways of reaching it: the wireless-sim program puts
// it behind tavrin_host::service_path(1) (serve_program with
// wireless_model::serve), and unit tests route ipc_clientcall (1, ...) to it
// in-process with route_in_process(model).
//
// Service commands: band query 30042 (arg 1 band; answers 1, or 0 for a band
// that is not available), radio read 29985 and radio write 29986 (arg 1
// band, arg 2 the 10528-byte block). A write stores the block and applies
// it: byte 20 (aux_value) becomes the channel in use, which is the channel
// setting, or the band's automatic pick (6 or 36) for channel 0; then the
// Wi-Fi change message is posted (wireless_apply.h).
//
// Simulation controls, so that a test can steer a running service process
// too (e.g. `tavrin ipc --path /tmp/wireless_ipc 61441 29986 -9 1`):
//   CTL_FAIL (61441): arg 1 a command (0 = any service command), arg 2 a
//       result, arg 3 a count: the next `count` requests for that command
//       answer `result` and change nothing (count <= 0: every one until the
//       next CTL_FAIL for that command with result 0).
//   CTL_BAND (61442): arg 1 band, arg 2 the band query's answer from now on
//       (0 = the band is not available; 1 = normal).
//   CTL_RESET (61443): back to the first state: initial blocks (the stored
//       files removed), no failures, every band available.
// In-process tests may call fail(), set_band_answer() and reset() directly;
// fail() also takes a band, so that only the requests for that band fail.
//
// More commands of the wireless service register from files of their own
// with add_wireless_command(); their state lives in named blocks of the
// model's store (block(), save()).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "services/wl_radio_cfg.h"
#include "injected_failures.h"
#include "tavrin_ipc.h"

namespace tavrin_sim {

class wireless_model;

// One command of the wireless service: answers a request (the three
// arguments; a kind-5 value is the buffer's address). 0 = success.
using wireless_command_fn = int (*)(wireless_model &model, ipc_arg *args);
// Registers `run` for `command`; call from a namespace-scope initialiser.
bool add_wireless_command(uint32_t command, wireless_command_fn run);

// A fixed-size piece of the service's state, stored in the file `name` in
// the model's directory. `init` gives it its first content.
struct block_kind {
    const char *name;
    size_t size;
    void (*init)(uint8_t *data, size_t size);
};

class wireless_model {
public:
    static constexpr const char *DEFAULT_DIR = "/app/sim/wireless";
    static constexpr uint32_t BAND_QUERY = WL_CMD_BAND_QUERY;
    static constexpr uint32_t RADIO_READ = WL_CMD_RADIO_READ;
    static constexpr uint32_t RADIO_WRITE = WL_CMD_RADIO_WRITE;
    static constexpr uint32_t CTL_FAIL = 0xF001;
    static constexpr uint32_t CTL_BAND = 0xF002;
    static constexpr uint32_t CTL_RESET = 0xF003;
    static constexpr int BANDS = 2;

    explicit wireless_model(std::string dir = DEFAULT_DIR);

    // One request. The service's result.
    int handle(uint32_t command, ipc_arg *args);
    // tavrin_host::service_handler_fn form; `context` is the model.
    static int serve(void *context, uint32_t command, ipc_arg *args);

    // The next `times` requests for `command` (0 = any service command;
    // band >= 0: only requests whose argument 1 is that band) answer
    // `result` and change nothing. times <= 0: for ever; result 0 removes
    // the failure of that command.
    void fail(uint32_t command, int result, int times = 1, int band = -1);
    // The band query's answer for `band` (0 = not available).
    void set_band_answer(int band, int answer);
    int band_answer(int band) const;
    // First state: stored files removed, initial blocks, no failures.
    void reset();

    // The stored block of a band (0 or 1).
    const wl_radio_cfg &radio(int band);
    // Initial content of a band's block: radio on, channel 6 with "20/40"
    // on band 0, channel 36 with "80" on band 1, the other bytes a fixed
    // pattern (so that a client which loses them is seen).
    static void initial_radio(int band, wl_radio_cfg *block);
    // The channel a band's radio uses for a channel setting.
    static uint8_t channel_in_use(int band, uint8_t setting);

    // A block of the store, loaded from its file (or initialised) on first
    // use; save() writes it back to the file.
    std::vector<uint8_t> &block(const block_kind &kind);
    void save(const block_kind &kind);

private:
    int control(uint32_t command, const ipc_arg *args);

    std::string dir_;
    std::map<std::string, std::vector<uint8_t>> blocks_;
    injected_failures failures_;
    int band_answer_[BANDS] = {1, 1};
};

// Routes ipc_clientcall (1, ...) of this process to `model` through the test
// double (until tavrin_fake::reset()).
void route_in_process(wireless_model &model);

} // namespace tavrin_sim
