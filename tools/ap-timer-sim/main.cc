// `ap-timer-sim`: the simulated AP timer service as a process of its own.
// It serves the shared model on the service's socket until SIGTERM or
// SIGINT; its schedule is kept in a file, so a restart finds it again.
//
//   ap-timer-sim [--store FILE]
#include <cstdio>
#include <cstring>
#include <string>

#include "ap_timer_model.h"
#include "tavrin_host.h"

int main(int argc, char **argv)
{
    std::string store = tavrin_sim::ApTimerModel::kDefaultStore;
    if (argc == 3 && std::strcmp(argv[1], "--store") == 0) {
        store = argv[2];
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: ap-timer-sim [--store FILE]\n");
        return 2;
    }
    tavrin_sim::ApTimerModel model(store);
    const int fd = tavrin_host::service_listen(AP_TIMER_PATH);
    if (fd < 0) {
        std::fprintf(stderr, "ap-timer-sim: cannot listen on %s\n", AP_TIMER_PATH);
        return 1;
    }
    std::printf("ap-timer-sim: listening on %s\n", AP_TIMER_PATH);
    std::fflush(stdout);
    return tavrin_host::service_run(fd, tavrin_sim::ApTimerModel::serve, &model);
}
