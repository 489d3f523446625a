// The Wi-Fi settings family against the simulated service processes
// (wireless-sim and ap-timer-sim, started here): get_all_ass_wifi_conf for
// ten SSIDs with full 32-entry lists, against the same platform requests
// made raw in the same run; set_ass_wifi_conf with a name change and with
// the rebuild of a full 32-entry list. For each: time, platform calls and
// service requests per call and heap allocations per call (the program
// counts them by standing in front of libtavrin's calls and of malloc), and
// the deepest stack a write reaches (the whole chain: write, read, platform).
//
// Run it in a sandbox: scripts/sandbox -- build/release/bench/wifi_conf_bench
#include <benchmark/benchmark.h>

#include "median_reporter.h"
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "assist.h"
#include "services/ap_timer_table.h"
#include "services/ipc_args.h"
#include "services/wl_ssid_service.h"
#include "tavrin_ipc.h"
#include "tavrin_setup.h"
#include "tavrin_wireless.h"

// ---- counting what the calls do ------------------------------------------

namespace {

std::atomic<long> g_platform_calls{0}; // calls into libtavrin from outside it
std::atomic<long> g_requests{0};       // service requests (qv_ipc, ipc_clientcall)
std::atomic<long> g_allocations{0};
std::atomic<bool> g_counting{false};
thread_local int g_depth = 0;

template <typename F> F next(const char *name)
{
    void *f = dlsym(RTLD_NEXT, name);
    if (!f) {
        std::fprintf(stderr, "wifi_conf_bench: %s not found\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(f);
}

// Counts one platform call (only the outermost) and runs it.
template <typename F, typename... A> int counted(F real, bool request, A... args)
{
    if (g_depth == 0)
        ++g_platform_calls;
    if (request)
        ++g_requests;
    ++g_depth;
    const int result = real(args...);
    --g_depth;
    return result;
}

} // namespace

// Each stand-in counts and hands the call to libtavrin.
#define REAL(name) static auto real = next<decltype(&name)>(#name)

extern "C" int qv_ipc(const char *path, uint32_t c, int n, ipc_arg *a, ipc_arg *b, ipc_arg *d)
{
    REAL(qv_ipc);
    return counted(real, true, path, c, n, a, b, d);
}
extern "C" int ipc_clientcall(int s, uint32_t c, int n, ipc_arg *a, ipc_arg *b, ipc_arg *d)
{
    REAL(ipc_clientcall);
    return counted(real, true, s, c, n, a, b, d);
}
extern "C" int wl_get_ssid(int band, int ssid, wl_ssid_cfg *cfg)
{
    REAL(wl_get_ssid);
    return counted(real, false, band, ssid, cfg);
}
extern "C" int wl_set_ssid(int band, int ssid, wl_ssid_cfg *cfg)
{
    REAL(wl_set_ssid);
    return counted(real, false, band, ssid, cfg);
}
extern "C" int wireless_mac_filter_dump(int band, int ssid, int kind, int max, uint8_t *list)
{
    REAL(wireless_mac_filter_dump);
    return counted(real, false, band, ssid, kind, max, list);
}
extern "C" int wireless_mac_filter_set(int op, int band, int ssid, int kind, const uint8_t *mac)
{
    REAL(wireless_mac_filter_set);
    return counted(real, false, op, band, ssid, kind, mac);
}
extern "C" int zel_hostname_action(host_name_query *q)
{
    REAL(zel_hostname_action);
    return counted(real, false, q);
}
extern "C" int zel_have_fast_config(void)
{
    REAL(zel_have_fast_config);
    return counted(real, false);
}
extern "C" int zel_set_fast_config_done(void)
{
    REAL(zel_set_fast_config_done);
    return counted(real, false);
}

#if !defined(__SANITIZE_ADDRESS__)
#define COUNT_ALLOCATIONS 1
extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);
extern "C" void *malloc(size_t size)
{
    if (g_counting)
        ++g_allocations;
    return __libc_malloc(size);
}
extern "C" void *calloc(size_t n, size_t size)
{
    if (g_counting)
        ++g_allocations;
    return __libc_calloc(n, size);
}
extern "C" void *realloc(void *p, size_t size)
{
    if (g_counting)
        ++g_allocations;
    return __libc_realloc(p, size);
}
#endif

namespace {

pid_t g_services[2] = {-1, -1};

bool wait_path(const char *path)
{
    struct stat st {};
    for (int i = 0; i < 1000; ++i) {
        if (stat(path, &st) == 0)
            return true;
        usleep(10000);
    }
    return false;
}

pid_t start(const std::string &program)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    return pid;
}

// Ten SSIDs, each with a full black list (it wins, so the read takes one
// dump per SSID) and SSIDs 1-4 of each band switched off (one schedule
// request each), as the first state has them.
void prepare()
{
    ipc_arg reset[3] = {ipc_int_arg(0), ipc_int_arg(0), ipc_int_arg(0)};
    ipc_clientcall(1, 0xF003, 3, &reset[0], &reset[1], &reset[2]);
    uint8_t list[WL_MAC_LIST_BYTES];
    for (int i = 0; i < 32; ++i) {
        const uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, static_cast<uint8_t>(i)};
        std::memcpy(list + 6 * i, mac, 6);
    }
    for (int band = 0; band < 2; ++band)
        for (int n = 0; n < 5; ++n) {
            ipc_arg a1 = ipc_int_arg(static_cast<uint32_t>(band)), a2 = ipc_int_arg(WL_SSID_SELECT(n, WL_MAC_KIND_BLACK, 0));
            ipc_arg a3 = ipc_buffer_arg(list, sizeof list);
            ipc_clientcall(1, WL_SSID_CTL_LIST, 3, &a1, &a2, &a3);
        }
}

