// Advanced radio settings: get-adv, get-adv-all, set-adv.
#include <cstring>

#include "assist.h"
#include "command.h"

namespace {

using tool::assist_call;
using get_by_mode_fn = int (*)(ass_wifi_adv_conf *, const char *);
using get_all_fn = int (*)(ass_wifi_adv_conf *, int);
using set_fn = int (*)(const ass_wifi_adv_conf *);

void print(tool::output_sink &out, const ass_wifi_adv_conf &c)
{
    out.begin_record();
    out.text("band", c.band, sizeof c.band);
    out.number("channel", c.channel);
    out.number("aux_value", c.aux_value);
    out.text("bandwidth", c.bandwidth, sizeof c.bandwidth);
    out.end_record();
}

int get_adv(tool::call_context &ctx, const tool::arg_list &args)
{
    if (args.size() != 1)
        return tool::usage_error("get-adv", "one band expected");
    auto get = ctx.fn<get_by_mode_fn>("get_ass_wifi_adv_conf_by_mode");
    if (!get)
        return tool::EXIT_NO_LIBRARY;
    ass_wifi_adv_conf conf;
    std::memset(&conf, 0, sizeof conf);
    const int result = get(&conf, args[0].c_str());
    if (result == 0)
        print(*ctx.out, conf);
    ctx.out->result(result);
    return tool::status_of(result);
}

int get_adv_all(tool::call_context &ctx, const tool::arg_list &args)
{
    long long count = 2;
    std::string problem;
    if (args.size() > 1)
        return tool::usage_error("get-adv-all", "at most a count expected");
    // Counts of 0 or less go to the library, to show its own answer.
    if (args.size() == 1 && !tool::parse_in_range("COUNT", args[0], {-1000, 1000}, &count, &problem))
        return tool::usage_error("get-adv-all", problem);
    auto get = ctx.fn<get_all_fn>("get_all_ass_wifi_adv_conf");
    if (!get)
        return tool::EXIT_NO_LIBRARY;
    // Room for `count` records (at least one, so a count of 0 or less still
    // passes a real buffer and shows the function's own answer).
    std::vector<ass_wifi_adv_conf> records(static_cast<size_t>(count > 0 ? count : 1));
    std::memset(records.data(), 0, records.size() * sizeof records[0]);
    const int result = get(records.data(), static_cast<int>(count));
    for (int i = 0; i < result && i < static_cast<int>(records.size()); ++i)
        print(*ctx.out, records[static_cast<size_t>(i)]);
    ctx.out->result(result);
    return tool::status_of(result);
}

// Reads the band's current record as the app does, changes the fields
// given and writes it back.
int set_adv(tool::call_context &ctx, const tool::arg_list &args)
{
    if (args.empty())
        return tool::usage_error("set-adv", "a band expected");
    ass_wifi_adv_conf conf;
    std::memset(&conf, 0, sizeof conf);
    if (!tool::put_field(conf.band, sizeof conf.band, args[0]))
        return tool::usage_error("set-adv", "band text too long");
    bool have_channel = false, have_aux = false, have_bandwidth = false;
    long long channel = 0, aux = 0;
    std::string bandwidth, problem, changed;
    for (size_t i = 1; i < args.size(); i += 2) {
        const std::string &opt = args[i];
        if (opt != "--channel" && opt != "--aux" && opt != "--bandwidth")
            return tool::usage_error("set-adv", "unknown option '" + opt + "' (--channel, --bandwidth, --aux)");
        if (i + 1 >= args.size())
            return tool::usage_error("set-adv", opt + " needs a value");
        const std::string &value = args[i + 1];
        if (opt == "--channel") {
            // The radio keeps the channel in one byte.
            if (!tool::parse_in_range(opt, value, tool::BYTE_RANGE, &channel, &problem))
                return tool::usage_error("set-adv", problem);
            have_channel = true;
        } else if (opt == "--aux") {
            if (!tool::parse_in_range(opt, value, tool::UINT32_RANGE, &aux, &problem))
                return tool::usage_error("set-adv", problem);
            have_aux = true;
        } else {
            if (value.size() >= sizeof conf.bandwidth)
                return tool::usage_error("set-adv", "--bandwidth: '" + value + "' is longer than 15 characters");
            bandwidth = value;
            have_bandwidth = true;
        }
        changed += (changed.empty() ? "" : ", ") + opt.substr(2) + " " + value;
    }
    auto get = ctx.fn<get_by_mode_fn>("get_ass_wifi_adv_conf_by_mode");
    auto set = ctx.fn<set_fn>("set_ass_wifi_adv_conf");
    if (!get || !set)
        return tool::EXIT_NO_LIBRARY;
    // A failed read leaves the record as the options make it; the write
    // then reports its own code.
    get(&conf, args[0].c_str());
    if (have_channel)
        conf.channel = static_cast<uint32_t>(channel);
    if (have_aux)
        conf.aux_value = static_cast<uint32_t>(aux);
    if (have_bandwidth) {
        std::memset(conf.bandwidth, 0, sizeof conf.bandwidth);
        tool::put_field(conf.bandwidth, sizeof conf.bandwidth, bandwidth);
    }
    const int result = set(&conf);
    if (result >= 0)
        ctx.out->confirm(args[0] + ": " + (changed.empty() ? "the settings as read written back" : changed));
    ctx.out->result(result);
    return tool::status_of(result);
}

const bool registered =
    tool::add({"get-adv", "  get-adv BAND                      BAND: 2.4G | 5G\n", get_adv,
               "Prints the band's channel, auxiliary value and bandwidth.\n", tool::results_of(assist_call::get_ass_wifi_adv_conf_by_mode)}) &&
    tool::add({"get-adv-all", "  get-adv-all [COUNT]               (default 2)\n", get_adv_all,
               "Prints the records of the available bands, at most COUNT; the result is their number.\n",
               tool::results_of(assist_call::get_all_ass_wifi_adv_conf)}) &&
    tool::add({"set-adv",
               "  set-adv BAND [--channel N] [--bandwidth TEXT] [--aux N]\n"
               "                                    TEXT: 20 | 40 | 80 | 20/40 | 20/40/80\n",
               set_adv, "Reads the band's settings, changes the ones given and writes them back.\n",
               tool::results_of(assist_call::set_ass_wifi_adv_conf)});

} // namespace
