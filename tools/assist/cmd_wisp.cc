// WISP uplink: set-wisp, get-wisp-bssid.
//
// The key is a secret: it is read from standard input (--key-stdin) or a
// file (--key-file F), one trailing line end dropped, and never printed.
// Without either the key is empty, as an open network has it.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "assist.h"
#include "command.h"
#include "lan_text.h"
#include "option_table.h"
#include "wifi_names.h"
#include "sandbox_path.h"
#include "services/wisp.h"

namespace {

using tool::assist_call;
using set_fn = int (*)(const ass_wisp_conf *);
using get_bssid_fn = int (*)(uint8_t *);

constexpr const char *SET = "set-wisp";

bool parse_bssid(const std::string &text, uint8_t *out)
{
    unsigned b[6];
    char end = 0;
    if (text.size() != 17 || std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &b[0], &b[1], &b[2], &b[3],
                                         &b[4], &b[5], &end) != 6)
        return false;
    for (size_t i = 2; i < 17; i += 3)
        if (text[i] != ':')
            return false;
    for (int i = 0; i < 6; ++i)
        out[i] = static_cast<uint8_t>(b[i]);
    return true;
}

// Reads the whole key from `in`; false with errno set when reading failed.
bool read_key(FILE *in, std::string *key)
{
    char chunk[256];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        key->append(chunk, n);
        if (key->size() > 4096)
            break; // far past any key; the length check below refuses it
    }
    if (std::ferror(in))
        return false;
    if (!key->empty() && key->back() == '\n')
        key->pop_back();
    if (!key->empty() && key->back() == '\r')
        key->pop_back();
    return true;
}

// The key option's key into conf->key; a usage error's status otherwise
// (0 on success).
int take_key(const std::string &source, const std::string &file, ass_wisp_conf *conf, size_t *key_length)
{
    if (source.empty())
        return 0;
    std::string key;
    if (source == "--key-stdin") {
        if (!read_key(stdin, &key)) {
            const std::string message = std::string("cannot read the key from standard input: ") + std::strerror(errno);
            return tool::usage_error(SET, message.c_str());
        }
    } else {
        FILE *in = std::fopen(file.c_str(), "rb");
        if (!in)
            return tool::usage_error(SET, "cannot open the key file " + tool::file_problem(file, errno));
        const bool ok = read_key(in, &key);
        const int error = errno;
        std::fclose(in);
        if (!ok)
            return tool::usage_error(SET, ("cannot read the key file " + file + ": " + std::strerror(error)).c_str());
    }
    const bool fits = tool::put_field(conf->key, sizeof conf->key, key);
    *key_length = key.size();
    key.assign(key.size(), '\0');
    return fits ? 0 : tool::usage_error(SET, "the key is longer than 64 characters");
}

// The set-wisp options. The WISP service keeps nothing of an earlier call,
// so every field but the key is required: one left out would travel as 0,
// an empty text or the code 255.
const tool::option_row SET_OPTIONS[] = {
    {"--ssid", tool::option_kind::text, "T", TOOL_FIELD(ass_wisp_conf, ssid)},
    {"--bssid", tool::option_kind::custom, "AA:BB:CC:DD:EE:FF"},
    {"--security", tool::option_kind::choice, "NAME", TOOL_FIELD(ass_wisp_conf, security), {}, tool::SECURITY_NAMES},
    {"--cipher", tool::option_kind::choice, "NAME", TOOL_FIELD(ass_wisp_conf, cipher), {}, tool::CIPHER_NAMES},
    {"--channel", tool::option_kind::number, "N", TOOL_FIELD(ass_wisp_conf, channel), {0, 165}},
    {"--bandwidth", tool::option_kind::choice, nullptr, TOOL_FIELD(ass_wisp_conf, bandwidth), {}, tool::WISP_BANDWIDTHS},
    {"--key-stdin", tool::option_kind::flag},
    {"--key-file", tool::option_kind::custom, "F"},
    {nullptr}};
const char *const REQUIRED[] = {"--ssid", "--bssid", "--security", "--cipher", "--channel", "--bandwidth"};

