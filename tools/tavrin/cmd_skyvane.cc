// tavrin skyvane: the Wi-Fi credential broadcaster of the running daemon
// (switch it on or off, show it with the seconds left) and the SSID it
// broadcasts, whose key is shown only as the stand-in's fingerprint.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "call_result.h"
#include "command.h"
#include "daemon_call.h"
#include "orvane/skyvane_cfg.h"
#include "standin_journal.h"
#include "services/wl_ssid_service.h"
#include "tavrin_ipc.h"
#include "tavrin_time.h"
#include "tavrin_wireless.h"

namespace {

// A child starts at once; its stand-in journals the start a moment later.
constexpr int START_WAIT_MS = 3000;

int record_call(uint32_t command, skyvane_cfg *record) { return tool::daemon_call(command, record); }

// fp: and the first 16 hex digits of the key's SHA-256, as the stand-in
// journals it; the key goes to sha256sum on a pipe, never on a command line.
std::string fingerprint(const char *key, size_t len)
{
    int in[2], out[2];
    if (pipe(in) != 0)
        return "fp:?";
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return "fp:?";
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        for (int fd : {in[0], in[1], out[0], out[1]})
            close(fd);
        execlp("sha256sum", "sha256sum", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (pid > 0 && write(in[1], key, len) != static_cast<ssize_t>(len))
        len = 0;
    close(in[1]);
    char hex[17] = {};
    ssize_t got = pid > 0 ? read(out[0], hex, 16) : -1;
    close(out[0]);
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    return got == 16 ? std::string("fp:") + hex : "fp:?";
}

int show()
{
    skyvane_cfg r{};
    const int result = record_call(SKYVANE_CMD_GET, &r);
    if (result != 0)
        return tool::call_failed("skyvane", result, tool::daemon_results);
    const uint32_t on_for = get_run_time() - r.start_time;
    const uint32_t left = r.enable && on_for < SKYVANE_ON_SECONDS ? SKYVANE_ON_SECONDS - on_for : 0;
    std::printf("enable       %d\npid          %d\nquid         %.*s\nstart_time   %u\nseconds_left %u\n",
                r.enable, r.pid, static_cast<int>(strnlen(r.quid, sizeof r.quid)), r.quid, r.start_time, left);
    wl_ssid_cfg ssid{};
    ssid.size = WL_SSID_CFG_SIZE;
    if (const int got = wl_get_ssid(0, 0, &ssid); got < 0) {
        // The record is shown; the SSID's line says why it is missing.
        std::printf("ssid         (%s)\n", tool::result_line(got, tool::wireless_results).c_str());
        return 1;
    }
    const size_t key_len = strnlen(ssid.key, sizeof ssid.key);
    std::printf("ssid         %.*s\ncipher       %d\nkey          %s (%zu characters)\n",
                static_cast<int>(strnlen(ssid.ssid, sizeof ssid.ssid)), ssid.ssid, ssid.cipher,
                key_len ? fingerprint(ssid.key, key_len).c_str() : "none", key_len);
    explicit_bzero(&ssid, sizeof ssid);
    return 0;
}

int switch_to(int32_t enable, const tool::arg_list &args)
{
    skyvane_cfg r{};
    if (const int result = record_call(SKYVANE_CMD_GET, &r); result != 0)
        return tool::call_failed("skyvane", result, tool::daemon_results);
    r.enable = enable;
    if (args.size() == 2) {
        if (args[1].size() >= sizeof r.quid)
            return tool::usage_error("skyvane", "a quid has at most 31 characters");
        std::memset(r.quid, 0, sizeof r.quid);
        std::memcpy(r.quid, args[1].data(), args[1].size());
    }
    const int result = record_call(SKYVANE_CMD_SET, &r);
    if (result != 0)
        return tool::call_failed("skyvane", result, tool::daemon_results);
    if (const int pid = tool::running_sl_snd())
        tool::wait_for_standin_start(pid, START_WAIT_MS);
    show(); // the switch is done; a missing SSID line says why on its own
    return 0;
}

// A new key for band 0's first SSID, read from standard input; the wireless
// service stores it and posts the Wi-Fi change message.
int new_key()
{
    std::string key;
    if (!std::getline(std::cin, key) || key.empty())
        return tool::usage_error("skyvane", "give the new key on standard input (one line)");
    wl_ssid_cfg ssid{};
    ssid.size = WL_SSID_CFG_SIZE;
    if (key.size() >= sizeof ssid.key) {
        explicit_bzero(&key[0], key.size());
        return tool::usage_error("skyvane", "a key has at most 64 characters");
    }
    if (const int r = wl_get_ssid(0, 0, &ssid); r < 0) {
        explicit_bzero(&key[0], key.size());
        return tool::call_failed("skyvane", r, tool::wireless_results);
    }
    std::memset(ssid.key, 0, sizeof ssid.key);
    std::memcpy(ssid.key, key.data(), key.size());
    explicit_bzero(&key[0], key.size());
    const int before = tool::running_sl_snd();
    ipc_arg a{IPC_KIND_INT, 4, 0}, b{IPC_KIND_INT, 4, 0};
    ipc_arg c{IPC_KIND_BUFFER, sizeof ssid, static_cast<ipc_word>(reinterpret_cast<uintptr_t>(&ssid))};
    const int result = ipc_clientcall(1, WL_SSID_CTL_PUT, 3, &a, &b, &c);
    explicit_bzero(&ssid, sizeof ssid);
    if (result != 0)
        return tool::call_failed("skyvane", result, tool::wireless_results);
    if (before <= 0) {
        std::printf("2.4G SSID 0: new key stored\n");
        return 0;
    }
    // The Wi-Fi change message makes the daemon start a new child, which
    // reads the key afresh: returns once it runs.
    int now = 0;
    for (int waited = 0; waited < START_WAIT_MS && ((now = tool::running_sl_snd()) == before || now <= 0);
         waited += 20)
        usleep(20000);
    if (now == before || now <= 0) {
        std::fprintf(stderr, "tavrin skyvane: the new key is stored, but the broadcaster did not restart its child "
                             "within %d s\n",
                     START_WAIT_MS / 1000);
        return 1;
    }
    tool::wait_for_standin_start(now, START_WAIT_MS);
    std::printf("2.4G SSID 0: new key stored; the broadcaster restarted sl_snd with it (pid %d)\n", now);
    return 0;
}

int run(const tool::arg_list &args)
{
    const std::string what = args.empty() ? "show" : args[0];
    if (what == "show" && args.size() <= 1)
        return show();
    if (what == "on" && args.size() <= 2)
        return switch_to(1, args);
    if (what == "off" && args.size() == 1)
        return switch_to(0, args);
    if (what == "key" && args.size() == 1)
        return new_key();
    return tool::usage_error("skyvane", "expected show, on [QUID], off or key");
}

const bool registered = tool::add({"skyvane",
                                   "  skyvane [show]                                    the broadcaster: switch, child, seconds left, SSID\n"
                                   "  skyvane on [QUID] | off                           switch it over IPC\n"
                                   "  skyvane key < FILE                                a new key for 2.4G SSID 0 (from standard input)\n",
                                   run,
                                   "Reads and writes the daemon's broadcaster record (SKYVANE_CMD_GET and _SET) and\n"
                                   "shows 2.4G SSID 0 of the wireless service, its key only as a fingerprint (fp:\n"
                                   "and the first 16 hex digits of its SHA-256). A failed request to the wireless\n"
                                   "service gives -1 (refused, or no answer), -5 (unreadable) or -22 (malformed).\n",
                                   tool::daemon_results});

} // namespace
