/*
 * Sorts each request into a simulation control, answered here, or a service command, passed to
 * request(). Controls never reach request(), so an injected failure cannot block them; request()
 * asks take_failure() itself. In-process routes and the socket server both end in handle().
 */
#include "sim/service_model.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "tavrin_fake.h"
#include "tavrin_host.h"

namespace tavrin_sim {

int service_model::handle(uint32_t command, ipc_arg *args)
{
    if (!args)
        return bad_request_;
    // Passed on before the integer check below, because a service command may carry buffers.
    if (command != CTL_FAIL && command != CTL_OWN && command != CTL_RESET)
        return request(command, args);
    for (int i = 0; i < 3; ++i)
        if (args[i].kind != IPC_KIND_INT)
            return bad_request_;
    const auto value = [args](int i) { return static_cast<int32_t>(args[i].value); };
    switch (command) {
    case CTL_FAIL:
        fail(static_cast<uint32_t>(value(0)), value(1), value(2));
        return 0;
    case CTL_OWN:
        return own_control(value(0), value(1), value(2));
    default: // CTL_RESET
        reset();
        return 0;
    }
}

int service_model::serve(void *context, uint32_t command, ipc_arg *args)
{
    // `context` must have been made from a service_model pointer, as serve_program() does, for
    // this cast to be valid.
    return static_cast<service_model *>(context)->handle(command, args);
}

int service_model::own_control(int32_t, int32_t, int32_t) { return bad_request_; }

void service_model::fail(uint32_t command, int result, int times, int scope)
{
    if (result == 0)
        failures_.erase(command);
    else
        failures_[command] = failure_rule{result, times, scope};
}

bool service_model::take_failure(uint32_t command, int scope, int *result)
{
    // The command's own rule comes first. One whose scope does not match is passed over without
    // being used up, and the rule for 0 gets its turn.
    for (uint32_t key : {command, 0u}) {
        auto it = failures_.find(key);
        if (it == failures_.end())
            continue;
        failure_rule &f = it->second;
        if (f.scope >= 0 && scope != f.scope)
            continue;
        *result = f.result;
        // Erasing ends the life of `f`, so its result is copied out before this.
        if (f.times > 0 && --f.times == 0)
            failures_.erase(it);
        return true;
    }
    return false;
}

void service_model::reset()
{
    clear_state();
    failures_.clear();
}

void route_in_process(service_model &model)
{
    // The route holds a reference, so the model must outlive it.
    tavrin_fake::route(model.path(), [&model](uint32_t command, ipc_arg *args) { return model.handle(command, args); });
}

int serve_program(const char *name, service_model &model)
{
    const int fd = tavrin_host::service_listen(model.path());
    if (fd < 0) {
        std::fprintf(stderr, "%s: cannot listen on %s\n", name, model.path());
        return 1;
    }
    std::printf("%s: listening on %s\n", name, model.path());
    // Output to a pipe is buffered, and a script waiting for this line would not see it while the
    // service runs.
    std::fflush(stdout);
    const int status = tavrin_host::service_run(fd, service_model::serve, &model);
    close(fd);
    unlink(model.path());
    return status;
}

bool program_option(int argc, char **argv, const char *name, const char *option, const char *metavar,
                    std::string *value)
{
    if (argc == 3 && std::strcmp(argv[1], option) == 0) {
        *value = argv[2];
        return true;
    }
    // Without arguments *value is left alone, so the caller's default stands.
    if (argc == 1)
        return true;
    std::fprintf(stderr, "usage: %s [%s %s]\n", name, option, metavar);
    return false;
}

} // namespace tavrin_sim
