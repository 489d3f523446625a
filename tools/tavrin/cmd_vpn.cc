// tavrin vpn: the VPN route switches of the running daemon.
#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

#include "call_result.h"
#include "command.h"
#include "daemon_call.h"
#include "orvane/vpn_route_cfg.h"
#include "standin_journal.h"
#include "tavrin_cgi.h"
#include "tavrin_ipc.h"

namespace {

double seconds_now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The one record serves both directions: GET fills it, and SET sends what it holds.
int record_call(uint32_t command, vpn_route_cfg *record) { return tool::daemon_call(command, record); }

int show()
{
    vpn_route_cfg r{};
    const int result = record_call(VPN_ROUTE_CMD_GET, &r);
    if (result != 0)
        return tool::call_failed("vpn", result, tool::daemon_results);
    std::printf("pptp_route_enable %d\nl2tp_route_enable %d\n", r.pptp_route_enable, r.l2tp_route_enable);
    return 0;
}

// "pptp=N" or "l2tp=N" into the record; false with *problem for anything else.
bool take(const std::string &arg, vpn_route_cfg *r, std::string *problem)
{
    // Without '=' substr(0, npos) gives the whole argument as the name, which is harmless because
    // the npos test rejects it before eq + 1 is used. "pptp=1" gives eq 4, name "pptp" and number
    // text "1".
    long long n = 0;
    const size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    if (eq == std::string::npos || (name != "pptp" && name != "l2tp")) {
        *problem = "'" + arg + "' is not pptp=N or l2tp=N";
        return false;
    }
    if (!tool::parse_in_range(name, arg.substr(eq + 1), tool::INT32_RANGE, &n, problem))
        return false;
    (name == "pptp" ? r->pptp_route_enable : r->l2tp_route_enable) = static_cast<int32_t>(n);
    return true;
}

int set(const tool::arg_list &args)
{
    vpn_route_cfg r{};
    std::string problem;
    for (size_t i = 1; i < args.size(); ++i) {
        vpn_route_cfg check{};
        if (!take(args[i], &check, &problem))
            return tool::usage_error("vpn", problem);
    }
    if (const int result = record_call(VPN_ROUTE_CMD_GET, &r); result != 0)
        return tool::call_failed("vpn", result, tool::daemon_results);
    const vpn_route_cfg before = r;
    for (size_t i = 1; i < args.size(); ++i)
        take(args[i], &r, &problem);
    const size_t journal_before = tool::standin_journal().size();
    const double started = seconds_now();
    const int result = record_call(VPN_ROUTE_CMD_SET, &r);
    const double took = seconds_now() - started;
    if (result != 0)
        return tool::call_failed("vpn", result, tool::daemon_results);
    const int status = show();
    // The module answers 0 whatever its CGI programs did. call_cgi lets no
    // program run past CGI_TIME_LIMIT, so a set that took that long had a
    // program stopped there: its VPN client never took the value.
    if (took >= CGI_TIME_LIMIT) {
        const std::vector<std::string> journal = tool::standin_journal();
        std::string programs;
        for (size_t i = journal_before; i < journal.size(); ++i) {
            const size_t cgi = journal[i].find(".cgi pid=");
            const size_t name = journal[i].find(' ');
            if (cgi != std::string::npos && name < cgi)
                programs += (programs.empty() ? "" : ", ") + journal[i].substr(name + 1, cgi + 4 - name - 1);
        }
        std::fflush(stdout);
        std::fprintf(stderr,
                     "tavrin vpn: the switches are stored, but the set took %.1f s: a CGI program it ran (%s) "
                     "reached the time limit of %d s and was stopped, so its VPN client did not take the value "
                     "(the daemon's console names it)\n",
                     took, programs.empty() ? "see the daemon's console" : programs.c_str(), CGI_TIME_LIMIT);
        return 1;
    }
    // A changed switch whose program did not start at all: call_cgi holds a
    // program back for CGI_BACKOFF_TIME after stopping it at its limit.
    std::string held;
    const std::vector<std::string> journal = tool::standin_journal();
    const struct {
        bool changed;
        const char *program;
    } switches[] = {
        {r.pptp_route_enable != before.pptp_route_enable, "pptp_client_set_total_policy_route.cgi"},
        {r.l2tp_route_enable != before.l2tp_route_enable, "l2tp_client_set_total_policy_route.cgi"},
    };
    for (const auto &sw : switches) {
        bool ran = false;
        for (size_t i = journal_before; i < journal.size() && !ran; ++i)
            ran = journal[i].find(std::string(" ") + sw.program + " pid=") != std::string::npos;
        if (sw.changed && !ran)
            held += (held.empty() ? "" : ", ") + std::string(sw.program);
    }
    if (!held.empty() && !journal.empty()) {
        std::fflush(stdout);
        std::fprintf(stderr,
                     "tavrin vpn: the switches are stored, but a CGI program (%s) was not started: it is held back "
                     "for %d s after it was stopped at its time limit, so its VPN client did not take the value "
                     "(the daemon's console says so)\n",
                     held.c_str(), CGI_BACKOFF_TIME);
        return 1;
    }
    return status;
}

int run(const tool::arg_list &args)
{
    if (args.empty() || (args[0] == "show" && args.size() == 1))
        return show();
    if (args[0] == "set" && args.size() >= 2 && args.size() <= 3)
        return set(args);
    return tool::usage_error("vpn", "expected show or set pptp=N [l2tp=N]");
}

const bool registered = tool::add({"vpn",
                                   "  vpn [show]                                        the PPTP and L2TP policy-route switches\n"
                                   "  vpn set pptp=N [l2tp=N]                           change them (each changed one is handed over)\n",
                                   run,
                                   "Reads and writes the daemon's VPN route record (VPN_ROUTE_CMD_GET and _SET); set\n"
                                   "reads it first and changes only the switches given.\n",
                                   tool::daemon_results});

} // namespace
