// The WISP uplink's two calls: get_ass_wisp_bssid on a small configuration
// file and on a 64 KiB one with the BSSID on its last line, and
// set_ass_wisp_conf against the simulated WISP service (wisp-sim, started
// here). Prints the time per call of each.
//
// Run it in a sandbox:
//   scripts/sandbox -- build/release/bench/wisp_bench build/release/tools/wisp-sim/wisp-sim
#include <benchmark/benchmark.h>

#include "median_reporter.h"
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "assist.h"
#include "services/wisp.h"

namespace {

// Set by the fork in start_service; main uses it to end and reap the simulator once the benchmarks
// are done.
pid_t service = -1;

// The mkdir results are ignored because the directories may already exist; if they are truly
// missing, fopen fails. Mode "wb" truncates, so each benchmark replaces the file of the one
// before.
bool write_config(const std::string &content)
{
    mkdir("/app/app_config", 0700);
    mkdir("/app/app_config/igd_wisp", 0700);
    FILE *out = std::fopen(WISP_CONFIG_PATH, "wb");
    if (!out)
        return false;
    const bool ok = std::fwrite(content.data(), 1, content.size(), out) == content.size();
    // fclose comes first so that it runs even after a short write, and because buffered data may
    // only fail to reach the file here.
    return std::fclose(out) == 0 && ok;
}

std::string small_file() { return "enable=1;;\nssid_hex=686f6d65;;bssid=00:11:22:aa:bb:cc;;channel=6;;\n"; }

// 64 KiB: "enable=1;;" first, lines of filler items, the BSSID on the last line.
std::string large_file()
{
    const std::string last = "bssid=00:11:22:aa:bb:cc;;\n";
    std::string text = "enable=1;;\n";
    const std::string filler = "note=" + std::string(90, 'n') + ";;\n";
    // Stops while the last line still fits: 11 bytes plus 668 fillers of 98 make 65475.
    while (text.size() + filler.size() + last.size() <= 65536)
        text += filler;
    // Pads to the exact size: 65536 - 65475 - 26 - 1 = 34 letters and a newline. The unsigned
    // subtraction would wrap if other line lengths left no room for that newline.
    text += std::string(65536 - text.size() - last.size() - 1, 'p') + "\n";
    return text + last;
}

// The file is written once, before the timed loop, so its cost stays out of the figure.
void read_bssid(benchmark::State &state, const std::string &content)
{
    if (!write_config(content)) {
        state.SkipWithError("cannot write the configuration file");
        return;
    }
    uint8_t out[6];
    for (auto _ : state) {
        if (get_ass_wisp_bssid(out) != 0) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("the read failed");
            break;
        }
        benchmark::DoNotOptimize(out);
    }
    state.counters["file_bytes"] = static_cast<double>(content.size());
}

void BM_GetBssidSmallFile(benchmark::State &state) { read_bssid(state, small_file()); }
void BM_GetBssid64KiBFile(benchmark::State &state) { read_bssid(state, large_file()); }

void BM_SetWispConf(benchmark::State &state)
{
    ass_wisp_conf conf;
    // Fields not set below are sent as zero.
    std::memset(&conf, 0, sizeof conf);
    std::strcpy(conf.ssid, "upstream");
    std::strcpy(conf.key, "bench-key-0123456789");
    std::strcpy(conf.security, "wpa2psk");
    std::strcpy(conf.cipher, "aes");
    std::strcpy(conf.bandwidth, "40");
    conf.channel = 6;
    for (auto _ : state) {
        if (set_ass_wisp_conf(&conf) != 0) {
            state.SkipWithError("the service refused");
            break;
        }
        // Changes the last BSSID byte so that consecutive calls pass different settings.
        ++conf.bssid[5];
    }
}

BENCHMARK(BM_GetBssidSmallFile)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_GetBssid64KiBFile)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SetWispConf)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

bool start_service(const char *program)
{
    // A leftover path from an earlier run would satisfy the stat poll below before the new service
    // is up.
    unlink(WISP_PATH);
    service = fork();
    if (service == 0) {
        // The child's standard output is discarded to keep it out of the benchmark's report; its
        // standard error stays visible.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
        execl(program, program, static_cast<char *>(nullptr));
        // Reached only when execl fails; _exit skips the parent's exit handlers and unflushed
        // stdio buffers.
        _exit(127);
    }
    struct stat st {};
    // Up to 1000 waits of 10 ms, about 10 s. A failed fork or exec also ends here, as a timeout.
    for (int i = 0; i < 1000; ++i) {
        if (stat(WISP_PATH, &st) == 0)
            return true;
        usleep(10000);
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // A first argument starting with '-' is taken as a benchmark flag, so the default path is
    // used.
    std::string program = argc > 1 && argv[1][0] != '-' ? argv[1] : "";
    if (program.empty()) {
        const char *build = std::getenv("ORVANE_BUILD_DIR");
        program = std::string(build ? build : ".") + "/tools/wisp-sim/wisp-sim";
    }
    signal(SIGPIPE, SIG_IGN);
    if (!start_service(program.c_str())) {
        std::fprintf(stderr, "wisp_bench: %s did not start listening on %s\n", program.c_str(), WISP_PATH);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    median_reporter reporter;
    // The set waits for the service: its real time is the figure; the reads
    // are measured by their CPU time.
    reporter.cpu_time = {"BM_GetBssidSmallFile", "BM_GetBssid64KiBFile"};
    benchmark::RunSpecifiedBenchmarks(&reporter);
    kill(service, SIGTERM);
    waitpid(service, nullptr, 0);
    // The reporter's figures are nanoseconds: 2500 prints as 2.50 us.
    std::printf("median time per call: get_ass_wisp_bssid %.2f us (small file), %.2f us (64 KiB file); "
                "set_ass_wisp_conf %.2f us (against wisp-sim)\n",
                reporter.ns["BM_GetBssidSmallFile"] / 1000, reporter.ns["BM_GetBssid64KiBFile"] / 1000,
                reporter.ns["BM_SetWispConf"] / 1000);
    return 0;
}
