/*
 * Serves the wireless service's commands from named blocks of state, each mirrored in one file of
 * the model's directory. request() looks a command up in a process-wide table, gives an injected
 * failure the first say, then runs the handler, which works on the bytes from block() and calls
 * save() to keep a change. Command files fill the table during static initialisation, so it has to
 * be complete before the first request. The band answers are held in memory only and go back to 1
 * with clear_state().
 */
#include "sim/wireless_model.h"

#include <dirent.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "stored_file.h"
#include "tavrin_host.h"
#include "sim/wireless_apply.h"

namespace tavrin_sim {
namespace {

std::map<uint32_t, wireless_command_fn> &command_table()
{
    // A function-local static is built on first use. Registrations run from the initialisers of
    // several source files, whose relative order is not fixed, so a plain global might not exist
    // yet.
    static std::map<uint32_t, wireless_command_fn> table;
    return table;
}

constexpr int BAD_REQUEST = -22;

// Argument 1 of a request as a band number, or -1.
int band_of(const ipc_arg *args)
{
    if (args[0].kind != IPC_KIND_INT || args[0].value >= wireless_model::BANDS)
        return -1;
    return static_cast<int>(args[0].value);
}

// The band's block argument (arg 2, exactly one wl_radio_cfg), or null.
uint8_t *radio_buffer(const ipc_arg *args)
{
    if (args[1].kind != IPC_KIND_BUFFER || args[1].length != sizeof(wl_radio_cfg) || !args[1].value)
        return nullptr;
    return reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(args[1].value));
}

// A block_kind's `init` has no band argument, so the band is fixed as a template parameter, giving
// one function per band.
template <int Band> void init_radio(uint8_t *data, size_t)
{
    wireless_model::initial_radio(Band, reinterpret_cast<wl_radio_cfg *>(data));
}

const block_kind RADIO_BLOCKS[wireless_model::BANDS] = {
    {"radio0", sizeof(wl_radio_cfg), init_radio<0>},
    {"radio1", sizeof(wl_radio_cfg), init_radio<1>},
};

int band_query(wireless_model &model, ipc_arg *args)
{
    const int band = band_of(args);
    // A malformed band gets 0, the answer for a band that is not available, and not BAD_REQUEST.
    return band < 0 ? 0 : model.band_answer(band);
}

int radio_read(wireless_model &model, ipc_arg *args)
{
    const int band = band_of(args);
    uint8_t *out = radio_buffer(args);
    if (band < 0 || !out)
        return BAD_REQUEST;
    const std::vector<uint8_t> &stored = model.block(RADIO_BLOCKS[band]);
    std::memcpy(out, stored.data(), stored.size());
    return 0;
}

int radio_write(wireless_model &model, ipc_arg *args)
{
    const int band = band_of(args);
    const uint8_t *in = radio_buffer(args);
    if (band < 0 || !in)
        return BAD_REQUEST;
    std::vector<uint8_t> &stored = model.block(RADIO_BLOCKS[band]);
    // The sizes agree: radio_buffer() took only a buffer of sizeof(wl_radio_cfg), which is also
    // the size of the block.
    std::memcpy(stored.data(), in, stored.size());
    auto *cfg = reinterpret_cast<wl_radio_cfg *>(stored.data());
    // Replaces whatever the client sent in this field. It has to follow the copy and precede the
    // save, so that the file and later reads show the channel in use.
    cfg->aux_value = wireless_model::channel_in_use(band, cfg->channel);
    model.save(RADIO_BLOCKS[band]);
    // Comes after the save, as it posts the change message and a receiver may read the radio block
    // at once.
    wireless_applied(model, band);
    return 0;
}

const bool registered = add_wireless_command(wireless_model::BAND_QUERY, band_query) &&
                        add_wireless_command(wireless_model::RADIO_READ, radio_read) &&
                        add_wireless_command(wireless_model::RADIO_WRITE, radio_write);

} // namespace