int set_wisp(tool::call_context &ctx, const tool::arg_list &args)
{
    ass_wisp_conf conf;
    std::memset(&conf, 0, sizeof conf);
    tool::option_set options(SET_OPTIONS);
    std::string problem;
    if (!options.parse(args, 0, &problem))
        return tool::usage_error(SET, problem);
    std::string missing;
    for (const char *name : REQUIRED)
        if (!options.has(name))
            missing += (missing.empty() ? "" : ", ") + std::string(name);
    if (!missing.empty())
        return tool::usage_error(SET, "the WISP service keeps nothing of an earlier call: " + missing +
                                          (missing.find(',') == std::string::npos ? " is" : " are") + " needed");
    if (!parse_bssid(options.get("--bssid")->text, conf.bssid))
        return tool::usage_error(SET, "--bssid: '" + options.get("--bssid")->text +
                                          "' is not a BSSID of the form AA:BB:CC:DD:EE:FF");
    const long long channel = options.get("--channel")->number;
    if (!tool::channel_of_band(0, channel) && !tool::channel_of_band(1, channel))
        return tool::usage_error(SET, "--channel: " + std::to_string(channel) + " is no Wi-Fi channel (2.4G " +
                                          tool::band_channels(0) + "; 5G " + tool::band_channels(1) + ")");
    options.apply(&conf);
    const std::string security = options.get("--security")->text;
    const bool keyed = options.has("--key-stdin") || options.has("--key-file");
    if (options.has("--key-stdin") && options.has("--key-file"))
        return tool::usage_error(SET, "give the key once: --key-stdin or --key-file F");
    if (tool::is_key_mode(security) && !keyed)
        return tool::usage_error(SET, "security " + security + ": a key mode needs a key: --key-stdin or --key-file");
    size_t key_length = 0;
    if (keyed) {
        const tool::option_given *file = options.get("--key-file");
        if (const int status = take_key(file ? "--key-file" : "--key-stdin", file ? file->text : "", &conf, &key_length))
            return status;
    }
    auto set = ctx.fn<set_fn>("set_ass_wisp_conf");
    if (!set) {
        explicit_bzero(conf.key, sizeof conf.key);
        return tool::EXIT_NO_LIBRARY;
    }
    const int result = set(&conf);
    explicit_bzero(conf.key, sizeof conf.key);
    if (result >= 0) {
        // What the service received: "20/40" travels as 40.
        const std::string bandwidth = options.get("--bandwidth")->text;
        const int sent = tool::find_name(tool::WISP_BANDWIDTHS, bandwidth)->code;
        ctx.out->confirm("WISP uplink: ssid " + tool::plain_text(tool::field_text(conf.ssid, sizeof conf.ssid)) +
                         ", bssid " + lan_text::mac(conf.bssid) + ", security " + security + ", cipher " +
                         options.get("--cipher")->text + ", channel " + std::to_string(channel) +
                         (channel == 0 ? " (automatic)" : "") + ", bandwidth " + bandwidth +
                         (bandwidth != std::to_string(sent) ? " (sent as " + std::to_string(sent) + ")" : "") +
                         ", key " + (key_length ? std::to_string(key_length) + " characters" : "none"));
    }
    ctx.out->result(result);
    return tool::status_of(result);
}

const std::string SET_USAGE = "  set-wisp " + tool::option_usage(SET_OPTIONS, 11, 11, 96) +
                              "\n"
                              "                                    hand the upstream network to the WISP service; the key\n"
                              "                                    comes from standard input or a file, never the command line\n";

int get_wisp_bssid(tool::call_context &ctx, const tool::arg_list &args)
{
    if (!args.empty())
        return tool::usage_error("get-wisp-bssid", "no arguments expected");
    auto get = ctx.fn<get_bssid_fn>("get_ass_wisp_bssid");
    if (!get)
        return tool::EXIT_NO_LIBRARY;
    uint8_t bssid[6] = {};
    const int result = get(bssid);
    if (result == 0) {
        const std::string text = lan_text::mac(bssid);
        ctx.out->begin_record();
        ctx.out->text("bssid", text.c_str(), text.size());
        ctx.out->end_record();
    }
    ctx.out->result(result);
    return tool::status_of(result);
}

const bool registered =
    tool::add({"set-wisp",
               SET_USAGE.c_str(),
               set_wisp,
               "Hands the upstream network to the WISP service, which keeps nothing of an\n"
               "earlier call: every field but the key is needed. A key mode (wpapsk, wpa2psk,\n"
               "wpapskwpa2psk) needs a key; channel 0 is the automatic choice.\n",
               tool::results_of(assist_call::set_ass_wisp_conf)}) &&
    tool::add({"get-wisp-bssid", "  get-wisp-bssid                    the upstream network's BSSID, while WISP is on\n",
               get_wisp_bssid,
               "Reads the upstream network's BSSID from the WISP service's configuration file\n"
               "(" WISP_CONFIG_PATH "), only while WISP is enabled there.\n",
               tool::results_of(assist_call::get_ass_wisp_bssid)});

} // namespace
