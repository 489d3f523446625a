// tavrin standin: the stand-ins for the programs the daemon starts (sl_snd,
// the VPN clients' CGI programs; tools/standin): their journal, sl_snd's
// starts, and what they do next.
#include <cstdio>
#include <fstream>
#include <string>

#include "command.h"
#include "standin_journal.h"
#include "system_check.h"

namespace {

// File names are appended without a separator, so this path has to end in a slash.
const std::string STATE = tool::STANDIN_STATE;
// A stand-in looks for a request once a second.
constexpr int REQUEST_WAIT_MS = 5000;

// The program's installed name for a short one.
std::string program(const std::string &name)
{
    if (name == "pptp")
        return "pptp_client_set_total_policy_route.cgi";
    if (name == "l2tp")
        return "l2tp_client_set_total_policy_route.cgi";
    return name == "sl_snd" ? name : "";
}

// Prints the lines that contain `only`, or all of them when it is empty. A running sl_snd is given
// up to REQUEST_WAIT_MS to journal its start first; the outcome of that wait is not looked at, so
// the journal is printed either way.
int print_journal(const std::string &only)
{
    tool::note_when_no_system("tavrin standin");
    // The sl_snd the daemon runs now has journaled its start.
    if (const int pid = tool::running_sl_snd())
        tool::wait_for_standin_start(pid, REQUEST_WAIT_MS);
    std::ifstream in(STATE + "journal");
    if (!in) {
        std::printf("(no stand-in has run yet)\n");
        return 0;
    }
    for (std::string line; std::getline(in, line);)
        if (only.empty() || line.find(only) != std::string::npos)
            std::printf("%s\n", line.c_str());
    return 0;
}

bool write_file(const std::string &path, const std::string &text)
{
    // Opening truncates the file, so a newer request replaces an older one. A failed open leaves
    // the stream in a failed state, which the return value then shows.
    std::ofstream out(path);
    out << text << "\n";
    return static_cast<bool>(out);
}

bool valid_mode(const tool::arg_list &args, size_t at)
{
    const std::string &m = args[at];
    long long n = 0;
    // The exact size check refuses trailing words as well as a missing status: "exit 255" passes,
    // "exit 256" and "exit 3 4" do not. args[at] itself must exist, which callers check
    // beforehand.
    if (m == "exit")
        return args.size() == at + 2 && tool::parse_number(args[at + 1], &n) && n >= 0 && n <= 255;
    return args.size() == at + 1 && (m == "run" || m == "fail" || m == "crash" || m == "hang" || m == "leave-group");
}

// `exit 3` joined from 0 and `next sl_snd exit 3` joined from 2 both give "exit 3", so the request
// file and the mode file use the same wording.
std::string joined(const tool::arg_list &args, size_t from)
{
    std::string s;
    for (size_t i = from; i < args.size(); ++i)
        s += (s.empty() ? "" : " ") + args[i];
    return s;
}

int run(const tool::arg_list &args)
{
    const std::string what = args.empty() ? "journal" : args[0];
    if (what == "journal" && args.size() <= 1)
        return print_journal("");
    if (what == "starts" && args.size() == 1)
        return print_journal(" sl_snd pid=");
    if ((what == "crash" && args.size() == 1) || (what == "exit" && args.size() == 2 && valid_mode(args, 0))) {
        const int pid = tool::running_sl_snd();
        if (pid > 0)
            tool::wait_for_standin_start(pid, REQUEST_WAIT_MS);
        // The lines are counted before the request is written; counted afterwards, a quick answer
        // could already be among them and the wait below would miss it.
        const size_t lines = tool::standin_journal().size();
        if (!write_file(STATE + "sl_snd.now", joined(args, 0))) {
            std::fprintf(stderr, "tavrin standin: cannot write %ssl_snd.now\n", STATE.c_str());
            return 1;
        }
        // Nobody is there to answer, so the request file stays for the next start and the command
        // returns without waiting.
        if (pid <= 0) {
            std::printf("no sl_snd runs now: the next one started %s\n", what == "crash" ? "crashes" : "exits");
            return 0;
        }
        // Returns once it took the request (it says so in the journal).
        const std::string done = what == "crash" ? "crashes" : "exits " + args[1];
        // The pid in the text ties the answer to this process: for pid 412 and `exit 3` the line
        // must contain "sl_snd pid=412 exits 3".
        if (!tool::wait_for_journal_line(lines, "sl_snd pid=" + std::to_string(pid) + " " + done, REQUEST_WAIT_MS)) {
            std::fprintf(stderr, "tavrin standin: the running sl_snd (pid %d) did not take the request within %d s\n",
                         pid, REQUEST_WAIT_MS / 1000);
            return 1;
        }
        std::printf("the running sl_snd (pid %d) %s; the daemon collects it at its next tick\n", pid,
                    what == "crash" ? "crashed" : ("exited with " + args[1]).c_str());
        return 0;
    }
    if (what == "next" && args.size() >= 3 && !program(args[1]).empty() && valid_mode(args, 2)) {
        // `next pptp exit 3` writes "exit 3" to pptp_client_set_total_policy_route.cgi.mode.
        // Nothing is waited for, as the mode concerns a later start.
        if (!write_file(STATE + program(args[1]) + ".mode", joined(args, 2))) {
            std::fprintf(stderr, "tavrin standin: cannot write the mode of %s\n", args[1].c_str());
            return 1;
        }
        std::printf("%s from its next start: %s\n", args[1].c_str(), joined(args, 2).c_str());
        return 0;
    }
    // Complete forms have returned by now; what follows only picks the message. The program name
    // is judged before the mode, so an unknown program is reported even if its mode is wrong too.
    if (what == "next" && args.size() >= 3 && program(args[1]).empty())
        return tool::usage_error("standin", "'" + args[1] + "' is none of sl_snd, pptp and l2tp");
    if (what == "exit" || (what == "next" && args.size() >= 3)) {
        // The mode word is args[0] for `exit` and args[2] for `next`. A wrong status after a
        // correct "exit" gets its own message, since the word itself is fine.
        const std::string &mode = args[what == "exit" ? 0 : 2];
        return tool::usage_error("standin", mode == "exit" ? "exit N takes one exit status, 0-255"
                                                           : "'" + mode + "' is none of run, fail, exit N, crash, "
                                                                          "hang and leave-group");
    }
    return tool::usage_error("standin", "unknown form");
}

const bool registered = tool::add({"standin",
                                   "  standin [journal] | starts                        what the stand-ins were started with (sl_snd's starts)\n"
                                   "  standin crash | exit N                            make the running sl_snd crash or exit\n"
                                   "  standin next sl_snd|pptp|l2tp MODE                from its next start: run | fail | exit N | crash | hang\n"
                                   "                                                    | leave-group\n",
                                   run,
                                   "The stand-ins for the programs the daemon starts (sl_snd, the VPN clients' CGI\n"
                                   "programs) journal each start in "
                                   "/app/sim/standin/journal"
                                   "; a key appears there only\n"
                                   "as its fingerprint.\n"});

} // namespace
