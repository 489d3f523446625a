#include "main_loop.h"

#include <sys/select.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "control.h"
#include "module_table.h"
#include "orvane/orvane_rules.h"
#include "persistence.h"
#include "tavrin_console.h"
#include "tavrin_ipc.h"
#include "tavrin_time.h"

uint32_t uptime_now = 0;
uint32_t last_tick_second = 0;
uint32_t last_save_uptime = 0;

namespace {

uint32_t word_at(const uint8_t *message, size_t offset)
{
    uint32_t word;
    std::memcpy(&word, message + offset, sizeof word);
    return word;
}

} // namespace

int daemon_tick()
{
    const uint32_t second = static_cast<uint32_t>(time(nullptr));
    if (second == last_tick_second)
        return -1;
    last_tick_second = second;
    uptime_now = get_run_time();
    if (config_dirty != 0 && static_cast<uint32_t>(uptime_now - last_save_uptime) >= 3u) {
        config_save();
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
    std::memset(buffer, 0, EVENT_BUFFER_SIZE);
    nlk_msg_recv(events, buffer, EVENT_BUFFER_SIZE); // a failed read goes on as a zeroed message
    if (word_at(buffer, NLK_GROUP_OFFSET) == 8 && word_at(buffer, 0) == 3) {
        control_entry(CTRL_STOP, nullptr, 0, 0);
        control_entry(CTRL_SAVE, nullptr, 0, 0);
        std::exit(0);
    }
    event_dispatch(buffer);
}

int daemon_start(nlk_handle *events)
{
    control_entry(CTRL_INIT, nullptr, 0, 0);
    control_entry(CTRL_SCHEMA, nullptr, 0, 0);
    control_entry(CTRL_LOAD, nullptr, 0, 0);
    control_entry(CTRL_START, nullptr, 0, 0);
    nlk_start_msg(2, 0);
    std::memset(events, 0, sizeof *events);
    events->fd = -1;
    __nlk_msg_init(events, EVENT_GROUPS, 0, 0);
    kw_ipcserver_init2(IPC_PATH, control_entry);
    if (ipc_server_set_rules) // optional in the platform library
        ipc_server_set_rules(orvane_command_rules, ORVANE_COMMAND_RULE_COUNT);
    return (events->fd >= 0 && g_ipcserver_sock >= 0) ? 0 : -1;
}

void daemon_pass(nlk_handle *events, uint8_t *buffer)
{
    process_timer();
    daemon_tick();
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(events->fd, &readable);
    FD_SET(g_ipcserver_sock, &readable);
    timeval timeout{0, LOOP_WAIT_US};
    const int highest = events->fd > g_ipcserver_sock ? events->fd : g_ipcserver_sock;
    const int ready = select(highest + 1, &readable, nullptr, nullptr, &timeout);
    if (ready <= 0)
        return; // EINTR, EAGAIN, a timeout, or another failure: next pass
    if (FD_ISSET(g_ipcserver_sock, &readable))
        ipc_server_accept2();
    if (FD_ISSET(events->fd, &readable))
        event_intake(events, buffer);
}

void daemon_main()
{
    static nlk_handle events;
    static uint8_t buffer[EVENT_BUFFER_SIZE];
    if (daemon_start(&events) != 0) {
        // The loop needs both descriptors; without them the daemon cannot work.
        console_printf("orvane: cannot open the event or IPC socket\n");
        std::exit(1);
    }
    for (;;)
        daemon_pass(&events, buffer);
}
