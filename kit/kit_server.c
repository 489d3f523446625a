/*
 * Runs the library's IPC server in a forked child, so that a check can act as its client and then
 * read what the handler saw. server_start maps the log before the fork; the child opens the
 * server, hands over the rules if it was given some, signs through the ready pipe and serves until
 * the control pipe closes. Findings come back through the shared log, and the exit status tells
 * server_stop whether the child was still serving.
 */
#define _GNU_SOURCE
#include "kit_server.h"

#include <errno.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include "contract.h"
#include "library.h"

static struct server_log *g_log;
static const struct ipc_command_rule *g_rules;

static void echo(const uint8_t *copy, uint8_t *reply, uint32_t length, unsigned seed)
{
    ++g_log->echo_calls;
    long at = pattern_mismatch(copy, length, seed);
    g_log->echo_mismatch = (int32_t)at;
    g_log->echo_padding = -1;
    /* With length 10 this looks at bytes 10 up to IPC_MIN_HANDLER_COPY - 1; from that length on
       there is no padding to look at and -1 stays. */
    for (uint32_t i = length; i < IPC_MIN_HANDLER_COPY; ++i)
        if (copy[i] != 0) {
            g_log->echo_padding = (int32_t)i;
            break;
        }
    /* Comes last because both callers pass one buffer as copy and reply: filling it earlier would
       overwrite the bytes to be compared. */
    fill_pattern(reply, length, seed + 1);
}

static int kit_handler(uint32_t command, void *arg1, int32_t arg2, int32_t arg3)
{
    ++g_log->handled;
    switch (command) {
    case KIT_CMD_RESULT:
        return arg2;
    case KIT_CMD_ARGS:
        g_log->arg1 = (uint64_t)(uintptr_t)arg1;
        g_log->arg2 = arg2;
        g_log->arg3 = arg3;
        return 0;
    case KIT_CMD_ECHO:
        if (arg1 && arg2 > 0)
            echo(arg1, arg1, (uint32_t)arg2, (unsigned)arg3);
        return 0;
    case KIT_CMD_ECHO_LED:
        if (arg1)
            echo(arg1, arg1, KIT_ECHO_LED_SIZE, KIT_ECHO_LED_SEED);
        return 0;
    case KIT_CMD_SLOW:
        sleep_ms(arg2);
        return 0;
    case KIT_CMD_RULES:
        return library_has("ipc_server_set_rules") ? ipc_server_set_rules(g_rules, (uint32_t)arg2) : -100;
    default:
        /* The bound keeps the index inside the array: 2047 is the last command counted, and 2048
           is answered 0 with only `handled` raised. */
        if (command < KIT_COUNTED)
            ++g_log->counted[command];
        return 0;
    }
}

static void serve(int control)
{
    for (;;) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(control, &readable);
        /* Read afresh for every wait: it may change after each step. */
        const int sock = g_ipcserver_sock;
        FD_SET(sock, &readable);
        int highest = control > sock ? control : sock;
        struct timeval timeout = {0, 100000};
        int ready = select(highest + 1, &readable, NULL, NULL, &timeout);
        if (ready < 0 && errno != EINTR)
            _exit(3);
        if (ready <= 0)
            continue;
        if (FD_ISSET(control, &readable))
            _exit(0); /* the check closed its end */
        if (FD_ISSET(sock, &readable))
            ipc_server_accept2();
    }
}

static void run_server(const char *path, const struct ipc_command_rule *rules, uint32_t count, int control,
                       int ready)
{
    child_detach();
    g_rules = rules;
    g_log->init_result = kw_ipcserver_init2(path, kit_handler);
    g_log->sock_after = g_ipcserver_sock;
    if (g_log->init_result == 0 && rules && library_has("ipc_server_set_rules"))
        g_log->rules_result = ipc_server_set_rules(rules, count);
    const char sign = 1;
    ssize_t ignored = write(ready, &sign, 1);
    (void)ignored;
    close(ready);
    if (g_log->init_result != 0 || g_ipcserver_sock < 0)
        _exit(2);
    serve(control);
}

int server_start(struct kit_server *server, const char *path, const struct ipc_command_rule *rules,
                 uint32_t count)
{
    memset(server, 0, sizeof *server);
    /* Set before anything can fail, since the caller stops the server in either case: the zeros of
       memset would make server_stop close descriptor 0. */
    server->pid = -1;
    server->control = -1;
    /* Shared, so that what the child writes after the fork reaches the check. server_stop leaves
       it mapped, so the log can still be read afterwards. */
    void *shared = mmap(NULL, sizeof *g_log, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED)
        return -100;
    server->log = g_log = shared;
    memset(g_log, 0, sizeof *g_log);
    g_log->init_result = -100;
    g_log->rules_result = -100;
    g_log->echo_mismatch = g_log->echo_padding = -1;

    int control[2], ready[2];
    if (pipe(control) != 0)
        return -100;
    if (pipe(ready) != 0) {
        close(control[0]);
        close(control[1]);
        return -100;
    }
    step("kw_ipcserver_init2");
    const pid_t pid = fork();
    if (pid == 0) {
        /* A write end left open in the child would keep the control pipe from ever reaching end of
           file, and serve would not notice that the check closed its end. */
        close(control[1]);
        close(ready[0]);
        run_server(path, rules, count, control[0], ready[1]);
        _exit(0);
    }
    close(control[0]);
    /* Without this copy, a child that dies before its sign leaves end of file: read gives 0 bytes,
       `sign` stays 0 and the result is -100. */
    close(ready[1]);
    server->pid = pid;
    server->control = control[1];
    if (pid < 0) {
        close(ready[0]);
        return -100;
    }
    char sign = 0;
    if (readable_within(ready[0], 10000)) {
        ssize_t ignored = read(ready[0], &sign, 1);
        (void)ignored;
    }
    close(ready[0]);
    return sign ? g_log->init_result : -100;
}

int server_start_or_fail(struct kit_server *server, const char *path, const struct ipc_command_rule *rules,
                         uint32_t count, struct outcome *out)
{
    int r = server_start(server, path, rules, count);
    if (r != 0) {
        server_stop(server);
        fail(out, "kw_ipcserver_init2 returned %d: no server to check against", r);
        return -1;
    }
    return 0;
}

int server_stop(struct kit_server *server)
{
    int alive = 0;
    if (server->control >= 0)
        close(server->control);
    server->control = -1;
    if (server->pid > 0) {
        int status = 0;
        /* Status 0 comes from serve seeing the control pipe closed. Exit 2 (no server opened),
           exit 3 (select failed), a signal or a child still busy after 3 s all give 0 here. */
        if (wait_child(server->pid, 3000, &status))
            alive = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        else
            end_child(server->pid);
    }
    server->pid = -1;
    return alive;
}
