/* The kit's own IPC server: a child process that serves the kit's handler
 * with the library's server calls (kw_ipcserver_init2, then select on
 * g_ipcserver_sock and ipc_server_accept2, as the daemon's loop does), and
 * tells the check what its handler saw through memory both share. */
#ifndef KIT_KIT_SERVER_H
#define KIT_KIT_SERVER_H

#include <stdint.h>
#include <sys/types.h>

#include "tavrin_ipc.h"

/* Commands of the kit's handler. Every other command is counted in
 * server_log.counted and answered 0, for the command rules. */
#define KIT_CMD_RESULT 0x7a01u   /* answers argument 2 */
#define KIT_CMD_ARGS 0x7a02u     /* records the three values it got */
#define KIT_CMD_ECHO 0x7a03u     /* argument 1: a buffer of argument 2 bytes in pattern seed argument 3: records
                                  * what arrived, then writes pattern seed argument 3 + 1 over those bytes */
#define KIT_CMD_ECHO_LED 0x7a04u /* the same for a 324-byte record in seed 9, whatever arguments 2 and 3 hold */
#define KIT_CMD_SLOW 0x7a05u     /* sleeps argument 2 milliseconds, answers 0 */
#define KIT_CMD_RULES 0x7a06u    /* hands the server's rules again with count argument 2; answers the result */

#define KIT_ECHO_LED_SIZE 324u
#define KIT_ECHO_LED_SEED 9u
#define KIT_COUNTED 2048u /* commands counted: 0 .. KIT_COUNTED - 1 */

struct server_log {
    int32_t init_result;  /* kw_ipcserver_init2's */
    int32_t sock_after;   /* g_ipcserver_sock after it */
    int32_t rules_result; /* ipc_server_set_rules', when rules were given */
    uint32_t handled;     /* handler runs of every command */
    uint64_t arg1;        /* KIT_CMD_ARGS: argument 1 as the address it came as */
    int32_t arg2, arg3;
    int32_t echo_mismatch; /* KIT_CMD_ECHO*: first byte that is not the client's, -1 none */
    int32_t echo_padding;  /* first byte of the padding up to IPC_MIN_HANDLER_COPY not zero, -1 none */
    uint32_t echo_calls;
    uint32_t counted[KIT_COUNTED];
};

struct kit_server {
    pid_t pid;
    int control; /* closing it ends the server */
    struct server_log *log;
};

/* Starts the server at `path`; with `rules` (count entries) it hands them
 * to ipc_server_set_rules right after opening, as the daemon does. Returns
 * kw_ipcserver_init2's result, or -100 when the server gave no sign. The
 * server must be stopped in either case. */
int server_start(struct kit_server *server, const char *path, const struct ipc_command_rule *rules,
                 uint32_t count);

struct outcome;
/* server_start for a check: 0, or -1 with the server stopped and the row
 * failed. */
int server_start_or_fail(struct kit_server *server, const char *path, const struct ipc_command_rule *rules,
                         uint32_t count, struct outcome *out);

/* Ends the server and collects it; 1 when it was still running (not ended
 * by a signal of its own). */
int server_stop(struct kit_server *server);

#endif