struct figures {
    double calls, requests, allocations;
};
std::map<std::string, figures> g_figures;

void begin_counting()
{
    g_platform_calls = 0;
    g_requests = 0;
    g_allocations = 0;
    g_counting = true;
}

void end_counting(benchmark::State &state, const char *name)
{
    g_counting = false;
    const double n = static_cast<double>(state.iterations());
    g_figures[name] = figures{g_platform_calls / n, g_requests / n, g_allocations / n};
    state.counters["platform_calls"] = g_platform_calls / n;
    state.counters["requests"] = g_requests / n;
    state.counters["allocations"] = g_allocations / n;
}

ass_wifi_conf g_records[10];

void BM_ReadAll(benchmark::State &state)
{
    begin_counting();
    for (auto _ : state) {
        std::memset(g_records, 0, sizeof g_records);
        if (get_all_ass_wifi_conf(g_records, 10) != 10) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(g_records);
    }
    end_counting(state, "BM_ReadAll");
}

// The same platform requests as BM_ReadAll, with none of the conversions.
void BM_RawRequests(benchmark::State &state)
{
    static ap_timer_table table;
    static wl_ssid_cfg cfg;
    static uint8_t list[WL_MAC_LIST_BYTES];
    static host_name_query query;
    begin_counting();
    for (auto _ : state) {
        for (int band = 0; band < 2; ++band)
            for (int n = 0; n < 5; ++n) {
                cfg.size = WL_SSID_CFG_SIZE;
                wl_get_ssid(band, n, &cfg);
                if (n != 0) {
                    ipc_arg a = ipc_int_arg(0), b = ipc_buffer_arg(&table, sizeof table), c = ipc_int_arg(0);
                    qv_ipc(AP_TIMER_PATH, AP_TIMER_CMD_READ, 3, &a, &b, &c);
                }
                const int m = wireless_mac_filter_dump(band, n, WL_MAC_KIND_BLACK, 32, list);
                for (int i = 0; i < m; ++i) {
                    query.action = HOST_NAME_ACTION_BY_MAC;
                    std::memcpy(query.mac, list + 6 * i, 6);
                    zel_hostname_action(&query);
                }
            }
        benchmark::DoNotOptimize(list);
    }
    end_counting(state, "BM_RawRequests");
}

void BM_WriteName(benchmark::State &state)
{
    ass_wifi_conf conf;
    std::memset(&conf, 0, sizeof conf);
    get_ass_wifi_conf_by_id(&conf, 2, "5G");
    static long i = 0; // across runs, so every write changes something
    begin_counting();
    for (auto _ : state) {
        std::snprintf(conf.ssid, sizeof conf.ssid, "bench-%ld", i++ & 1);
        const int r = set_ass_wifi_conf(&conf);
        if (r != 0) {
            state.SkipWithError("write failed");
            break;
        }
    }
    end_counting(state, "BM_WriteName");
}