bool add_wireless_command(uint32_t command, wireless_command_fn run)
{
    // emplace() keeps an existing entry, so a second registration of a command returns false and
    // the first handler stays.
    return command_table().emplace(command, run).second;
}

wireless_model::wireless_model(std::string dir)
    : service_model(tavrin_host::service_path(1), BAD_REQUEST), dir_(std::move(dir))
{
}

void wireless_model::initial_radio(int band, wl_radio_cfg *block)
{
    auto *bytes = reinterpret_cast<uint8_t *>(block);
    // Fills every byte with a pattern that wraps at 256, then sets the known fields over it. For
    // band 1, byte 2 is 14 + 3 + 1 = 18; for band 0, byte 40 is 281 - 256 = 25.
    for (size_t i = 0; i < sizeof *block; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3 * band + 1);
    block->radio_on = 1;
    block->channel = band == 0 ? 6 : 36;
    block->bandwidth_code = band == 0 ? WL_BANDWIDTH_20_40 : WL_BANDWIDTH_80;
    block->aux_value = channel_in_use(band, block->channel);
}

uint8_t wireless_model::channel_in_use(int band, uint8_t setting)
{
    // A setting of 11 gives 11; a setting of 0 gives 6 on band 0 and 36 on band 1.
    if (setting != 0)
        return setting;
    return band == 0 ? 6 : 36;
}

std::vector<uint8_t> &wireless_model::block(const block_kind &kind)
{
    // The reference returned stays good while other blocks are loaded, since a std::map does not
    // move its elements; handlers rely on this when they use two blocks at once. clear_state()
    // ends it.
    auto it = blocks_.find(kind.name);
    if (it != blocks_.end())
        return it->second;
    std::vector<uint8_t> data(kind.size);
    kind.init(data.data(), data.size());
    read_stored(dir_ + "/" + kind.name, data.data(), data.size()); // missing or malformed: the initial content
    return blocks_.emplace(kind.name, std::move(data)).first->second;
}

void wireless_model::save(const block_kind &kind)
{
    const std::vector<uint8_t> &data = block(kind);
    write_stored(dir_ + "/" + kind.name, data.data(), data.size());
}

const wl_radio_cfg &wireless_model::radio(int band)
{
    return *reinterpret_cast<const wl_radio_cfg *>(block(RADIO_BLOCKS[band == 1 ? 1 : 0]).data());
}

void wireless_model::set_band_answer(int band, int answer)
{
    if (band >= 0 && band < BANDS)
        band_answer_[band] = answer;
}

int wireless_model::band_answer(int band) const
{
    return band >= 0 && band < BANDS ? band_answer_[band] : 0;
}

void wireless_model::clear_state()
{
    // The cached blocks must go along with the files, or block() would keep returning the old
    // content and the next save() would write it back.
    blocks_.clear();
    for (int &answer : band_answer_)
        answer = 1;
    if (DIR *d = opendir(dir_.c_str())) {
        // Skips names that start with a dot, which covers "." and "..". If the directory does not
        // exist, there is nothing to remove.
        while (const dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                unlink((dir_ + "/" + e->d_name).c_str());
        closedir(d);
    }
}

int wireless_model::own_control(int32_t band, int32_t answer, int32_t)
{
    if (band < 0 || band >= BANDS)
        return BAD_REQUEST;
    set_band_answer(band, answer);
    return 0;
}

int wireless_model::request(uint32_t command, ipc_arg *args)
{
    auto it = command_table().find(command);
    // An unknown command is refused before the failures are consulted, so it does not use up a
    // counted failure set for any command.
    if (it == command_table().end())
        return BAD_REQUEST;
    int result = 0;
    // Runs before the handler, so a request that is made to fail changes no state. For a malformed
    // band, band_of() passes -1.
    if (take_failure(command, band_of(args), &result))
        return result;
    return it->second(*this, args);
}

} // namespace tavrin_sim
