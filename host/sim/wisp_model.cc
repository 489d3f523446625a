/*
 * Answers WISP requests from one in-memory state record and mirrors that record to two files. A
 * set request is checked in full before it replaces the record and switches WISP on. The enable
 * control changes only the on/off flag. Both paths end in store(), which writes the raw record and
 * then the text derived from it, so code that changes the record must call store() to keep the
 * files in step. Clearing is the exception: it removes both files.
 */
#include "sim/wisp_model.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "stored_file.h"

namespace tavrin_sim {
namespace {

constexpr uint32_t STATE_VERSION = 1;
constexpr int UNKNOWN_COMMAND = -1;

// The codes that have a name; the service refuses any other.
bool security_known(uint8_t code) { return code <= 8 && code != 2 && code != 5; }
bool cipher_known(uint8_t code) { return code <= 4; }

const void *buffer_of(const ipc_arg &arg, uint32_t size)
{
    // The length must match exactly, so a caller built with another record layout is turned away
    // before any field is read.
    if (arg.kind != IPC_KIND_BUFFER || arg.length != size || !arg.value)
        return nullptr;
    return reinterpret_cast<const void *>(static_cast<uintptr_t>(arg.value));
}

std::string hex(const char *text, size_t size)
{
    std::string out;
    char byte[3];
    // Stops at the first zero byte or at the full size, so an array filled without a terminator is
    // read no further.
    for (size_t i = 0; i < size && text[i]; ++i) {
        std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(text[i]));
        out += byte;
    }
    return out;
}

} // namespace

wisp_model::wisp_model(std::string state_path, std::string config_path)
    : service_model(WISP_PATH, BAD_ARGUMENT), state_path_(std::move(state_path)), config_path_(std::move(config_path))
{
    state loaded{};
    if (read_stored(state_path_, &loaded, sizeof loaded) && loaded.version == STATE_VERSION) {
        state_ = loaded;
        // Rewrites the configuration file from the loaded record, even if it was missing or stale.
        store();
    } else {
        state_ = state{};
        state_.version = STATE_VERSION;
    }
}

int wisp_model::own_control(int32_t on, int32_t, int32_t)
{
    if (on != 0 && on != 1)
        return BAD_ARGUMENT;
    enable(on == 1);
    return 0;
}

int wisp_model::request(uint32_t command, ipc_arg *args)
{
    int result = 0;
    // Comes before any argument is looked at, so an injected failure leaves the record and files
    // as they were.
    if (take_failure(command, -1, &result))
        return result;
    if (command == WISP_CMD_SET)
        return set(args);
    return UNKNOWN_COMMAND;
}

int wisp_model::set(const ipc_arg *args)
{
    const auto *ssid = static_cast<const wisp_ssid_rec *>(buffer_of(args[0], sizeof(wisp_ssid_rec)));
    const auto *radio = static_cast<const wisp_radio_rec *>(buffer_of(args[1], sizeof(wisp_radio_rec)));
    if (!ssid || !radio || radio->size != static_cast<int32_t>(sizeof(wisp_radio_rec)) ||
        args[2].kind != IPC_KIND_INT)
        return BAD_ARGUMENT;
    if (!security_known(radio->security) || !cipher_known(radio->cipher))
        return REFUSED;
    state_.ssid = *ssid;
    state_.radio = *radio;
    state_.configured = 1;
    state_.enabled = 1;
    store();
    return 0;
}

void wisp_model::enable(bool on)
{
    state_.enabled = on ? 1 : 0;
    store();
}

void wisp_model::clear_state()
{
    // No store() here, as it would create both files again.
    state_ = state{};
    state_.version = STATE_VERSION;
    std::remove(state_path_.c_str());
    std::remove(config_path_.c_str());
}

std::string wisp_model::config_text() const
{
    std::string text = "enable=" + std::to_string(state_.enabled) + ";;\n";
    // Before the first set there is only the enable line.
    if (!state_.configured)
        return text;
    const wisp_radio_rec &r = state_.radio;
    char bssid[18];
    std::snprintf(bssid, sizeof bssid, "%02x:%02x:%02x:%02x:%02x:%02x", r.bssid[0], r.bssid[1], r.bssid[2],
                  r.bssid[3], r.bssid[4], r.bssid[5]);
    text += "ssid_hex=" + hex(state_.ssid.ssid, sizeof state_.ssid.ssid) + ";;bssid=" + bssid +
            ";;channel=" + std::to_string(r.channel) + ";;bandwidth=" + std::to_string(r.bandwidth) +
            ";;security=" + std::to_string(r.security) + ";;cipher=" + std::to_string(r.cipher) + ";;\n";
    return text;
}

void wisp_model::store()
{
    write_stored(state_path_, &state_, sizeof state_);
    const std::string text = config_text();
    write_stored(config_path_, text.data(), text.size());
}

} // namespace tavrin_sim
