// orvane-route: the static route facility's domestic list (daemon/route)
// loaded into table 40 from a shell, on this library: the stock router has
// no tool of the simulation. Written like the deliverables: C headers only,
// nothing of the C++ runtime.
//
//   orvane-route load IFNAME
//
// Loads DOMESTIC_LIST_PATH through IFNAME's gateway (static_route_table_add,
// the facility's own code). Prints "result R"; exit status 0 when the load
// answered 0, 1 when it failed, 2 for a wrong command line. The facility's
// reasons go to the platform's console.
#include <stdio.h>
#include <string.h>

#include "static_route.h"

int main(int argc, char **argv)
{
    if (argc != 3 || strcmp(argv[1], "load") != 0 || argv[2][0] == '\0') {
        fprintf(stderr, "usage: %s load IFNAME (the list %s into table %d via IFNAME's gateway)\n", argv[0],
                DOMESTIC_LIST_PATH, STATIC_ROUTE_TABLE);
        return 2;
    }
    const int result = static_route_table_add(argv[2]);
    printf("result %d\n", result);
    return result == 0 ? 0 : 1;
}
