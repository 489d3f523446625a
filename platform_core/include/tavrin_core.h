/* The platform core: the parts of libtavrin that every implementation of
 * the platform interface shares, one code for the simulated router (host/)
 * and for a platform library on a stock Linux router. It holds the typed
 * IPC (client, server and their wire), the event bus with msg_send_once,
 * the parameter files, the console, call_cgi and igd_exec, the address
 * utilities and igd_time_is_on. It needs nothing of its user but the C
 * library: no C++ runtime, and time is the real monotonic clock.
 *
 * The seam. The core defines no exported platform call: each is here under
 * a name of its own (core_...), hidden inside the library that links the
 * core. An implementation defines the exported calls of platform/ and calls
 * these from them: the simulated router's calls journal themselves for its
 * test double, may be answered by a script or served in-process, and
 * otherwise call the core; a library without a double links
 * tavrin_core_exports (exports/plain_calls.cc), whose exported calls do
 * nothing but call the core. The one platform object the core defines
 * itself is g_ipcserver_sock (tavrin_ipc.h), which its server keeps.
 *
 * Link: target_link_libraries(LIB PRIVATE tavrin_core tavrin_core_exports)
 * into the shared libtavrin.so (the second without a double). */
#ifndef TAVRIN_CORE_H
#define TAVRIN_CORE_H

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>

#include "tavrin_abi.h"
#include "tavrin_event.h"
#include "tavrin_ipc.h"
#include "tavrin_param.h"
#include "tavrin_time.h"

TAVRIN_BEGIN_DECLS

#pragma GCC visibility push(hidden)

/* ---- Typed IPC ------------------------------------------------------------
 * The client and the server of tavrin_ipc.h, over AF_UNIX stream sockets
 * (the wire: docs/ipc.md). */

/* qv_ipc to the server at `path`: negative on a transport failure, else the
 * handler's result; on success every kind-5 buffer holds the reply. */
int core_ipc_call(const char *path, uint32_t command, int argc, struct ipc_arg *arg1,
                  struct ipc_arg *arg2, struct ipc_arg *arg3);

/* kw_ipcserver_init2, ipc_server_accept2 and ipc_server_set_rules for this
 * process's server, whose wait descriptor is g_ipcserver_sock. */
int core_ipc_server_open(const char *path, ipc_handler handler);
int core_ipc_server_step(void);
int core_ipc_server_set_rules(const struct ipc_command_rule *rules, uint32_t count);

/* A server of a service program: its full handler gets the command and the
 * three arguments (a kind-5 value is the address of the server's copy, at
 * least IPC_MIN_HANDLER_COPY bytes, which goes back to the client). */
typedef int (*core_service_handler)(void *context, uint32_t command, struct ipc_arg *args);
/* Opens a listening socket at `path` as kw_ipcserver_init2 does: the
 * descriptor, or -1. */
int core_service_listen(const char *path);
/* Serves one request on `listen_fd` with the limits of
 * ipc_server_accept2; 0 = a request was served. */
int core_service_serve_one(int listen_fd, core_service_handler handler, void *context);
/* Serves requests until a SIGTERM or SIGINT arrives; 0, or -1 when the
 * server cannot start. */
int core_service_run(int listen_fd, core_service_handler handler, void *context);

/* ---- Event bus ------------------------------------------------------------
 * The calls of tavrin_event.h and msg_send_once (tavrin_util.h). */

int core_nlk_start_msg(void);
/* __nlk_msg_init without its two unused words. */
int core_nlk_msg_init(struct nlk_handle *handle, uint32_t group_mask);
int core_nlk_msg_recv(struct nlk_handle *handle, void *buffer, uint32_t size);
int core_nlk_msg_close(struct nlk_handle *handle);
int core_msg_send_once(int type, const void *payload, int length);

/* Sends a whole message (12 to NLK_MSG_MAX bytes, its group in the word at
 * byte 8) to every subscriber of its group: the number that took it, or -1
 * for a malformed message. */
int core_event_post(const void *message, uint32_t length);
/* Messages dropped for this process's subscription on `fd`, in all (0 for
 * a descriptor that is none); dropped for any subscriber, in all. */
uint32_t core_event_missed(int fd);
uint32_t core_event_dropped_all(void);

/* ---- Parameter files --------------------------------------------------------
 * The calls of tavrin_param.h (the format: docs/parameter-file.md). */

struct txt_head *core_txt_head_add(struct txt_list *parent, void *base, const char *name, uint32_t count,
                                   uint32_t size);
int core_txt_add(struct txt_list *keys, const char *name, uint32_t width, uint32_t type, uint32_t offset);
int core_igd_time_union_param_init(struct txt_list *keys, struct time_union *entry, uint32_t offset);
FILE *core_load_openparamefile(const char *path);
int core_txt_read_parame(FILE *stream, struct txt_list *root);
int core_save_openparamefile(const char *path);
int core_txt_write_parame(int fd, struct txt_list *root);
int core_save_param(void);
/* Why this process's latest read or write failed ("line 4: ..."); empty
 * after a success. */
const char *core_param_last_error(void);

/* ---- Console, programs and shell commands ---------------------------------- */

/* A console line is formatted, then put: an implementation may look at the
 * line between the two. */
#define CORE_CONSOLE_LINE 1024u
/* Formats into `line` (CORE_CONSOLE_LINE bytes), cutting a longer text:
 * its length, or -1. */
int core_console_format(char *line, const char *format, va_list args) __attribute__((format(printf, 2, 0)));
/* Writes the line when the console takes it at once (console_printf's
 * rules): the bytes written, or -1 when it was dropped. */
int core_console_put(const char *line, size_t length);

int core_call_cgi(const char *path, const char *text, int flags);

/* igd_exec in two steps, like the console: the command formatted into
 * `command` (CORE_SHELL_COMMAND bytes; 0, or -1 for a null format or one
 * that does not fit), then run with /bin/sh -c. */
#define CORE_SHELL_COMMAND 1024u
int core_shell_format(char *command, const char *format, va_list args) __attribute__((format(printf, 2, 0)));
int core_shell_run(const char *command);

/* ---- The state directory ---------------------------------------------------
 * /tmp/.tavrin, which the platform's processes share: made owner-only, and
 * never used when another user made it or opened it to others (then one
 * console line names it and its owner). */

/* Opens the file `name` in the state directory (flags of open(2); created
 * owner-only), never through a link, with at least `reserve` bytes of it
 * given real blocks (so a shared mapping of them never faults on a full
 * file system; 0: none): its descriptor, or -1. */
int core_state_file_open(const char *name, int flags, size_t reserve);

/* ---- Addresses and time windows -------------------------------------------- */

int core_ip_check_valid(const char *text);
uint32_t core_str2ip(const char *text);
int core_ip_mask_set(char *dst, const char *mask);
int core_ip_mask_check(uint32_t addr, uint32_t mask);
int core_igd_time_is_on(const struct time_union *window, const struct tm *now);

#pragma GCC visibility pop

TAVRIN_END_DECLS

#endif
