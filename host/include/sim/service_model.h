// What every simulated platform service shares (the wireless, AP timer, WISP
// and device services): the simulation controls, the fail switch, serving
// the model as a program of its own and routing to it in-process. A model
// derives from service_model, answers its own commands in request() and
// puts its state back in clear_state().
//
// One model serves both ways of reaching it: its program (tools/*-sim,
// service_main) puts it behind its socket, and unit tests route requests to
// that path to it in-process with route_in_process(model).
//
// Besides its own commands every service answers three simulation
// controls, each with three integer arguments, so that a test or a person
// can steer a running service process too (`tavrin ipc --path PATH 61441
// COMMAND RESULT COUNT`):
//   CTL_FAIL (61441): arg 1 a command (0 = any), arg 2 a result, arg 3 a
//       count: the next `count` requests for that command answer `result`
//       (count <= 0: every one until a CTL_FAIL for that command with result
//       0). Each model says where its requests take the failure: all but
//       the device service before they change anything.
//   CTL_OWN (61442): the model's own control (own_control()).
//   CTL_RESET (61443): back to the first state (stored files removed) and no
//       failures.
// A control with another kind of argument answers the model's bad-request
// result. In-process tests may call fail() and reset() directly.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "tavrin_ipc.h"

namespace tavrin_sim {

class service_model {
public:
    static constexpr uint32_t CTL_FAIL = 0xF001;
    static constexpr uint32_t CTL_OWN = 0xF002;
    static constexpr uint32_t CTL_RESET = 0xF003;

    virtual ~service_model() = default;
    service_model(const service_model &) = delete;
    service_model &operator=(const service_model &) = delete;

    // The socket path the service answers at.
    const char *path() const { return path_; }

    // One request: the command and its three arguments (a kind-5 value is
    // the buffer's address). The service's result: 0 = success.
    int handle(uint32_t command, ipc_arg *args);
    // tavrin_host::service_handler_fn form; `context` is the model.
    static int serve(void *context, uint32_t command, ipc_arg *args);

    // The next `times` requests for `command` (0 = any) answer `result`;
    // times <= 0: every one; result 0 removes the failure of `command`. With
    // `scope` >= 0 only requests of that scope fail (the wireless service:
    // the band in argument 1).
    void fail(uint32_t command, int result, int times = 1, int scope = -1);
    // The first state: the model's own (clear_state()) and no failures.
    void reset();

protected:
    // `bad_request`: the service's answer to a malformed request.
    service_model(const char *path, int bad_request) : path_(path), bad_request_(bad_request) {}

    int bad_request() const { return bad_request_; }
    // The service's own commands: every request but the three controls.
    virtual int request(uint32_t command, ipc_arg *args) = 0;
    // CTL_OWN's three arguments; a service without one answers bad_request.
    virtual int own_control(int32_t a1, int32_t a2, int32_t a3);
    // Puts the model's state back to its first state, stored files removed.
    virtual void clear_state() = 0;
    // Whether a request for `command` of `scope` (-1 when it names none) is
    // to fail; then its result is in *result and one of `times` is used up.
    // A failure of the command itself comes before one of command 0.
    bool take_failure(uint32_t command, int scope, int *result);

private:
    struct failure_rule {
        int result;
        int times; // <= 0: for ever
        int scope; // < 0: any
    };
    const char *path_;
    int bad_request_;
    std::map<uint32_t, failure_rule> failures_;
};

// Routes requests to model.path() of this process to `model` through the
// test double (until tavrin_fake::reset()): qv_ipc to that path, and
// ipc_clientcall to the platform service whose endpoint it is.
void route_in_process(service_model &model);

// The body of a service's own program: listens at model.path(), prints
// "<name>: listening on <path>" once it serves (tests and scripts wait for
// that line), serves until SIGTERM or SIGINT and then removes its socket.
// Its exit status: 0 after a stop signal, 1 when it cannot listen.
int serve_program(const char *name, service_model &model);

// The value of a service program's one option, `name [OPTION VALUE]`, into
// *value (left as it is without the option); false, with a usage line on
// stderr, for any other command line.
bool program_option(int argc, char **argv, const char *name, const char *option, const char *metavar,
                    std::string *value);

// A service program's main: `model_type` made from the option's value
// (`value` without it) and served; 2 for a bad command line.
template <typename model_type>
int service_main(int argc, char **argv, const char *name, const char *option, const char *metavar,
                 std::string value)
{
    if (!program_option(argc, argv, name, option, metavar, &value))
        return 2;
    model_type model(value);
    return serve_program(name, model);
}

} // namespace tavrin_sim