// Replaces SSID 3 of band 0's full black list with another 32 entries.
void BM_WriteList(benchmark::State &state)
{
    ass_wifi_conf conf;
    std::memset(&conf, 0, sizeof conf);
    get_ass_wifi_conf_by_id(&conf, 3, "2.4G");
    conf.ext_valid = 1;
    conf.mac_num = 32;
    static long i = 0; // across runs, so every write changes something
    begin_counting();
    for (auto _ : state) {
        const uint8_t flip = static_cast<uint8_t>(i++ & 1);
        for (int k = 0; k < 32; ++k)
            conf.mac_list[k][4] = static_cast<uint8_t>(0x44 + flip);
        conf.ssid[0] = static_cast<char>('a' + flip);
        const int r = set_ass_wifi_conf(&conf);
        if (r != 0) {
            std::fprintf(stderr, "wifi_conf_bench: the list write gave %d\n", r);
            state.SkipWithError("write failed");
            break;
        }
    }
    end_counting(state, "BM_WriteList");
}

BENCHMARK(BM_ReadAll)->MinTime(0.5)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawRequests)->MinTime(0.5)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_WriteName)->MinTime(0.5)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_WriteList)->MinTime(0.5)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

// How much of a painted thread stack `body` touches; glibc keeps the
// thread's own control block and TLS at the top of it, which the caller
// subtracts with an empty body.
size_t stack_touched(void *(*body)(void *))
{
    constexpr size_t STACK = 256 * 1024;
    void *stack = nullptr;
    if (posix_memalign(&stack, 4096, STACK) != 0)
        return 0;
    std::memset(stack, 0xa5, STACK);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, stack, STACK);
    pthread_t thread;
    pthread_create(&thread, &attr, body, nullptr);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    const auto *bytes = static_cast<const uint8_t *>(stack);
    size_t untouched = 0;
    while (untouched < STACK && bytes[untouched] == 0xa5)
        ++untouched;
    std::free(stack);
    return STACK - untouched;
}

void *one_write(void *)
{
    static ass_wifi_conf conf;
    std::memset(&conf, 0, sizeof conf);
    get_ass_wifi_conf_by_id(&conf, 0, "2.4G");
    conf.ext_valid = 1;
    std::strcpy(conf.mac_filter_mode, "disable");
    conf.ssid[0] ^= 1;
    set_ass_wifi_conf(&conf);
    return nullptr;
}

void *nothing(void *) { return nullptr; }

// The deepest stack one write reaches (read and platform calls included).
size_t write_stack_depth()
{
    // Once on this thread first, so that symbol binding and the stand-ins'
    // first lookups are not counted as the call's.
    one_write(nullptr);
    const size_t base = stack_touched(nothing);
    const size_t used = stack_touched(one_write);
    return used > base ? used - base : 0;
}

} // namespace

int main(int argc, char **argv)
{
    const char *build = std::getenv("ORVANE_BUILD_DIR");
    const std::string dir = argc > 1 && argv[1][0] != '-' ? argv[1] : std::string(build ? build : ".");
    signal(SIGPIPE, SIG_IGN);
    g_services[0] = start(dir + "/tools/wireless-sim/wireless-sim");
    g_services[1] = start(dir + "/tools/ap-timer-sim/ap-timer-sim");
    if (!wait_path("/tmp/wireless_ipc") || !wait_path(AP_TIMER_PATH)) {
        std::fprintf(stderr, "wifi_conf_bench: the services did not start (build dir %s)\n", dir.c_str());
        return 1;
    }
    usleep(200000);
    prepare();
    const size_t stack = write_stack_depth();
    prepare();

    benchmark::Initialize(&argc, argv);
    median_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (pid_t pid : g_services) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    auto per_call = [](const char *name) {
        for (const auto &f : g_figures)
            if (f.first == name)
                return f.second;
        return figures{0, 0, 0};
    };
    const char *names[] = {"BM_ReadAll", "BM_RawRequests", "BM_WriteName", "BM_WriteList"};
    for (const char *name : names) {
        const figures f = per_call(name);
#ifdef COUNT_ALLOCATIONS
        std::printf("%-15s median %8.1f us, %5.1f platform calls, %5.1f service requests, %.1f heap allocations per call\n",
                    name, reporter.ns[name] / 1000, f.calls, f.requests, f.allocations);
#else
        std::printf("%-15s median %8.1f us, %5.1f platform calls, %5.1f service requests per call "
                    "(allocations: not counted in a sanitizer build)\n",
                    name, reporter.ns[name] / 1000, f.calls, f.requests);
#endif
    }
    if (reporter.ns["BM_RawRequests"] > 0)
        std::printf("read ratio to raw requests: %.2fx (goal: within 1.2x)\n",
                    reporter.ns["BM_ReadAll"] / reporter.ns["BM_RawRequests"]);
    std::printf("deepest stack of one write (read and platform calls included): %zu bytes (budget 16384)\n", stack);
    return 0;
}
