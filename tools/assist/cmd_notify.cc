// Applying Wi-Fi changes, the device record and Wi-Fi change notifications:
// apply, defer, t5, watch.
#include <signal.h>
#include <sys/select.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "assist.h"
#include "bands.h"
#include "command.h"
#include "json_writer.h"
#include "services/device_service.h"
#include "services/wl_ssid_service.h"

namespace {

using tool::assist_call;
using apply_fn = int (*)(const char *);
using defer_fn = int (*)(const char *, int);
using set_t5_fn = int (*)(const unsigned char *, int, int);
using create_fn = int (*)();
using receive_fn = int (*)(int, wifi_change_info *);
using delete_fn = int (*)(int);

// The range is that of a 32-bit integer, so the narrowing cast keeps the value. On failure *out
// stays as the caller set it, and *problem is there for the usage error.
bool parse_int(const std::string &name, const std::string &text, int *out, std::string *problem)
{
    long long v = 0;
    if (!tool::parse_in_range(name, text, tool::INT32_RANGE, &v, problem))
        return false;
    *out = static_cast<int>(v);
    return true;
}

// aa:bb:cc:dd:ee:ff (or with '-').
bool parse_mac(const std::string &text, unsigned char mac[6])
{
    unsigned int b[6];
    char end = 0;
    // The starred separators are matched but not counted, so six hex pairs give exactly 6. A
    // character left over fills end and makes it 7, which is refused. The length test refuses
    // short groups that %2x would accept, such as a:b:c:d:e:f with its 11 characters. Each
    // separator is matched by itself, so ':' and '-' may be mixed.
    if (std::sscanf(text.c_str(), "%2x%*1[:-]%2x%*1[:-]%2x%*1[:-]%2x%*1[:-]%2x%*1[:-]%2x%c", &b[0], &b[1], &b[2],
                    &b[3], &b[4], &b[5], &end) != 6 ||
        text.size() != 17)
        return false;
    for (int i = 0; i < 6; ++i)
        mac[i] = static_cast<unsigned char>(b[i]);
    // The caller's mac is written just on this path; a refused text leaves it as it was,
    // uninitialized in t5, which returns before using it.
    return true;
}

int apply(tool::call_context &ctx, const tool::arg_list &args)
{
    if (args.size() != 1)
        return tool::usage_error("apply", "one band expected");
    auto call = ctx.fn<apply_fn>("set_ass_wifi_apply_immediately");
    if (!call)
        return tool::EXIT_NO_LIBRARY;
    // The band's text is passed on as typed: the tool keeps no list of bands here, so an unknown
    // one is answered by the library's result.
    const int result = call(args[0].c_str());
    // Success is any result of 0 or more. The confirmation comes before the result line, and a
    // negative result prints that line alone.
    if (result >= 0)
        ctx.out->confirm(args[0] + ": the Wi-Fi changes are applied (a Wi-Fi change message follows)");
    ctx.out->result(result);
    return tool::status_of(result);
}

int defer(tool::call_context &ctx, const tool::arg_list &args)
{
    int period = 0;
    std::string problem;
    if (args.size() != 2)
        return tool::usage_error("defer", "a band and a period expected");
    // A period of 0 or less goes to the library, to show its own answer.
    if (!parse_int("PERIOD", args[1], &period, &problem))
        return tool::usage_error("defer", problem);
    // Both arguments are settled before the lookup, so a bad PERIOD is a usage error whether or
    // not the library is present.
    auto call = ctx.fn<defer_fn>("set_ass_wifi_defer_timer_period");
    if (!call)
        return tool::EXIT_NO_LIBRARY;
    const int result = call(args[0].c_str(), period);
    if (result >= 0)
        ctx.out->confirm(args[0] + ": Wi-Fi changes deferred by " + std::to_string(period));
    ctx.out->result(result);
    return tool::status_of(result);
}

// The device service's result is its own: any non-zero one is a failure.
int t5(tool::call_context &ctx, const tool::arg_list &args)
{
    unsigned char mac[6];
    int a = 0, b = 0;
    std::string problem;
    if (args.size() != 3)
        return tool::usage_error("t5", "a MAC address (aa:bb:cc:dd:ee:ff) and two integers expected");
    if (!parse_mac(args[0], mac))
        return tool::usage_error("t5", "MAC: '" + args[0] + "' is not a hardware address aa:bb:cc:dd:ee:ff");
    // The || stops at the first bad number, so with both A and B wrong the message is about A.
    if (!parse_int("A", args[1], &a, &problem) || !parse_int("B", args[2], &b, &problem))
        return tool::usage_error("t5", problem);
    auto call = ctx.fn<set_t5_fn>("set_T5_info");
    if (!call)
        return tool::EXIT_NO_LIBRARY;
    const int result = call(mac, a, b);
    // These two answers fit the table registered for t5: 0 is success and -1 has its meaning in
    // t5_results. Other values are not in that table and take the path below.
    if (result == 0 || result == -1) {
        if (result == 0)
            ctx.out->confirm("device record sent: " + args[0] + " " + args[1] + " " + args[2]);
        ctx.out->result(result);
        return tool::status_of(result);
    }
    // Any other answer is the service's own refusal; a positive one has no
    // meaning in a result line, so it is said before it.
    const tool::result_meaning refused[] = {{result, "the device service refused the record"}, tool::results_end};
    if (result > 0)
        std::fprintf(stderr, "assist t5: the device service refused the record (it answered %d)\n", result);
    // A temporary sink in the same output form carries the one-entry table, so the result line
    // explains exactly this value. The table is a local array and has to outlive the call, which
    // it does here.
    tool::output_sink(ctx.out->json(), refused).result(result);
    // The status is fixed rather than derived with status_of, so an answer of 5 exits as a failure
    // just as -7 does.
    return tool::EXIT_FAILED;
}

// This is the type a signal handler may write while the main flow reads it; volatile makes the
// loop in watch load it anew on each pass.
volatile sig_atomic_t stop_watching = 0;

// The handler does nothing but set the flag, because printing or closing the socket is not
// permitted safely inside a signal handler. watch does that work after its loop.
void on_stop(int) { stop_watching = 1; }

int64_t now_ms()
{
    timespec ts{};
    // The monotonic clock is used since the value serves as a deadline: setting the system's date
    // during a watch neither shortens nor lengthens the wait.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Seconds and nanoseconds are joined into milliseconds: 12 s and 345678901 ns give 12345. The
    // widening comes before the multiplication, so a 32-bit time_t can't overflow it.
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// One change as it comes: a record of the text form, or a JSON line of its
// own (a program reading the stream gets each change at once).
void print_change(tool::output_sink &out, const wifi_change_info &change)
{
    const char *band = tool::band_name(change.band);
    if (out.json()) {
        // A writer is made for each change, so every line is a complete JSON object and doesn't
        // wait for the sink to finish its own output.
        tool::json_writer j;
        j.open().text("band", band).number("value", change.value).close();
        std::printf("%s\n", j.str().c_str());
    } else {
        out.begin_record();
        const std::string text = band;
        out.text("band", text.c_str(), text.size());
        out.number("value", change.value);
        out.end_record();
    }
    // Output to a pipe or file is buffered in blocks; without the flush a reader would get changes
    // late and in batches.
    std::fflush(stdout);
}

// The end of a watch: "result N" (JSON: its own line).
void print_end(tool::output_sink &out, int result)
{
    if (out.json()) {
        // The changes were written past the sink as separate lines, so the closing result gets a
        // fresh sink too, with the receive call's meanings.
        tool::output_sink(true, tool::results_of(tool::assist_call::wifi_change_msg_recv)).result(result);
        return;
    }
    // In the text form the meanings are those the sink holds at this moment, which watch may have
    // switched with use_results.
    out.result(result);
}

// Waits with select as a host does, prints each change as it comes, closes
// the socket. watch [N] [--seconds S]
int watch(tool::call_context &ctx, const tool::arg_list &args)
{
    long long wanted = 0, seconds = 0; // 0: until interrupted
    std::string problem;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--seconds") {
            if (i + 1 >= args.size())
                return tool::usage_error("watch", "--seconds needs a number of seconds");
            if (!tool::parse_in_range("--seconds", args[++i], {1, 86400}, &seconds, &problem))
                return tool::usage_error("watch", problem);
        } else if (!tool::parse_in_range("N", args[i], {1, INT32_MAX}, &wanted, &problem)) {
            return tool::usage_error("watch", problem);
        }
    }
    auto create = ctx.fn<create_fn>("create_nlk_grp_socket");
    auto receive = ctx.fn<receive_fn>("wifi_change_msg_recv");
    auto close_socket = ctx.fn<delete_fn>("del_nlk_grp_socket");
    if (!create || !receive || !close_socket)
        return tool::EXIT_NO_LIBRARY;
    // The wireless service posts every Wi-Fi change; without it none comes.
    // Where it listens is the platform's to say; this is its usual place.
    const char *poster = WL_SERVICE_SOCKET;
    if (!tool::peer_listens(poster)) {
        std::fprintf(stderr, "assist watch: no Wi-Fi change can come: the wireless service does not run (%s)%s\n",
                     tool::peer_state(poster).c_str(), seconds ? "; waiting all the same" : "");
        if (!seconds) {
            std::fprintf(stderr, "assist watch: start the system first, or give --seconds S to wait for it\n");
            return tool::EXIT_FAILED;
        }
    }
    const int fd = create();
    if (fd < 0) {
        std::fprintf(stderr, "assist watch: cannot subscribe to the Wi-Fi change messages: the event socket "
                             "did not open (%d)\n",
                     fd);
        ctx.out->result(fd);
        return tool::EXIT_FAILED;
    }
    struct sigaction sa {};
    sa.sa_handler = on_stop; // no SA_RESTART: select returns at once
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::fprintf(stderr, "assist watch: waiting for Wi-Fi changes\n");
    const int64_t end = seconds ? now_ms() + seconds * 1000 : 0;
    long long seen = 0;
    int result = 0;
    bool timed_out = false;
    while (!stop_watching && (wanted == 0 || seen < wanted)) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval wait{};
        if (end) {
            const int64_t left = end - now_ms();
            if (left <= 0) {
                timed_out = true;
                break;
            }
            wait.tv_sec = static_cast<time_t>(left / 1000);
            wait.tv_usec = static_cast<suseconds_t>(left % 1000 * 1000);
        }
        const int ready = select(fd + 1, &readable, nullptr, nullptr, end ? &wait : nullptr);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            std::fprintf(stderr, "assist watch: select failed: %s\n", std::strerror(errno));
            result = -1;
            break;
        }
        if (ready == 0)
            continue; // the bound is checked above
        wifi_change_info change{};
        const int got = receive(fd, &change);
        if (got < 0) {
            std::fprintf(stderr, "assist watch: receiving failed (%d)\n", got);
            ctx.out->use_results(tool::results_of(assist_call::wifi_change_msg_recv));
            result = got;
            break;
        }
        if (got == 0)
            continue; // another group or code
        ++seen;
        print_change(*ctx.out, change);
    }
    close_socket(fd);
    print_end(*ctx.out, result < 0 ? result : static_cast<int>(seen));
    if (result < 0)
        return tool::EXIT_FAILED;
    if (timed_out && wanted && seen < wanted) {
        std::fprintf(stderr, "assist watch: %lld of %lld changes came within %lld s\n", seen, wanted, seconds);
        return tool::EXIT_FAILED;
    }
    return tool::EXIT_OK;
}

