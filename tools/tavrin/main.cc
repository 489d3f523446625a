// `tavrin`: drives the simulated router and talks to its programs from the
// shell. Each subcommand lives in a file of its own.
#include "command.h"

namespace tool {

int usage_error(const char *name, const std::string &message)
{
    return tool::usage_failure("tavrin", name, message);
}

} // namespace tool

int main(int argc, char **argv)
{
    int status = 0;
    const tool::subcommand_desc *c =
        tool::pick<tool::run_fn>("tavrin", "tavrin COMMAND [ARGS...]", argc, argv, 1, &status);
    if (!c)
        return status;
    return c->run(tool::arg_list(argv + 2, argv + argc));
}
