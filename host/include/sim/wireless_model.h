// The simulated wireless service (platform service 1, reached with
// ipc_clientcall): one wl_radio_cfg per band, kept in files under the
// model's directory so that it survives a restart of the service.
//
// A model of service_model.h on tavrin_host::service_path(1) (the program
// wireless-sim). Service commands: band query 30042 (arg 1 band; answers 1, or 0 for a band
// that is not available), radio read 29985 and radio write 29986 (arg 1
// band, arg 2 the 10528-byte block). A write stores the block and applies
// it: byte 20 (aux_value) becomes the channel in use, which is the channel
// setting, or the band's automatic pick (6 or 36) for channel 0; then the
// Wi-Fi change message is posted (wireless_apply.h).
//
// A failed request changes nothing; fail() takes the band as its scope, so
// that only the requests for that band fail. The model's own control:
//   CTL_BAND (61442): arg 1 band, arg 2 the band query's answer from now on
//       (0 = the band is not available; 1 = normal).
// Its first state: initial blocks, every band available. A malformed
// request or a command it does not have answers -22.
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

#include "sim/service_model.h"
#include "services/wl_radio_cfg.h"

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

class wireless_model : public service_model {
public:
    static constexpr const char *DEFAULT_DIR = "/app/sim/wireless";
    static constexpr uint32_t BAND_QUERY = WL_CMD_BAND_QUERY;
    static constexpr uint32_t RADIO_READ = WL_CMD_RADIO_READ;
    static constexpr uint32_t RADIO_WRITE = WL_CMD_RADIO_WRITE;
    static constexpr uint32_t CTL_BAND = CTL_OWN;
    static constexpr int BANDS = 2;

    explicit wireless_model(std::string dir = DEFAULT_DIR);

    // The band query's answer for `band` (0 = not available).
    void set_band_answer(int band, int answer);
    int band_answer(int band) const;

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
    int request(uint32_t command, ipc_arg *args) override;
    int own_control(int32_t band, int32_t answer, int32_t) override;
    void clear_state() override;

    std::string dir_;
    std::map<std::string, std::vector<uint8_t>> blocks_;
    int band_answer_[BANDS] = {1, 1};
};

} // namespace tavrin_sim
