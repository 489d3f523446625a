// tavrin ssid: shows and steers the SSIDs of the running simulated wireless
// service (wireless-sim): records, MAC lists, failures, the quick-setup mark.
// A key is shown only as "(empty)" or its length; a new one comes from
// standard input.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "bands.h"
#include "call_result.h"
#include "command.h"
#include "lan_text.h"
#include "option_table.h"
#include "wifi_names.h"
#include "sandbox_path.h"
#include "services/ipc_args.h"
#include "sim/service_model.h"
#include "services/wl_ssid_service.h"
#include "tavrin_ipc.h"
#include "tavrin_wireless.h"

namespace {

// The fail and reset controls every simulated service answers.
using tavrin_sim::service_model;

const char *const USAGE =
    "  ssid show [--raw] [BAND N]                        SSID records (as the app names the fields; --raw:\n"
    "                                                    the bytes), lists and the quick-setup mark\n"
    "                                                    BAND: 2.4G or 5G; N: 0-4\n"
    "  ssid set BAND N FIELD VALUE [FIELD VALUE]...      change fields as stored, unchecked; FIELD:\n"
    "                                                    enable, flag-inverse, flag-plain, security,\n"
    "                                                    cipher, size (numbers), name TEXT,\n"
    "                                                    name-unterminated CHAR, key-stdin -\n"
    "  ssid put BAND N FILE                              store a whole 388-byte record from FILE, unchecked\n"
    "  ssid unreadable BAND N yes|no                     make reads of an SSID fail\n"
    "  ssid list BAND N black|white [ADDR,...]           set a MAC list (no addresses: empty)\n"
    "  ssid fail COMMAND RESULT [COUNT] [--band BAND]    COMMAND's next COUNT requests (default 1, 0 = every\n"
    "                                                    one; of BAND only) answer RESULT (RESULT 0 withdraws)\n"
    "  ssid setup [pending|done]                         show or set the quick-setup mark\n"
    "  ssid reset                                        the whole service back to its first state\n";

// Callers return this value at once, so the outcome of usage_error becomes the exit status of the
// subcommand.
int fail(const std::string &message) { return tool::usage_error("ssid", message); }

// One request to the service; a failure is reported and gives exit status
// 1, success prints `done`.
int service(uint32_t command, ipc_arg a1, ipc_arg a2, ipc_arg a3, const char *what, const std::string &done)
{
    // Three arguments are sent whatever the command; callers fill the ones they have no value for
    // with int_arg(0).
    const int result = ipc_clientcall(1, command, 3, &a1, &a2, &a3);
    // Only a negative result counts as a failure here; zero and positive ones print `done`.
    if (result < 0) {
        std::fprintf(stderr, "tavrin ssid: %s failed\n", what);
        return tool::call_failed("ssid", result, tool::wireless_results);
    }
    std::printf("%s\n", done.c_str());
    return 0;
}

// BAND N at args[at]; false with *problem naming what is wrong.
bool parse_ssid(const tool::arg_list &args, size_t at, int *band, int *n, std::string *problem)
{
    long long s = 0;
    // This comes first because args[at] and args[at + 1] are read below without another check:
    // with at = 1 at least three arguments are needed.
    if (args.size() < at + 2) {
        *problem = "a band (2.4G or 5G) and an SSID number (0-4) are needed";
        return false;
    }
    if (!tool::parse_band(args[at], band)) {
        *problem = "BAND: '" + args[at] + "' is neither 2.4G nor 5G";
        return false;
    }
    // The range is closed at both ends, hence the - 1. When N is refused, *n is left alone but
    // *band may already have been set, so callers use neither after a false.
    if (!tool::parse_in_range("N", args[at + 1], {0, WL_SSIDS_PER_BAND - 1}, &s, problem))
        return false;
    *n = static_cast<int>(s);
    return true;
}

std::string ssid_name(int band, int n) { return std::string(tool::band_name(band)) + " SSID " + std::to_string(n); }

// strnlen never looks past the field, so a name that fills it to the last byte is still printed
// within bounds. In that case n equals size, which is how the missing terminator is noticed.
std::string name_text(const char *field, size_t size)
{
    const size_t n = strnlen(field, size);
    return "\"" + std::string(field, n) + "\"" + (n == size ? " (unterminated)" : "");
}

// A code as the app names it ("wpa2psk"), or "5 (no name)".
std::string code_text(const tool::wifi_name *names, unsigned code)
{
    const char *name = tool::name_of(names, static_cast<int>(code));
    return name ? name : std::to_string(code) + " (no name)";
}

std::string yes_no(bool yes) { return yes ? "yes" : "no"; }

// False when the SSID could not be read. Fields as the app reads them
// (flag_inverse "yes" is the byte 0), or with `raw` the bytes as stored.
bool show_one(int band, int n, bool raw)
{
    wl_ssid_cfg cfg;
    std::memset(&cfg, 0, sizeof cfg);
    cfg.size = WL_SSID_CFG_SIZE;
    std::printf("%s: ", ssid_name(band, n).c_str());
    const int result = wl_get_ssid(band, n, &cfg);
    if (result != 0) {
        std::printf("unreadable (%s)\n", tool::result_line(result, tool::wireless_results).c_str());
        return false;
    }
    const size_t key = strnlen(cfg.key, sizeof cfg.key);
    const std::string codes =
        raw ? "enable " + std::to_string(cfg.enable) + " flag_inverse " + std::to_string(cfg.flag_inverse) +
                  " flag_plain " + std::to_string(cfg.flag_plain) + " security " + std::to_string(cfg.security) +
                  " cipher " + std::to_string(cfg.cipher)
            : "enable " + yes_no(cfg.enable == 1) + " flag_inverse " + yes_no(cfg.flag_inverse == 0) + " flag_plain " +
                  yes_no(cfg.flag_plain == 1) + " security " + code_text(tool::SECURITY_NAMES, cfg.security) +
                  " cipher " + code_text(tool::CIPHER_NAMES, cfg.cipher);
    std::printf("name %s %s key %s key_interval %d hw_addr %s\n", name_text(cfg.ssid, sizeof cfg.ssid).c_str(),
                codes.c_str(), key == 0 ? "(empty)" : (std::to_string(key) + " characters").c_str(), cfg.key_interval,
                lan_text::mac(cfg.hw_addr).c_str());
    for (int kind : {WL_MAC_KIND_BLACK, WL_MAC_KIND_WHITE}) {
        uint8_t list[WL_MAC_LIST_BYTES] = {};
        const int count = wireless_mac_filter_dump(band, n, kind, WL_MAC_LIST_MAX, list);
        std::printf("  %s list:", kind == WL_MAC_KIND_BLACK ? "black" : "white");
        for (int i = 0; i < count && i < WL_MAC_LIST_MAX; ++i)
            std::printf(" %s", lan_text::mac(list + 6 * i).c_str());
        std::printf(count > 0 ? "\n" : " (empty)\n");
    }
    return true;
}

int show(tool::arg_list args)
{
    int band = 0, n = 0;
    bool all_read = true;
    std::string problem;
    const bool raw = args.size() > 1 && args[1] == "--raw";
    if (raw)
        args.erase(args.begin() + 1);
    if (args.size() == 3) {
        if (!parse_ssid(args, 1, &band, &n, &problem))
            return fail(problem);
        all_read = show_one(band, n, raw);
    } else if (args.size() == 1) {
        // An SSID made unreadable is shown as such; the others are still listed.
        for (band = 0; band < 2; ++band)
            for (n = 0; n < WL_SSIDS_PER_BAND; ++n)
                show_one(band, n, raw);
    } else {
        return fail("show takes no SSID or a band and a number");
    }
    const int pending = ipc_clientcall(1, WL_SSID_CMD_SETUP_GET, 0, nullptr, nullptr, nullptr);
    if (pending < 0) {
        std::fflush(stdout);
        return tool::call_failed("ssid", pending, tool::wireless_results);
    }
    std::printf("quick setup: %s\n", pending ? "pending" : "done");
    return all_read ? 0 : 1;
}

// The FIELDs of `ssid set`, stored as given: the record's bytes, unchecked
// beyond what each field can hold.
const tool::option_row SET_FIELDS[] = {
    {"enable", tool::option_kind::number, "N", TOOL_FIELD(wl_ssid_cfg, enable), tool::BYTE_RANGE},
    {"flag-inverse", tool::option_kind::number, "N", TOOL_FIELD(wl_ssid_cfg, flag_inverse), tool::BYTE_RANGE},
    {"flag-plain", tool::option_kind::number, "N", TOOL_FIELD(wl_ssid_cfg, flag_plain), tool::BYTE_RANGE},
    {"security", tool::option_kind::number, "N", TOOL_FIELD(wl_ssid_cfg, security), tool::BYTE_RANGE},
    {"cipher", tool::option_kind::number, "N", TOOL_FIELD(wl_ssid_cfg, cipher), tool::BYTE_RANGE},
    {"size", tool::option_kind::number, "N", TOOL_FIELD(wl_ssid_cfg, size), tool::INT32_RANGE},
    {"name", tool::option_kind::text, "TEXT", TOOL_FIELD(wl_ssid_cfg, ssid)},
    {"name-unterminated", tool::option_kind::custom, "CHAR"},
    {"key-stdin", tool::option_kind::custom, "-"},
    {nullptr}};

// The FIELD VALUE pairs of `ssid set` into *cfg (the key read from standard
// input); *problem says what is wrong.
bool apply_set_fields(const tool::option_set &fields, wl_ssid_cfg *cfg, std::string *changed, std::string *problem)
{
    fields.apply(cfg);
    for (const tool::option_given &g : fields.given()) {
        const std::string field = g.row->name;
        if (field == "key-stdin") {
            std::string key;
            std::getline(std::cin, key);
            const size_t length = key.size();
            if (length <= 64) {
                std::memset(cfg->key, 0, sizeof cfg->key);
                std::memcpy(cfg->key, key.data(), length);
            }
            std::fill(key.begin(), key.end(), '\0');
            if (length > 64) {
                *problem = "the key on standard input is longer than 64 characters";
                return false;
            }
            *changed += (changed->empty() ? "" : ", ") + std::string("key (") + std::to_string(length) + " characters)";
            continue;
        }
        if (field == "name-unterminated")
            std::memset(cfg->ssid, g.text[0], sizeof cfg->ssid);
        *changed += (changed->empty() ? "" : ", ") + field + " " + g.text;
    }
    return true;
}

int set(const tool::arg_list &args)
{
    int band = 0, n = 0;
    std::string problem, changed;
    if (!parse_ssid(args, 1, &band, &n, &problem))
        return fail(problem);
    if (args.size() < 5 || (args.size() - 3) % 2)
        return fail("set needs a band, a number and FIELD VALUE pairs");
    tool::option_set fields(SET_FIELDS);
    if (!fields.parse(args, 3, &problem))
        return fail(problem);
    if (const tool::option_given *c = fields.get("name-unterminated"); c && c->text.size() != 1)
        return fail("name-unterminated: '" + c->text + "' is not one character");
    if (const tool::option_given *k = fields.get("key-stdin"); k && k->text != "-")
        return fail("key-stdin takes '-': the key comes from standard input, never the command line");
    wl_ssid_cfg cfg;
    std::memset(&cfg, 0, sizeof cfg);
    cfg.size = WL_SSID_CFG_SIZE;
    if (const int result = wl_get_ssid(band, n, &cfg); result != 0) {
        std::fprintf(stderr, "tavrin ssid: reading the SSID failed\n");
        return tool::call_failed("ssid", result, tool::wireless_results);
    }
    if (!apply_set_fields(fields, &cfg, &changed, &problem)) {
        explicit_bzero(cfg.key, sizeof cfg.key);
        return fail(problem);
    }
    const int status = service(WL_SSID_CTL_PUT, ipc_int_arg(band), ipc_int_arg(n), ipc_buffer_arg(&cfg, sizeof cfg),
                               "storing the record", ssid_name(band, n) + ": stored as given: " + changed);
    explicit_bzero(cfg.key, sizeof cfg.key);
    return status;
}

int put(const tool::arg_list &args)
{
    int band = 0, n = 0;
    std::string problem;
    if (args.size() != 4)
        return fail("put needs a band, a number and a file");
    if (!parse_ssid(args, 1, &band, &n, &problem))
        return fail(problem);
    wl_ssid_cfg cfg;
    FILE *in = std::fopen(args[3].c_str(), "rb");
    if (!in) {
        std::fprintf(stderr, "tavrin ssid: cannot open %s\n", tool::file_problem(args[3], errno).c_str());
        return 1;
    }
    const size_t got = std::fread(&cfg, 1, sizeof cfg, in);
    const bool longer = std::fgetc(in) != EOF;
    std::fclose(in);
    if (got != sizeof cfg || longer)
        return fail("'" + args[3] + "' does not hold exactly 388 bytes");
    const int status = service(WL_SSID_CTL_PUT, ipc_int_arg(band), ipc_int_arg(n), ipc_buffer_arg(&cfg, sizeof cfg),
                               "storing the record", ssid_name(band, n) + ": the 388 bytes of " + args[3] + " stored as given");
    explicit_bzero(&cfg, sizeof cfg);
    return status;
}

int unreadable(const tool::arg_list &args)
{
    int band = 0, n = 0;
    std::string problem;
    if (args.size() != 4 || (args[3] != "yes" && args[3] != "no"))
        return fail("unreadable needs a band, a number and yes or no");
    if (!parse_ssid(args, 1, &band, &n, &problem))
        return fail(problem);
    return service(WL_SSID_CTL_UNREADABLE, ipc_int_arg(band), ipc_int_arg(n), ipc_int_arg(args[3] == "yes"), "the switch",
                   "reads of " + ssid_name(band, n) + (args[3] == "yes" ? " now fail" : " work again"));
}

int list(const tool::arg_list &args)
{
    int band = 0, n = 0;
    std::string problem;
    if (args.size() < 4 || args.size() > 5 || (args[3] != "black" && args[3] != "white"))
        return fail("list needs a band, a number, black or white, and perhaps addresses");
    if (!parse_ssid(args, 1, &band, &n, &problem))
        return fail(problem);
    std::vector<uint8_t> macs;
    const std::string text = args.size() == 5 ? args[4] : "";
    for (size_t at = 0; at < text.size();) {
        const size_t comma = std::min(text.find(',', at), text.size());
        uint8_t mac[6];
        const std::string one = text.substr(at, comma - at);
        if (!lan_text::parse_mac(one, mac))
            return fail("bad address '" + one + "' (expected aa:bb:cc:dd:ee:ff)");
        macs.insert(macs.end(), mac, mac + 6);
        at = comma + 1;
    }
    if (macs.size() > WL_MAC_LIST_BYTES)
        return fail("more than 32 addresses");
    const int kind = args[3] == "black" ? WL_MAC_KIND_BLACK : WL_MAC_KIND_WHITE;
    uint8_t room[1];
    const size_t count = macs.size() / 6;
    return service(WL_SSID_CTL_LIST, ipc_int_arg(band), ipc_int_arg(WL_SSID_SELECT(n, kind, 0)),
                   ipc_buffer_arg(macs.empty() ? room : macs.data(), macs.size()), "setting the list",
                   ssid_name(band, n) + ": " + args[3] + " list " +
                       (count ? "of " + std::to_string(count) + " address" + (count == 1 ? "" : "es") : "empty"));
}

// ssid fail COMMAND RESULT [COUNT] [--band BAND]
int fail_switch(const tool::arg_list &all)
{
    tool::arg_list args;
    int band = -1;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] != "--band") {
            args.push_back(all[i]);
        } else if (i + 1 >= all.size() || !tool::parse_band(all[++i], &band)) {
            return fail("--band takes 2.4G or 5G");
        }
    }
    long long command = 0, result = 0, count = 1;
    std::string problem;
    if (args.size() < 3 || args.size() > 4)
        return fail("fail needs COMMAND RESULT [COUNT] [--band BAND]");
    if (!tool::parse_in_range("COMMAND", args[1], {0, 0xffff}, &command, &problem) ||
        !tool::parse_in_range("RESULT", args[2], tool::INT32_RANGE, &result, &problem) ||
        (args.size() == 4 && !tool::parse_in_range("COUNT", args[3], {0, 0xffffff}, &count, &problem)))
        return fail(problem);
    const std::string what = "command " + args[1] + (band < 0 ? "" : std::string(" for ") + tool::band_name(band));
    const std::string done = tool::failure_text(what, static_cast<int>(result), static_cast<int>(count));
    if (band < 0)
        return service(service_model::CTL_FAIL, ipc_int_arg(command), ipc_int_arg(result), ipc_int_arg(count), "the fail switch",
                       done);
    return service(WL_SSID_CTL_FAIL_BAND, ipc_int_arg(WL_SSID_FAIL_SCOPE(band, count)), ipc_int_arg(command), ipc_int_arg(result),
                   "the fail switch", done);
}

