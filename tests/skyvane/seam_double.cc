#include "seam_double.h"

#include <cstdio>
#include <functional>

namespace seam_double {
namespace {

Journal state;

int launch(char *const argv[])
{
    std::vector<std::string> args;
    bool key_next = false;
    for (int i = 0; argv[i]; ++i) {
        args.push_back(key_next ? mask(argv[i]) : argv[i]);
        // Tests the stored text, so a key that is itself "-k" is already masked here and does not
        // turn the next argument into a key.
        key_next = args.back() == "-k";
    }
    state.launches.push_back(args);
    if (state.fail_launches > 0) {
        --state.fail_launches;
        state.launched.push_back(-1);
        return -1;
    }
    state.launched.push_back(state.next_pid);
    return state.next_pid++;
}

int send_signal(int pid, int sig)
{
    state.signals.emplace_back(pid, sig);
    if (sig == 9 && !state.kills_stall)
        state.ended.insert(pid);
    return 0;
}

bool launched(int pid)
{
    for (int p : state.launched)
        if (p == pid)
            return true;
    return false;
}

int collect(int pid)
{
    if (state.collected.count(pid) || !launched(pid))
        return -1; // no child any more
    if (!state.ended.count(pid))
        return 0;
    state.ended.erase(pid);
    state.collected.insert(pid);
    return pid;
}

const child_seam recording = {launch, send_signal, collect};

} // namespace

Journal &journal() { return state; }

void install()
{
    state = Journal{};
    skyvane_use_seam(&recording);
}

void remove() { skyvane_use_seam(nullptr); }

std::string mask(const std::string &key)
{
    char hex[32];
    std::snprintf(hex, sizeof hex, "%zx", std::hash<std::string>{}(key));
    return "<key: " + std::to_string(key.size()) + " characters, fp " + hex + ">";
}

} // namespace seam_double
