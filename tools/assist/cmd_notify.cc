// Applying Wi-Fi changes, the device record and Wi-Fi change notifications:
// apply, defer, t5, watch.
#include <signal.h>
#include <sys/select.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "assist.h"
#include "command.h"
#include "services/device_service.h"

namespace {

using tool::assist_call;
using apply_fn = int (*)(const char *);
using defer_fn = int (*)(const char *, int);
using set_t5_fn = int (*)(const unsigned char *, int, int);
using create_fn = int (*)();
using receive_fn = int (*)(int, wifi_change_info *);
using delete_fn = int (*)(int);

bool parse_int(const std::string &text, int *out)
{
    long long v = 0;
    if (!tool::parse_number(text, &v) || v < INT32_MIN || v > INT32_MAX)
        return false;
    *out = static_cast<int>(v);
    return true;
}

// aa:bb:cc:dd:ee:ff (or with '-').
bool parse_mac(const std::string &text, unsigned char mac[6])
{
    unsigned int b[6];
    char end = 0;
    if (std::sscanf(text.c_str(), "%2x%*1[:-]%2x%*1[:-]%2x%*1[:-]%2x%*1[:-]%2x%*1[:-]%2x%c", &b[0], &b[1], &b[2],
                    &b[3], &b[4], &b[5], &end) != 6 ||
        text.size() != 17)
        return false;
    for (int i = 0; i < 6; ++i)
        mac[i] = static_cast<unsigned char>(b[i]);
    return true;
}

int apply(tool::call_context &ctx, const tool::arg_list &args)
{
    if (args.size() != 1)
        return tool::usage_error("apply", "one band expected");
    auto call = ctx.fn<apply_fn>("set_ass_wifi_apply_immediately");
    if (!call)
        return tool::EXIT_NO_LIBRARY;
    const int result = call(args[0].c_str());
    ctx.out->result(result);
    return tool::status_of(result);
}

int defer(tool::call_context &ctx, const tool::arg_list &args)
{
    int period = 0;
    if (args.size() != 2 || !parse_int(args[1], &period))
        return tool::usage_error("defer", "a band and a period expected");
    auto call = ctx.fn<defer_fn>("set_ass_wifi_defer_timer_period");
    if (!call)
        return tool::EXIT_NO_LIBRARY;
    const int result = call(args[0].c_str(), period);
    ctx.out->result(result);
    return tool::status_of(result);
}

// The device service's result is its own: any non-zero one is a failure.
int t5(tool::call_context &ctx, const tool::arg_list &args)
{
    unsigned char mac[6];
    int a = 0, b = 0;
    if (args.size() != 3 || !parse_mac(args[0], mac) || !parse_int(args[1], &a) || !parse_int(args[2], &b))
        return tool::usage_error("t5", "a MAC address (aa:bb:cc:dd:ee:ff) and two integers expected");
    auto call = ctx.fn<set_t5_fn>("set_T5_info");
    if (!call)
        return tool::EXIT_NO_LIBRARY;
    const int result = call(mac, a, b);
    if (result == 0 || result == -1) {
        ctx.out->result(result);
        return tool::status_of(result);
    }
    // Any other answer is the service's own refusal; a positive one has no
    // meaning in a result line, so it is said before it.
    const tool::result_meaning refused[] = {{result, "the device service refused the record"}, tool::results_end};
    if (result > 0)
        std::fprintf(stderr, "assist t5: the device service refused the record (it answered %d)\n", result);
    tool::output_sink(ctx.out->json(), refused).result(result);
    return tool::EXIT_FAILED;
}

volatile sig_atomic_t stop_watching = 0;

void on_stop(int) { stop_watching = 1; }

// Waits with select as a host does, prints each change, closes the socket.
int watch(tool::call_context &ctx, const tool::arg_list &args)
{
    int wanted = 0; // 0: until interrupted
    if (args.size() > 1 || (args.size() == 1 && (!parse_int(args[0], &wanted) || wanted <= 0)))
        return tool::usage_error("watch", "a positive count expected");
    auto create = ctx.fn<create_fn>("create_nlk_grp_socket");
    auto receive = ctx.fn<receive_fn>("wifi_change_msg_recv");
    auto close_socket = ctx.fn<delete_fn>("del_nlk_grp_socket");
    if (!create || !receive || !close_socket)
        return tool::EXIT_NO_LIBRARY;
    const int fd = create();
    if (fd < 0) {
        std::fprintf(stderr, "assist watch: cannot open the event socket (%d)\n", fd);
        ctx.out->result(fd);
        return tool::EXIT_FAILED;
    }
    struct sigaction sa {};
    sa.sa_handler = on_stop; // no SA_RESTART: select returns at once
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::fprintf(stderr, "assist watch: waiting for Wi-Fi changes\n");
    int seen = 0, result = 0;
    while (!stop_watching && (wanted == 0 || seen < wanted)) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        const int ready = select(fd + 1, &readable, nullptr, nullptr, nullptr);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            std::fprintf(stderr, "assist watch: select failed: %s\n", std::strerror(errno));
            result = -1;
            break;
        }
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
        ctx.out->begin_record();
        ctx.out->number("band", change.band);
        ctx.out->number("value", change.value);
        ctx.out->end_record();
        std::fflush(stdout);
    }
    close_socket(fd);
    ctx.out->result(result < 0 ? result : seen);
    return tool::status_of(result);
}

// set_T5_info's own failure is a null address, which the tool never
// passes; every other result is the device service's own, and -1 is also
// what the transport gives when the service does not answer. So the meaning
// shown is the device service's.
const tool::result_meaning t5_results[] = {
    {-1, "the device service did not take the record", DEVICES_PATH}, tool::results_end};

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
    tool::add({"watch", "  watch [N]                         print Wi-Fi changes (N of them, or until interrupted)\n",
               watch,
               "Opens the Wi-Fi change event socket, prints each change (band 0 = 2.4G, 1 = 5G,\n"
               "and the service's value) and ends after N changes or at SIGINT/SIGTERM. The\n"
               "result is the number of changes seen.\n",
               tool::results_of(assist_call::create_nlk_grp_socket)});

} // namespace
