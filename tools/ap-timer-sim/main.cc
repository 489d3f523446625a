// `ap-timer-sim`: the simulated AP timer service as a process of its own.
// It serves the shared model on the service's socket until SIGTERM or
// SIGINT; its schedule is kept in a file, so a restart finds it again.
//
//   ap-timer-sim [--store FILE]
#include <cstdio>
#include <cstring>
#include <string>

#include "ap_timer_model.h"
#include "service_program.h"

int main(int argc, char **argv)
{
    std::string store = tavrin_sim::ap_timer_model::DEFAULT_STORE;
    if (argc == 3 && std::strcmp(argv[1], "--store") == 0) {
        store = argv[2];
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: ap-timer-sim [--store FILE]\n");
        return 2;
    }
    tavrin_sim::ap_timer_model model(store);
    return tavrin_sim::serve_program("ap-timer-sim", AP_TIMER_PATH, tavrin_sim::ap_timer_model::serve, &model);
}
