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
#include "sandbox_path.h"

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

bool is_psk(const std::string &security)
{
    return security == "wpapsk" || security == "wpa2psk" || security == "wpapskwpa2psk";
}

// The set-ssid options that change `conf`; an error message or empty. What
// they change goes to *changed, the key only as its length.
std::string apply_options(const tool::arg_list &args, ass_wifi_conf &conf, std::string *changed)
{
    bool have_key = false, have_security = false, ext = false;
    std::string key, security;
    // The key read is wiped on every way out.
    struct wiped {
        std::string &text;
        ~wiped() { std::fill(text.begin(), text.end(), '\0'); }
    } key_wipe{key};
    auto note = [changed](const std::string &what) { *changed += (changed->empty() ? "" : ", ") + what; };
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string &opt = args[i];
        if (opt == "--key-stdin") {
            if (!read_key(std::cin, &key))
                return "cannot read the key from standard input";
            have_key = true;
            continue;
        }
        if (i + 1 >= args.size())
            return "option without a value";
        const std::string &value = args[++i];
        auto text = [&](char *field, size_t size) {
            std::memset(field, 0, size);
            return tool::put_field(field, size, value);
        };
        const bool yes_no = value == "yes" || value == "no";
        if (opt == "--ssid") {
            if (!text(conf.ssid, sizeof conf.ssid))
                return "name longer than 32 characters";
        } else if (opt == "--security") {
            if (!text(conf.security, sizeof conf.security))
                return "security text too long";
            security = value;
            have_security = true;
        } else if (opt == "--cipher") {
            if (!text(conf.cipher, sizeof conf.cipher))
                return "cipher text too long";
        } else if (opt == "--key-file") {
            std::ifstream file(value);
            if (!file)
                return "cannot open the key file " + tool::file_problem(value, errno);
            if (!read_key(file, &key))
                return "cannot read the key file " + value;
            have_key = true;
            continue;
        } else if (opt == "--enable" && yes_no) {
            text(conf.enable_text, sizeof conf.enable_text);
            ext = true;
        } else if (opt == "--flag-plain" && yes_no) {
            text(conf.flag_plain_text, sizeof conf.flag_plain_text);
            ext = true;
        } else if (opt == "--flag-inverse" && yes_no) {
            text(conf.flag_inverse_text, sizeof conf.flag_inverse_text);
            ext = true;
        } else if (opt == "--mac-mode" && (value == "black" || value == "white" || value == "disable")) {
            text(conf.mac_filter_mode, sizeof conf.mac_filter_mode);
            ext = true;
        } else if (opt == "--mac") {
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
            ext = true;
        } else if (opt == "--enable" || opt == "--flag-plain" || opt == "--flag-inverse" || opt == "--mac-mode") {
            return opt + ": '" + value + "' is not " + (opt == "--mac-mode" ? "black, white or disable" : "yes or no");
        } else {
            // Its value is not echoed: it may be a key given in the wrong place.
            return "unknown option '" + opt + "' (its value is not shown; a key goes to --key-stdin or --key-file)";
        }
        note(opt.substr(2) + " " + value);
    }
    if (have_key) {
        const size_t length = key.size();
        if (length <= 64) {
            std::memset(conf.key, 0, sizeof conf.key);
            std::memcpy(conf.key, key.data(), length);
        }
        if (length > 64)
            return "key longer than 64 characters";
        note("key (" + std::to_string(length) + " characters)");
    } else if (have_security && !is_psk(security)) {
        std::memset(conf.key, 0, sizeof conf.key); // no key outside the PSK modes
        note("no key");
    }
    if (ext)
        conf.ext_valid = 1;
    return "";
}

// Reads the SSID's record as the app does, changes the fields given and
// writes it back.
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
    std::string changed;
    if (const std::string error = apply_options(args, conf, &changed); !error.empty()) {
        explicit_bzero(conf.key, sizeof conf.key);
        return tool::usage_error("set-ssid", error);
    }
    const int result = set(&conf);
    explicit_bzero(conf.key, sizeof conf.key);
    if (result >= 0)
        ctx.out->confirm(args[0] + " SSID " + args[1] + ": " + (changed.empty() ? "written back as read" : changed));
    ctx.out->result(result);
    return tool::status_of(result);
}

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
               "  set-ssid BAND N [--ssid T] [--security T] [--cipher T] [--key-stdin | --key-file F]\n"
               "           [--enable yes|no] [--flag-plain yes|no] [--flag-inverse yes|no]\n"
               "           [--mac-mode black|white|disable] [--mac ADDR,...]\n",
               set_ssid,
               "Reads the SSID's record, changes the fields given and writes it back. The key\n"
               "comes from the first line of standard input or of a file, never the command line;\n"
               "--enable, --flag-*, --mac-mode and --mac also write the switches and the MAC filter.\n",
               tool::results_of(assist_call::set_ass_wifi_conf)});

} // namespace
