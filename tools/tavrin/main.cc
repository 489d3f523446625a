// `tavrin`: drives the simulated router and talks to its programs from the
// shell. Each subcommand lives in a file of its own.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "command.h"

namespace tool {
namespace {

std::vector<Command> &commands()
{
    static std::vector<Command> all;
    return all;
}

int usage()
{
    std::fprintf(stderr, "usage:\n");
    for (const Command &c : commands())
        std::fprintf(stderr, "%s", c.usage);
    return 2;
}

} // namespace

bool add(const Command &command)
{
    commands().push_back(command);
    return true;
}

} // namespace tool

int main(int argc, char **argv)
{
    if (argc < 2)
        return tool::usage();
    tool::Args args(argv + 2, argv + argc);
    for (const tool::Command &c : tool::commands())
        if (std::strcmp(c.name, argv[1]) == 0)
            return c.run(args);
    return tool::usage();
}