int setup(const tool::arg_list &args)
{
    if (args.size() == 1) {
        const int pending = ipc_clientcall(1, WL_SSID_CMD_SETUP_GET, 0, nullptr, nullptr, nullptr);
        if (pending < 0)
            return tool::call_failed("ssid", pending, tool::wireless_results);
        std::printf("quick setup: %s\n", pending ? "pending" : "done");
        return 0;
    }
    if (args.size() != 2 || (args[1] != "pending" && args[1] != "done"))
        return fail("setup takes pending or done");
    return service(WL_SSID_CTL_SETUP, ipc_int_arg(0), ipc_int_arg(args[1] == "pending"), ipc_int_arg(0), "setting the mark",
                   "quick setup: " + args[1]);
}

int run(const tool::arg_list &args)
{
    if (args.empty())
        return fail("a subcommand expected");
    const std::string &what = args[0];
    if (what == "show")
        return show(args);
    if (what == "set")
        return set(args);
    if (what == "put")
        return put(args);
    if (what == "unreadable")
        return unreadable(args);
    if (what == "list")
        return list(args);
    if (what == "fail")
        return fail_switch(args);
    if (what == "setup")
        return setup(args);
    if (what == "reset" && args.size() == 1)
        return service(service_model::CTL_RESET, ipc_int_arg(0), ipc_int_arg(0), ipc_int_arg(0), "the reset",
                       "the wireless service is back to its first state (radio blocks too)");
    return fail("unknown subcommand '" + what + "'");
}

// The constant exists so that tool::add runs during static initialisation; its value is not read
// here. USAGE is a plain pointer to a literal and is ready by then.
const bool registered = tool::add({"ssid", USAGE, run,
                                   "Shows and steers the SSIDs of the simulated wireless service (wireless-sim). A key\n"
                                   "is shown only as \"(empty)\" or its length; a new one comes from standard input.\n",
                                   tool::wireless_results});

} // namespace
