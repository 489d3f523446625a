/*
 * Counts, for each band, how often the wireless settings were applied or their application
 * deferred, and announces each apply with a Wi-Fi change message. Two service commands lead here,
 * and other commands call wireless_applied() after they have stored a change. The counters live in
 * a block of the model's store and are saved on each change, so wireless_apply() can read them
 * from the file without access to the model.
 */
#include "sim/wireless_apply.h"

#include <cstring>

#include "services/wl_apply.h"
#include "stored_file.h"
#include "tavrin_event.h"
#include "tavrin_host.h"
#include "tavrin_host_system.h"
#include "sim/wireless_model.h"

namespace tavrin_sim {

// All zeros is the first state: no applies, no defers and no period.
const block_kind APPLY_BLOCK = {"apply", sizeof(wireless_apply_state), [](uint8_t *data, size_t size) { std::memset(data, 0, size); }};

namespace {

constexpr int BAD_REQUEST = -22;

// Gives a view into the model's own bytes, so a change lasts past the process only after
// model.save(APPLY_BLOCK).
wireless_apply_state &state(wireless_model &model)
{
    return *reinterpret_cast<wireless_apply_state *>(model.block(APPLY_BLOCK).data());
}

// Argument 1 as a band, or -1.
int band_of(const ipc_arg *args)
{
    if (args[0].kind != IPC_KIND_INT || args[0].value >= wireless_model::BANDS)
        return -1;
    return static_cast<int>(args[0].value);
}

int apply_now(wireless_model &model, ipc_arg *args)
{
    const int band = band_of(args);
    if (band < 0)
        return BAD_REQUEST;
    wireless_applied(model, band);
    return 0;
}

int defer_period(wireless_model &model, ipc_arg *args)
{
    const int band = band_of(args);
    if (band < 0 || args[1].kind != IPC_KIND_INT)
        return BAD_REQUEST;
    // Read as signed, so that a negative period sent in an unsigned argument is refused with zero
    // below.
    const auto period = static_cast<int32_t>(args[1].value);
    if (period <= 0)
        return BAD_REQUEST;
    wireless_apply_state &s = state(model);
    s.band[band].period = period;
    ++s.band[band].defers;
    model.save(APPLY_BLOCK);
    return 0;
}

// Runs during static initialisation, which puts the commands in the table before main() starts.
const bool registered = add_wireless_command(WL_CMD_APPLY_NOW, apply_now) &&
                        add_wireless_command(WL_CMD_DEFER_PERIOD, defer_period);

} // namespace

void wireless_applied(wireless_model &model, int band)
{
    wireless_apply_state &s = state(model);
    const uint32_t count = ++s.band[band].applies;
    // Saved before the message goes out, so a receiver that reads the counters from the file finds
    // this apply counted.
    model.save(APPLY_BLOCK);
    post_wifi_change(band, count, 0);
}

int post_wifi_change(int band, uint32_t payload, uint32_t ssid)
{
    uint8_t message[WIFI_EVENT_SIZE] = {};
    const uint32_t words[][2] = {
        {NLK_GROUP_OFFSET, NLK_GROUP_WIFI},
        {WIFI_EVENT_KIND_OFFSET, WIFI_EVENT_KIND},
        {WIFI_EVENT_CODE_OFFSET, band == 0 ? WIFI_EVENT_BAND0 : WIFI_EVENT_BAND1},
        {WIFI_EVENT_PAYLOAD_OFFSET, payload},
        {WIFI_EVENT_SSID_OFFSET, ssid},
    };
    // Copies each word to its byte offset; memcpy needs no alignment in `message`. Bytes that no
    // word covers stay zero.
    for (const auto &w : words)
        std::memcpy(message + w[0], &w[1], sizeof w[1]);
    return tavrin_host::event_post(message, sizeof message);
}

} // namespace tavrin_sim

namespace tavrin_host {

band_apply wireless_apply(int band)
{
    // Starts at zero because read_stored() leaves it untouched when there is no usable file; the
    // counters then read as 0.
    tavrin_sim::wireless_apply_state s{};
    tavrin_sim::read_stored(std::string(tavrin_sim::wireless_model::DEFAULT_DIR) + "/" + tavrin_sim::APPLY_BLOCK.name,
                            &s, sizeof s);
    const auto &b = s.band[band == 1 ? 1 : 0];
    return band_apply{b.applies, b.defers, b.period};
}

} // namespace tavrin_host
