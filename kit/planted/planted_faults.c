/* A deliberately broken libtavrin.so, built only to test the contract kit:
 * the host platform library with the faults below planted at its exported
 * calls. Each fault call X is compiled under the name planted_real_X
 * (kit/CMakeLists.txt renames them in every source of the library) and the
 * X defined here breaks it; ipc_server_set_rules and qv_ifname2if are
 * renamed and not defined, so the library lacks them. kit/verdicts/planted.txt
 * lists the kit's verdict of every line against it. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "tavrin_cgi.h"
#include "tavrin_event.h"
#include "tavrin_ipc.h"
#include "tavrin_param.h"
#include "tavrin_time.h"

#undef qv_ipc
#undef kw_ipcserver_init2
#undef get_run_time
#undef igd_time_is_on
#undef txt_add
#undef load_openparamefile
#undef nlk_msg_recv
#undef call_cgi

int qv_ipc(const char *path, uint32_t command, int argc, struct ipc_arg *arg1, struct ipc_arg *arg2,
           struct ipc_arg *arg3);
int kw_ipcserver_init2(const char *path, ipc_handler handler);
uint32_t get_run_time(void);
int igd_time_is_on(const struct time_union *window, const struct tm *now);
int txt_add(struct txt_list *keys, const char *name, uint32_t width, uint32_t type, uint32_t offset);
FILE *load_openparamefile(const char *path);
int nlk_msg_recv(struct nlk_handle *handle, void *buffer, uint32_t size);
int call_cgi(const char *path, const char *text, int flags);

/* A kind-5 reply never reaches argument 1: its buffer is as the caller
 * sent it. */
int qv_ipc(const char *path, uint32_t command, int argc, struct ipc_arg *arg1, struct ipc_arg *arg2,
           struct ipc_arg *arg3)
{
    void *sent = NULL;
    if (argc >= 1 && arg1 && arg1->kind == IPC_KIND_BUFFER && arg1->value && arg1->length &&
        (sent = malloc(arg1->length)) != NULL)
        memcpy(sent, (void *)(uintptr_t)arg1->value, arg1->length);
    int r = planted_real_qv_ipc(path, command, argc, arg1, arg2, arg3);
    if (sent) {
        memcpy((void *)(uintptr_t)arg1->value, sent, arg1->length);
        free(sent);
    }
    return r;
}

/* A handler's failure reaches the client as 0, and anyone may connect to
 * the server's socket. */
static ipc_handler g_handler;

static int swallowing_handler(uint32_t command, void *arg1, int32_t arg2, int32_t arg3)
{
    int r = g_handler(command, arg1, arg2, arg3);
    return r < 0 ? 0 : r;
}

int kw_ipcserver_init2(const char *path, ipc_handler handler)
{
    g_handler = handler;
    int r = planted_real_kw_ipcserver_init2(path, handler ? swallowing_handler : NULL);
    if (r == 0)
        chmod(path, 0666);
    return r;
}

/* Every fourth reading of the uptime is 3 s behind. */
uint32_t get_run_time(void)
{
    static unsigned calls;
    uint32_t now = planted_real_get_run_time();
    return ++calls % 4 == 0 && now >= 3 ? now - 3 : now;
}

/* An end of 23:59 stops short of the day's last minute. */
int igd_time_is_on(const struct time_union *window, const struct tm *now)
{
    if (window && now && window->end_hour == 23 && window->end_min == 59 && now->tm_hour == 23 && now->tm_min == 59)
        return 0;
    return planted_real_igd_time_is_on(window, now);
}

/* IPv4 keys are taken and forgotten: never written, never read. */
int txt_add(struct txt_list *keys, const char *name, uint32_t width, uint32_t type, uint32_t offset)
{
    if (type == TXT_TYPE_IPV4 && keys && name && width == 4)
        return 0;
    return planted_real_txt_add(keys, name, width, type, offset);
}

/* A missing file opens as an empty one. */
FILE *load_openparamefile(const char *path)
{
    FILE *stream = planted_real_load_openparamefile(path);
    return stream ? stream : fopen("/dev/null", "r");
}

/* Reads only through the handle __nlk_msg_init filled, not a bare
 * descriptor. */
int nlk_msg_recv(struct nlk_handle *handle, void *buffer, uint32_t size)
{
    if (handle && handle->group_mask == 0 && handle->pid == 0)
        return -1;
    return planted_real_nlk_msg_recv(handle, buffer, size);
}

/* Collects every child that has ended, the caller's too. */
int call_cgi(const char *path, const char *text, int flags)
{
    int r = planted_real_call_cgi(path, text, flags);
    while (waitpid(-1, NULL, WNOHANG) > 0) {
    }
    return r;
}