// set_T5_info's own failure is a null address, which the tool never
// passes; every other result is the device service's own, and -1 is also
// what the transport gives when the service does not answer. So the meaning
// shown is the device service's.
const tool::result_meaning t5_results[] = {
    {-1, "the device service did not take the record", DEVICES_PATH}, tool::results_end};

// The && chain registers in the written order and stops at the first add that returns false,
// leaving the later commands unregistered. t5 has its own table because its results are not those
// of a library call.
const bool registered =
    tool::add({"apply", "  apply BAND                        apply the band's Wi-Fi changes now\n", apply,
               "Asks the wireless service to apply the band's pending Wi-Fi changes now.\n", tool::results_of(assist_call::set_ass_wifi_apply_immediately)}) &&
    tool::add({"defer", "  defer BAND PERIOD                 the band's deferral period of Wi-Fi changes\n", defer,
               "Sets how long the wireless service defers the band's Wi-Fi changes (PERIOD > 0,\n"
               "in the service's unit).\n",
               tool::results_of(assist_call::set_ass_wifi_defer_timer_period)}) &&
    tool::add({"t5", "  t5 MAC A B                        send the device record (MAC aa:bb:cc:dd:ee:ff)\n", t5,
               "Sends the device service the address and the two integers. Any result but 0 is\n"
               "the device service's own answer and a failure.\n",
               t5_results}) &&
    tool::add({"watch", "  watch [N] [--seconds S]           print Wi-Fi changes (N of them, or until interrupted)\n",
               watch,
               "Opens the Wi-Fi change event socket and prints each change as it comes (its band,\n"
               "2.4G or 5G, and the service's value; with --json one line per change), until N\n"
               "changes came, S seconds passed or SIGINT/SIGTERM. The result is the number of\n"
               "changes seen; fewer than N within S seconds exits 1. Without the wireless service,\n"
               "which posts every change, it says so and exits 1 at once unless S is given.\n"
               "What sends a change: a radio write (set-adv, set-wifi), an SSID record written\n"
               "(set-ssid, tavrin ssid set or put, tavrin skyvane key) and apply; nothing else\n"
               "does (no password, mode, schedule, WISP or device record change).\n",
               tool::results_of(assist_call::create_nlk_grp_socket)});

} // namespace
