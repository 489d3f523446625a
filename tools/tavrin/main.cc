// `tavrin`: drives the simulated router and talks to its programs from the
// shell. Each subcommand lives in a file of its own.
#include "command.h"

namespace tool {

int usage_error(const char *name, const std::string &message)
{
    const Command *c = tool_common::find<Run>(name);
    return tool_common::usage_failure("tavrin", name, c ? c->usage : "", message);
}

} // namespace tool

int main(int argc, char **argv)
{
    int status = 0;
    const tool::Command *c =
        tool_common::pick<tool::Run>("tavrin", "tavrin COMMAND [ARGS...]", argc, argv, 1, &status);
    if (!c)
        return status;
    return c->run(tool::Args(argv + 2, argv + argc));
}
