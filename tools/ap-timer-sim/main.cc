// `ap-timer-sim`: the simulated AP timer service as a process of its own.
// It serves the shared model on the service's socket until SIGTERM or
// SIGINT; its schedule is kept in a file, so a restart finds it again.
//
//   ap-timer-sim [--store FILE]
#include "sim/ap_timer_model.h"

int main(int argc, char **argv)
{
    using tavrin_sim::ap_timer_model;
    return tavrin_sim::service_main<ap_timer_model>(argc, argv, "ap-timer-sim", "--store", "FILE",
                                                    ap_timer_model::DEFAULT_STORE);
}
