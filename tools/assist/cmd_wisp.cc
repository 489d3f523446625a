// WISP uplink: set-wisp, get-wisp-bssid.
//
// The key is a secret: it is read from standard input (--key-stdin) or a
// file (--key-file F), one trailing line end dropped, and never printed.
// Without either the key is empty.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "assist.h"
#include "command.h"
#include "lan_text.h"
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

int set_wisp(tool::call_context &ctx, const tool::arg_list &args)
{
    ass_wisp_conf conf;
    std::memset(&conf, 0, sizeof conf);
    bool have_ssid = false, have_bssid = false;
    std::string key_source, key_file;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &opt = args[i];
        if (opt == "--key-stdin") {
            if (!key_source.empty())
                return tool::usage_error(SET, "give the key once: --key-stdin or --key-file F");
            key_source = opt;
            continue;
        }
        // A word that is no option is not echoed: it may be a key given in
        // the wrong place.
        if (opt.rfind("--", 0) != 0)
            return tool::usage_error(SET, "unexpected word (not shown); the key goes to --key-stdin or --key-file");
        if (i + 1 >= args.size())
            return tool::usage_error(SET, ("option without a value: " + opt).c_str());
        const std::string &value = args[++i];
        long long channel = 0;
        if (opt == "--ssid") {
            if (!tool::put_field(conf.ssid, sizeof conf.ssid, value))
                return tool::usage_error(SET, "the SSID is longer than 32 characters");
            have_ssid = true;
        } else if (opt == "--bssid") {
            if (!parse_bssid(value, conf.bssid))
                return tool::usage_error(SET, ("not a BSSID of the form AA:BB:CC:DD:EE:FF: " + value).c_str());
            have_bssid = true;
        } else if (opt == "--security") {
            if (!tool::put_field(conf.security, sizeof conf.security, value))
                return tool::usage_error(SET, "the security text is longer than 63 characters");
        } else if (opt == "--cipher") {
            if (!tool::put_field(conf.cipher, sizeof conf.cipher, value))
                return tool::usage_error(SET, "the cipher text is longer than 63 characters");
        } else if (opt == "--channel") {
            // Only the low 16 bits travel to the service.
            std::string problem;
            if (!tool::parse_in_range(opt, value, {0, 0xffff}, &channel, &problem))
                return tool::usage_error(SET, problem);
            conf.channel = static_cast<int32_t>(channel);
        } else if (opt == "--bandwidth") {
            if (!tool::put_field(conf.bandwidth, sizeof conf.bandwidth, value))
                return tool::usage_error(SET, "the bandwidth text is longer than 15 characters");
        } else if (opt == "--key-file") {
            if (!key_source.empty())
                return tool::usage_error(SET, "give the key once: --key-stdin or --key-file F");
            key_source = opt;
            key_file = value;
        } else {
            return tool::usage_error(SET, ("unknown option: " + opt).c_str());
        }
    }
    if (!have_ssid || !have_bssid)
        return tool::usage_error(SET, "--ssid and --bssid are required");
    size_t key_length = 0;
    if (const int status = take_key(key_source, key_file, &conf, &key_length))
        return status;
    auto set = ctx.fn<set_fn>("set_ass_wisp_conf");
    if (!set)
        return tool::EXIT_NO_LIBRARY;
    const int result = set(&conf);
    explicit_bzero(conf.key, sizeof conf.key);
    if (result >= 0) {
        ctx.out->confirm("WISP uplink: ssid " + tool::plain_text(tool::field_text(conf.ssid, sizeof conf.ssid)) + ", bssid " + lan_text::mac(conf.bssid) +
                         ", security " + tool::field_text(conf.security, sizeof conf.security) + ", cipher " +
                         tool::field_text(conf.cipher, sizeof conf.cipher) + ", channel " +
                         std::to_string(conf.channel) + ", bandwidth " +
                         tool::field_text(conf.bandwidth, sizeof conf.bandwidth) + ", key " +
                         (key_length ? std::to_string(key_length) + " characters" : "none"));
    }
    ctx.out->result(result);
    return tool::status_of(result);
}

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
               "  set-wisp --ssid T --bssid AA:BB:CC:DD:EE:FF [--security T] [--cipher T] [--channel N]\n"
               "           [--bandwidth T] [--key-stdin | --key-file F]\n"
               "                                    hand the upstream network to the WISP service; the key\n"
               "                                    comes from standard input or a file, never the command line\n",
               set_wisp,
               "Hands the upstream network to the WISP service. Security, cipher and bandwidth\n"
               "texts outside the tables travel as codes the service judges.\n",
               tool::results_of(assist_call::set_ass_wisp_conf)}) &&
    tool::add({"get-wisp-bssid", "  get-wisp-bssid                    the upstream network's BSSID, while WISP is on\n",
               get_wisp_bssid,
               "Reads the upstream network's BSSID from the WISP service's configuration file\n"
               "(" WISP_CONFIG_PATH "), only while WISP is enabled there.\n",
               tool::results_of(assist_call::get_ass_wisp_bssid)});

} // namespace
