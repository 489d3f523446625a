// Wi-Fi settings: get-ssid, get-ssids, get-ssids-all, set-ssid. A key is
// never printed, only its length; set-ssid takes one from standard input or
// a file, never from the command line, where the process list shows it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include "assist.h"
#include "command.h"
#include "lan_text.h"
#include "option_table.h"
#include "sandbox_path.h"
#include "wifi_names.h"

namespace {

using tool::assist_call;
using get_by_id_fn = int (*)(ass_wifi_conf *, int, const char *);
using get_by_mode_fn = int (*)(ass_wifi_conf *, int, const char *);
using get_all_fn = int (*)(ass_wifi_conf *, int);
using set_fn = int (*)(const ass_wifi_conf *);

void print(tool::output_sink &out, const ass_wifi_conf &c)
{
    out.begin_record();
    out.text("band", c.band, sizeof c.band);
    out.number("ssid_index", c.ssid_index);
    out.text("ssid", c.ssid, sizeof c.ssid);
    out.text("security", c.security, sizeof c.security);
    out.text("cipher", c.cipher, sizeof c.cipher);
    out.number("key_length", static_cast<long long>(strnlen(c.key, sizeof c.key)));
    out.text("enable", c.enable_text, sizeof c.enable_text);
    out.text("flag_plain", c.flag_plain_text, sizeof c.flag_plain_text);
    out.text("flag_inverse", c.flag_inverse_text, sizeof c.flag_inverse_text);
    const std::string hw = lan_text::mac(c.hw_addr);
    out.text("hw_addr", hw.c_str(), hw.size());
    out.text("fixed_text", c.fixed_text, sizeof c.fixed_text);
    out.number("fixed_value", c.fixed_value);
    out.text("mac_filter_mode", c.mac_filter_mode, sizeof c.mac_filter_mode);
    const bool listed = tool::field_text(c.mac_filter_mode, sizeof c.mac_filter_mode) != "disable";
    out.number("mac_num", listed ? c.mac_num : 0);
    for (int i = 0; listed && i < c.mac_num && i < ASS_MAC_LIST_MAX; ++i) {
        const std::string mac_name = "mac_" + std::to_string(i), host_name = "host_name_" + std::to_string(i);
        const std::string mac = lan_text::mac(c.mac_list[i]);
        out.text(mac_name.c_str(), mac.c_str(), mac.size());
        out.text(host_name.c_str(), c.host_names[i], sizeof c.host_names[i]);
    }
    out.end_record();
}

// An SSID number or a count; values outside 0-4 (or 0 and less) go to the
// library, to show its own answer.
bool parse_index(const char *name, const std::string &text, long long *n, std::string *problem)
{
    return tool::parse_in_range(name, text, {-1000, 1000}, n, problem);
}

int get_ssid(tool::call_context &ctx, const tool::arg_list &args)
{
    long long n = 0;
    std::string problem;
    if (args.size() != 2)
        return tool::usage_error("get-ssid", "a band and an SSID number expected");
    if (!parse_index("N", args[1], &n, &problem))
        return tool::usage_error("get-ssid", problem);
    auto get = ctx.fn<get_by_id_fn>("get_ass_wifi_conf_by_id");
    if (!get)
        return tool::EXIT_NO_LIBRARY;
    ass_wifi_conf conf;
    std::memset(&conf, 0, sizeof conf);
    const int result = get(&conf, static_cast<int>(n), args[0].c_str());
    if (result == 0)
        print(*ctx.out, conf);
    ctx.out->result(result);
    return tool::status_of(result);
}

// Runs a list read with room for `count` records (at least one, so that a
// count of 0 or less shows the function's own answer) and prints them.
template <typename fake_call> int list_read(tool::call_context &ctx, long long count, fake_call call)
{
    std::vector<ass_wifi_conf> records(static_cast<size_t>(count > 0 ? count : 1));
    std::memset(records.data(), 0, records.size() * sizeof records[0]);
    const int result = call(records.data(), static_cast<int>(count));
    for (int i = 0; i < result && i < static_cast<int>(records.size()); ++i)
        print(*ctx.out, records[static_cast<size_t>(i)]);
    ctx.out->result(result);
    return tool::status_of(result);
}

int get_ssids(tool::call_context &ctx, const tool::arg_list &args)
{
    long long count = 5;
    std::string problem;
    if (args.empty() || args.size() > 2)
        return tool::usage_error("get-ssids", "a band and perhaps a count expected");
    if (args.size() == 2 && !parse_index("COUNT", args[1], &count, &problem))
        return tool::usage_error("get-ssids", problem);
    auto get = ctx.fn<get_by_mode_fn>("get_all_ass_wifi_conf_by_mode");
    if (!get)
        return tool::EXIT_NO_LIBRARY;
    return list_read(ctx, count, [&](ass_wifi_conf *out, int n) { return get(out, n, args[0].c_str()); });
}

int get_ssids_all(tool::call_context &ctx, const tool::arg_list &args)
{
    long long count = 10;
    std::string problem;
    if (args.size() > 1)
        return tool::usage_error("get-ssids-all", "at most a count expected");
    if (args.size() == 1 && !parse_index("COUNT", args[0], &count, &problem))
        return tool::usage_error("get-ssids-all", problem);
    auto get = ctx.fn<get_all_fn>("get_all_ass_wifi_conf");
    if (!get)
        return tool::EXIT_NO_LIBRARY;
    return list_read(ctx, count, [&](ass_wifi_conf *out, int n) { return get(out, n); });
}

// The first line of `in`, without its line end; false when unreadable.
bool read_key(std::istream &in, std::string *key)
{
    if (!std::getline(in, *key) && !in.eof())
        return false;
    if (!key->empty() && key->back() == '\r')
        key->pop_back();
    return true;
}

// The set-ssid options; the key and the MAC list are read by the command.
const tool::option_row SET_OPTIONS[] = {
    {"--ssid", tool::option_kind::text, "T", TOOL_FIELD(ass_wifi_conf, ssid)},
    {"--security", tool::option_kind::choice, "NAME", TOOL_FIELD(ass_wifi_conf, security), {}, tool::SECURITY_NAMES},
    {"--cipher", tool::option_kind::choice, "NAME", TOOL_FIELD(ass_wifi_conf, cipher), {}, tool::CIPHER_NAMES},
    {"--key-stdin", tool::option_kind::flag},
    {"--key-file", tool::option_kind::custom, "F"},
    {"--enable", tool::option_kind::choice, nullptr, TOOL_FIELD(ass_wifi_conf, enable_text), {}, tool::YES_NO},
    {"--flag-plain", tool::option_kind::choice, nullptr, TOOL_FIELD(ass_wifi_conf, flag_plain_text), {}, tool::YES_NO},
    {"--flag-inverse", tool::option_kind::choice, nullptr, TOOL_FIELD(ass_wifi_conf, flag_inverse_text), {}, tool::YES_NO},
    {"--mac-mode", tool::option_kind::choice, nullptr, TOOL_FIELD(ass_wifi_conf, mac_filter_mode), {}, tool::MAC_MODES},
    {"--mac", tool::option_kind::custom, "ADDR,..."},
    {nullptr}};

// The key of --key-stdin or --key-file into conf.key; an error message or
// empty. Its length goes to *length.
std::string take_key(const tool::option_set &options, ass_wifi_conf &conf, size_t *length)
{
    std::string key;
    // The key read is wiped on every way out.
    struct wiped {
        std::string &text;
        ~wiped() { std::fill(text.begin(), text.end(), '\0'); }
    } key_wipe{key};
    if (options.has("--key-stdin") && options.has("--key-file"))
        return "give the key once: --key-stdin or --key-file F";
    if (options.has("--key-stdin")) {
        if (!read_key(std::cin, &key))
            return "cannot read the key from standard input";
    } else {
        const std::string &file = options.get("--key-file")->text;
        std::ifstream in(file);
        if (!in)
            return "cannot open the key file " + tool::file_problem(file, errno);
        if (!read_key(in, &key))
            return "cannot read the key file " + file;
    }
    if (key.size() > 64)
        return "key longer than 64 characters";
    std::memset(conf.key, 0, sizeof conf.key);
    std::memcpy(conf.key, key.data(), key.size());
    *length = key.size();
    return "";
}

// The --mac list into conf; an error message or empty.
std::string take_macs(const std::string &value, ass_wifi_conf &conf)
{
    int n = 0;
    for (size_t at = 0; at < value.size(); ++n) {
        const size_t comma = std::min(value.find(',', at), value.size());
        if (n >= ASS_MAC_LIST_MAX)
            return "--mac: more than 32 addresses";
        if (!lan_text::parse_mac(value.substr(at, comma - at), conf.mac_list[n]))
            return "--mac: '" + value.substr(at, comma - at) + "' is not an address aa:bb:cc:dd:ee:ff";
        at = comma + 1;
    }
    conf.mac_num = n;
    return "";
}

// The set-ssid options into `conf`, as read; an error message or empty. The
// library makes an SSID written with an empty key open whatever its names
// say, so a key mode without a key keeps the SSID's key, and an SSID
// without one becomes open only when asked for by --security open.
std::string apply_options(const tool::arg_list &args, ass_wifi_conf &conf, size_t *key_length)
{
    tool::option_set options(SET_OPTIONS);
    std::string problem;
    if (!options.parse(args, 2, &problem))
        return problem;
    options.apply(&conf);
    if (options.has("--key-stdin") || options.has("--key-file")) {
        if (const std::string error = take_key(options, conf, key_length); !error.empty())
            return error;
    }
    if (const tool::option_given *macs = options.get("--mac")) {
        if (const std::string error = take_macs(macs->text, conf); !error.empty())
            return error;
    }
    for (const char *ext : {"--enable", "--flag-plain", "--flag-inverse", "--mac-mode", "--mac"})
        if (options.has(ext))
            conf.ext_valid = 1;
    const std::string security = tool::field_text(conf.security, sizeof conf.security);
    const bool keyed = conf.key[0] != '\0';
    if (security == "open") {
        if (keyed && !options.has("--key-stdin") && !options.has("--key-file"))
            std::memset(conf.key, 0, sizeof conf.key); // an open network has no key
    } else if (!keyed) {
        if (tool::is_key_mode(security))
            return "security " + security + ": a key mode needs a key: --key-stdin or --key-file";
        return "security '" + security + "' without a key would be stored as an open network; a key is stored "
                                         "only with wpapsk, wpa2psk or wpapskwpa2psk, and an open network takes --security open";
    }
    return "";
}

// What the SSID holds now, as a confirmation says it.
std::string stored_text(const ass_wifi_conf &c)
{
    const std::string security = tool::field_text(c.security, sizeof c.security);
    const size_t key = strnlen(c.key, sizeof c.key);
    std::string text = "ssid \"" + tool::plain_text(tool::field_text(c.ssid, sizeof c.ssid)) + "\", ";
    if (security == "open" && key == 0)
        text += "open network (no key)";
    else
        text += "security " + security + ", cipher " + tool::field_text(c.cipher, sizeof c.cipher) + ", key " +
                std::to_string(key) + " characters";
    text += ", enable " + tool::field_text(c.enable_text, sizeof c.enable_text);
    const std::string mode = tool::field_text(c.mac_filter_mode, sizeof c.mac_filter_mode);
    text += ", mac filter " + mode;
    for (int i = 0; mode != "disable" && i < c.mac_num && i < ASS_MAC_LIST_MAX; ++i)
        text += (i ? "," : " ") + lan_text::mac(c.mac_list[i]);
    if (mode != "disable" && c.mac_num <= 0)
        text += " (no addresses)";
    return text;
}

// Reads the SSID's record as the app does, changes the fields given, writes
// it back and says what the SSID holds then.
int set_ssid(tool::call_context &ctx, const tool::arg_list &args)
{
    long long n = 0;
    std::string problem;
    if (args.size() < 2)
        return tool::usage_error("set-ssid", "a band and an SSID number expected");
    if (!parse_index("N", args[1], &n, &problem))
        return tool::usage_error("set-ssid", problem);
    ass_wifi_conf conf;
    std::memset(&conf, 0, sizeof conf);
    auto get = ctx.fn<get_by_id_fn>("get_ass_wifi_conf_by_id");
    auto set = ctx.fn<set_fn>("set_ass_wifi_conf");
    if (!get || !set)
        return tool::EXIT_NO_LIBRARY;
    // A failed read leaves the record as the options make it; the write
    // then reports its own code.
    get(&conf, static_cast<int>(n), args[0].c_str());
    conf.ssid_index = static_cast<int32_t>(n);
    if (!tool::put_field(conf.band, sizeof conf.band, args[0]))
        return tool::usage_error("set-ssid", "band text too long");
    size_t key_length = 0;
    if (const std::string error = apply_options(args, conf, &key_length); !error.empty()) {
        explicit_bzero(conf.key, sizeof conf.key);
        return tool::usage_error("set-ssid", error);
    }
    const int result = set(&conf);
    explicit_bzero(conf.key, sizeof conf.key);
    if (result >= 0) {
        ass_wifi_conf stored;
        std::memset(&stored, 0, sizeof stored);
        const int read = get(&stored, static_cast<int>(n), args[0].c_str());
        ctx.out->confirm(args[0] + " SSID " + args[1] + ": " +
                         (read == 0 ? stored_text(stored) : "written; reading it back failed (" + tool::result_line(read, tool::results_of(assist_call::get_ass_wifi_conf_by_id)) + ")"));
        explicit_bzero(stored.key, sizeof stored.key);
    }
    ctx.out->result(result);
    return tool::status_of(result);
}

const std::string SET_USAGE = "  set-ssid BAND N " + tool::option_usage(SET_OPTIONS, 18, 11, 96) + "\n";

const char *const ssid_record_help =
    "BAND is 2.4G or 5G. The key is never printed: key_length is its length.\n";

const bool registered =
    tool::add({"get-ssid", "  get-ssid BAND N                   one SSID (N 0-4); the key only as key_length\n",
               get_ssid, ssid_record_help, tool::results_of(assist_call::get_ass_wifi_conf_by_id)}) &&
    tool::add({"get-ssids", "  get-ssids BAND [COUNT]            the SSIDs of one band (default 5)\n", get_ssids,
               "Prints the readable SSIDs of the band, at most COUNT; the result is their number.\n"
               "The key is never printed: key_length is its length.\n",
               tool::results_of(assist_call::get_all_ass_wifi_conf_by_mode)}) &&
    tool::add({"get-ssids-all", "  get-ssids-all [COUNT]             the SSIDs of both bands (default 10)\n",
               get_ssids_all,
               "Prints the readable SSIDs of 2.4G, then 5G, at most COUNT; the result is their number.\n"
               "The key is never printed: key_length is its length.\n",
               tool::results_of(assist_call::get_all_ass_wifi_conf)}) &&
    tool::add({"set-ssid",
               SET_USAGE.c_str(),
               set_ssid,
               "Reads the SSID's record, changes the fields given, writes it back and prints what\n"
               "the SSID then holds. The key comes from the first line of standard input or of a\n"
               "file, never the command line; --enable, --flag-*, --mac-mode and --mac also write\n"
               "the switches and the MAC filter. Security names: open, share, wpa, wpa2, wpapsk,\n"
               "wpa2psk, wpapskwpa2psk; cipher names: none, wep, tkip, aes, aestkip. An SSID written without a key is an open network, so a key\n"
               "mode keeps the SSID's key or needs one, and an open network takes --security open.\n",
               tool::results_of(assist_call::set_ass_wifi_conf)});

} // namespace
