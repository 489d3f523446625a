// `device-sim`: the simulated device service as a process of its own. It
// serves the shared model on the service's socket until SIGTERM or SIGINT;
// the records it got are kept in a file, so a restart finds them again.
//
//   device-sim [--store FILE]
#include "sim/device_model.h"

int main(int argc, char **argv)
{
    return tavrin_sim::service_main<tavrin_sim::device_model>(argc, argv, "device-sim", "--store", "FILE",
                                                              tavrin_sim::DEVICE_STORE);
}
