// The exported platform calls whose work is wholly the core's, for a
// platform library without a test double: each calls the core and nothing
// else. The simulated router defines these itself, journalling each call
// for its double first (host/tavrin/*_calls.cc).
#include <stdarg.h>

#include "tavrin_cgi.h"
#include "tavrin_console.h"
#include "tavrin_core.h"
#include "tavrin_util.h"

extern "C" {

int qv_ipc(const char *path, uint32_t command, int argc, struct ipc_arg *arg1, struct ipc_arg *arg2,
           struct ipc_arg *arg3)
{
    return core_ipc_call(path, command, argc, arg1, arg2, arg3);
}

int kw_ipcserver_init2(const char *path, ipc_handler handler) { return core_ipc_server_open(path, handler); }

int ipc_server_accept2(void) { return core_ipc_server_step(); }

int ipc_server_set_rules(const struct ipc_command_rule *rules, uint32_t count)
{
    return core_ipc_server_set_rules(rules, count);
}

int nlk_start_msg(int, int) { return core_nlk_start_msg(); }

int __nlk_msg_init(struct nlk_handle *handle, uint32_t group_mask, int, int)
{
    return core_nlk_msg_init(handle, group_mask);
}

int nlk_msg_recv(struct nlk_handle *handle, void *buffer, uint32_t size)
{
    return core_nlk_msg_recv(handle, buffer, size);
}

int nlk_msg_close(struct nlk_handle *handle) { return core_nlk_msg_close(handle); }

int msg_send_once(int type, const void *payload, int length) { return core_msg_send_once(type, payload, length); }

struct txt_head *txt_head_add(struct txt_list *parent, void *base, const char *name, uint32_t count, uint32_t size)
{
    return core_txt_head_add(parent, base, name, count, size);
}

int txt_add(struct txt_list *keys, const char *name, uint32_t width, uint32_t type, uint32_t offset)
{
    return core_txt_add(keys, name, width, type, offset);
}

int igd_time_union_param_init(struct txt_list *keys, struct time_union *entry, uint32_t offset)
{
    return core_igd_time_union_param_init(keys, entry, offset);
}

FILE *load_openparamefile(const char *path) { return core_load_openparamefile(path); }

int txt_read_parame(FILE *stream, struct txt_list *root) { return core_txt_read_parame(stream, root); }

int save_openparamefile(const char *path) { return core_save_openparamefile(path); }

int txt_write_parame(int fd, struct txt_list *root) { return core_txt_write_parame(fd, root); }

int save_param(void) { return core_save_param(); }

int console_printf(const char *format, ...)
{
    char line[CORE_CONSOLE_LINE];
    va_list args;
    va_start(args, format);
    const int length = core_console_format(line, format, args);
    va_end(args);
    return length < 0 ? -1 : core_console_put(line, static_cast<size_t>(length));
}

int call_cgi(const char *path, const char *text, int flags) { return core_call_cgi(path, text, flags); }

int igd_exec(const char *format, ...)
{
    char command[CORE_SHELL_COMMAND];
    va_list args;
    va_start(args, format);
    const int formatted = core_shell_format(command, format, args);
    va_end(args);
    return formatted < 0 ? -1 : core_shell_run(command);
}

int ip_check_valid(const char *text) { return core_ip_check_valid(text); }

uint32_t str2ip(const char *text) { return core_str2ip(text); }

int ip_mask_set(char *dst, const char *mask) { return core_ip_mask_set(dst, mask); }

int ip_mask_check(uint32_t addr, uint32_t mask) { return core_ip_mask_check(addr, mask); }

int igd_time_is_on(const struct time_union *window, const struct tm *now) { return core_igd_time_is_on(window, now); }

} // extern "C"
