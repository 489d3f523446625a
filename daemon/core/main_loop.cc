#include "main_loop.h"

#include <fcntl.h>
#include <sys/select.h>
#include <unistd.h>

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "control.h"
#include "orvane/orvane_rules.h"
#include "persistence.h"
#include "tavrin_console.h"
#include "tavrin_ipc.h"
#include "tavrin_time.h"

uint32_t uptime_now = 0;
uint32_t last_tick_second = 0;
uint32_t last_save_uptime = 0;
int stop_signal_fd = -1;

namespace {

int wake_fd = -1;

// Async-signal-safe: one byte into a non-blocking pipe. A full pipe already
// holds a wake-up, so a failed write loses nothing.
void on_stop_signal(int)
{
    const int saved = errno;
    const char byte = 1;
    ssize_t ignored = write(wake_fd, &byte, 1);
    (void)ignored;
    errno = saved;
}

} // namespace

void daemon_shutdown()
{
    control_entry(CTRL_STOP, nullptr, 0, 0);
    control_entry(CTRL_SAVE, nullptr, 0, 0);
    console_printf("orvane: stopped\n");
    exit(0);
}

int stop_signals_catch()
{
    if (stop_signal_fd >= 0)
        return 0; // a second start keeps the first pipe
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    stop_signal_fd = ends[0];
    wake_fd = ends[1];
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Installed over an inherited SIG_IGN too: a shell starts background
    // programs with SIGINT ignored, and Ctrl-C is still meant to stop us.
    if (sigaction(SIGTERM, &action, nullptr) != 0 || sigaction(SIGINT, &action, nullptr) != 0)
        return -1;
    return 0;
}

int daemon_tick()
{
    const uint32_t second = static_cast<uint32_t>(time(nullptr));
    if (second == last_tick_second)
        return -1;
    last_tick_second = second;
    uptime_now = get_run_time();
    if (config_dirty != 0 && static_cast<uint32_t>(uptime_now - last_save_uptime) >= AUTOSAVE_INTERVAL_S) {
        config_autosave(); // writes only what the file does not hold already
        last_save_uptime = uptime_now;
    }
    return control_dispatch(CTRL_TICK, nullptr, 0, 0);
}

int event_dispatch(const uint8_t *message)
{
    int result = 0;
    for (int position = 0; position < MODULE_COUNT; ++position) {
        const module_desc *m = module_at(position);
        if (m && m->event)
            result = m->event(message);
    }
    return result;
}

void event_intake(nlk_handle *events, uint8_t *buffer)
{
    memset(buffer, 0, EVENT_BUFFER_SIZE);
    nlk_msg_recv(events, buffer, EVENT_BUFFER_SIZE); // a failed read goes on as a zeroed message
    if (event_word(buffer, NLK_GROUP_OFFSET) == NLK_GROUP_SYSTEM &&
        event_word(buffer, 0) == SYSTEM_EVENT_SHUTDOWN)
        daemon_shutdown();
    event_dispatch(buffer);
}

int daemon_start(nlk_handle *events)
{
    control_entry(CTRL_INIT, nullptr, 0, 0);
    control_entry(CTRL_SCHEMA, nullptr, 0, 0);
    control_entry(CTRL_LOAD, nullptr, 0, 0);
    control_entry(CTRL_START, nullptr, 0, 0);
    nlk_start_msg(2, 0);
    memset(events, 0, sizeof *events);
    events->fd = -1;
    errno = 0;
    if (__nlk_msg_init(events, EVENT_GROUPS, 0, 0) != 0 || events->fd < 0) {
        console_printf("orvane: cannot open the event socket (groups 5, 6, 8): %s\n",
                       errno ? strerror(errno) : "the platform refused");
        return -1;
    }
    errno = 0;
    if (kw_ipcserver_init2(IPC_PATH, control_entry) != 0 || g_ipcserver_sock < 0) {
        console_printf("orvane: cannot open the IPC socket %s: %s\n", IPC_PATH,
                       errno ? strerror(errno) : "the platform refused");
        return -1;
    }
    if (ipc_server_set_rules) // optional in the platform library
        ipc_server_set_rules(orvane_command_rules, ORVANE_COMMAND_RULE_COUNT);
    if (stop_signals_catch() != 0) {
        console_printf("orvane: cannot catch SIGTERM and SIGINT: %s\n", strerror(errno));
        return -1;
    }
    return 0;
}

void daemon_pass(nlk_handle *events, uint8_t *buffer)
{
    process_timer();
    daemon_tick();
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(events->fd, &readable);
    FD_SET(g_ipcserver_sock, &readable);
    int highest = events->fd > g_ipcserver_sock ? events->fd : g_ipcserver_sock;
    if (stop_signal_fd >= 0) {
        FD_SET(stop_signal_fd, &readable);
        highest = stop_signal_fd > highest ? stop_signal_fd : highest;
    }
    timeval timeout{0, LOOP_WAIT_US};
    const int ready = select(highest + 1, &readable, nullptr, nullptr, &timeout);
    if (ready <= 0)
        return; // EINTR (a stop signal: its byte waits for the next pass), a timeout
    if (stop_signal_fd >= 0 && FD_ISSET(stop_signal_fd, &readable))
        daemon_shutdown();
    if (FD_ISSET(g_ipcserver_sock, &readable))
        ipc_server_accept2();
    if (FD_ISSET(events->fd, &readable))
        event_intake(events, buffer);
}

void daemon_main()
{
    static nlk_handle events;
    static uint8_t buffer[EVENT_BUFFER_SIZE];
    if (daemon_start(&events) != 0)
        exit(1); // daemon_start said which socket and why
    console_printf("orvane: ready on %s\n", IPC_PATH);

    for (;;)
        daemon_pass(&events, buffer);
}
