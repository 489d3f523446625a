/* Typed IPC of the platform: local request/reply servers on AF_UNIX sockets.
 *
 * A call carries a command number and three typed arguments (ipc_arg).
 * Kind 4 passes a 32-bit integer by value; kind 5 passes a buffer, which
 * travels to the server, is handed to the server's handler as a copy, and
 * travels back so that after a successful call the caller's buffer holds
 * the server's reply. An empty argument is {4, 4, 0}. */
#ifndef TAVRIN_IPC_H
#define TAVRIN_IPC_H

#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

#define IPC_KIND_INT 4u
#define IPC_KIND_BUFFER 5u

/* The value word holds an integer (kind 4) or a buffer address (kind 5), so
 * it is as wide as an address on the target: 32 bits on the router, 64 bits
 * on a 64-bit host. */
#if UINTPTR_MAX == 0xFFFFFFFFu
typedef uint32_t ipc_word;
#else
typedef uint64_t ipc_word;
#endif

struct ipc_arg {
    uint32_t kind;   /* IPC_KIND_INT or IPC_KIND_BUFFER */
    uint32_t length; /* 4 for kind 4; the buffer's size for kind 5 */
    ipc_word value;  /* the integer, or the buffer's address */
};
TAVRIN_CHECK_OFFSET(struct ipc_arg, kind, 0);
TAVRIN_CHECK_OFFSET(struct ipc_arg, length, 4);
TAVRIN_CHECK_OFFSET(struct ipc_arg, value, 8);
TAVRIN_STATIC_ASSERT(sizeof(ipc_word) >= sizeof(void *), "ipc_arg.value must hold an address");
TAVRIN_STATIC_ASSERT(sizeof(struct ipc_arg) == 8 + sizeof(ipc_word), "ipc_arg is three words");
#if UINTPTR_MAX == 0xFFFFFFFFu
TAVRIN_CHECK_SIZE(struct ipc_arg, 12);
#else
TAVRIN_CHECK_SIZE(struct ipc_arg, 16);
#endif

/* Largest buffer one argument may carry; larger requests are refused. */
#define IPC_MAX_BUFFER (256u * 1024u)
/* The copy a handler sees is never shorter than this: a shorter buffer from
 * the client is padded with zero bytes, so a handler that reads a record of
 * up to this size never reads past the copy. Only the client's own length
 * travels back. */
#define IPC_MIN_HANDLER_COPY 4096u

/* Calls the server listening at `path` with `command` and `argc` arguments
 * (the platform's callers always pass 3; unused ones are {4, 4, 0}).
 * Returns the handler's result: 0 means success. A transport failure (no
 * server, refused, timed out, malformed reply) returns a negative value. On
 * success every kind-5 buffer holds the server's reply. A call waits at most
 * 5 s for its answer, and never raises SIGPIPE in the calling process (a
 * library calls it from inside its host). */
int qv_ipc(const char *path, uint32_t command, int argc,
           struct ipc_arg *arg1, struct ipc_arg *arg2, struct ipc_arg *arg3);

/* The same against a platform service by number; service 1 is the wireless
 * service. Returns the service's result (0 = success, except where a
 * command's description says otherwise), negative on transport failure. */
int ipc_clientcall(int service, uint32_t command, int argc,
                   struct ipc_arg *arg1, struct ipc_arg *arg2, struct ipc_arg *arg3);

/* A server's request handler: argument 1's value (the integer, or the
 * address of the server's copy of a kind-5 buffer, at least
 * IPC_MIN_HANDLER_COPY bytes), then arguments 2 and 3 as 32-bit values.
 * A non-zero result reaches the client as its call's result. */
typedef int (*ipc_handler)(uint32_t command, void *arg1, int32_t arg2, int32_t arg3);

/* The descriptor to wait on for this process's server, -1 before
 * kw_ipcserver_init2: readable when a client connected, or when a held
 * connection (below) sent bytes or reached its deadline. It may change
 * after each ipc_server_accept2, so a caller reads it afresh for every wait
 * (on the host it is the listening socket while no connection is held, an
 * epoll descriptor over them all while some are). */
extern int g_ipcserver_sock;

/* Opens the listening socket at `path` (owner-only; a stale socket file is
 * replaced) and remembers `handler`. 0 = success. */
int kw_ipcserver_init2(const char *path, ipc_handler handler);

/* One step of the server when g_ipcserver_sock is readable: accepts a new
 * connection or reads a held one, and answers at most one request whose
 * bytes are all there: calls the handler, sends the reply and closes. It
 * never waits on one client while another is ready: a connection whose
 * request is not complete is held with a buffer of its own (at most 256; a
 * new one past them takes the place of one that sent nothing, else of the
 * oldest) until its deadline, and a client that stalls, sends a malformed
 * request or goes away is dropped within a bounded time (see the wire
 * document); one that goes away before its reply raises no SIGPIPE in the
 * server. 0 = a request was served, -1 = none this step. */
int ipc_server_accept2(void);

/* What one command takes: for each of its three arguments the kind and the
 * least length. A kind-4 argument is 4 bytes; a kind-5 argument must carry
 * at least `least` bytes (a longer buffer is accepted). An argument the
 * client leaves out counts as {4, 4, 0}. */
struct ipc_arg_rule {
    uint32_t kind;  /* IPC_KIND_INT or IPC_KIND_BUFFER */
    uint32_t least; /* 4 for kind 4; the record's size for kind 5 */
};
TAVRIN_CHECK_SIZE(struct ipc_arg_rule, 8);
TAVRIN_CHECK_OFFSET(struct ipc_arg_rule, kind, 0);
TAVRIN_CHECK_OFFSET(struct ipc_arg_rule, least, 4);

struct ipc_command_rule {
    uint32_t command;
    struct ipc_arg_rule args[3];
};
TAVRIN_CHECK_SIZE(struct ipc_command_rule, 28);
TAVRIN_CHECK_OFFSET(struct ipc_command_rule, command, 0);
TAVRIN_CHECK_OFFSET(struct ipc_command_rule, args, 4);

/* The result a client gets when the server refuses its request against the
 * rules: the handler was not called. */
#define IPC_REFUSED (-22)

/* Optional: hands the server of this process the rules of every command it
 * serves (docs/ipc.md, "Command rules"). From then on a request whose
 * arguments do not match its command's rule is answered IPC_REFUSED without
 * calling the handler; a command without a rule reaches the handler. The table must stay
 * valid while the server runs; `count` 0 or a null table removes the rules.
 * 0 = success, -1 a count above IPC_MAX_RULES.
 *
 * A platform library may lack this call: it is declared weak, so a caller
 * tests its address (`if (ipc_server_set_rules)`) before calling it, and a
 * program links and runs against a library without it. */
#define IPC_MAX_RULES 1024u
int ipc_server_set_rules(const struct ipc_command_rule *rules, uint32_t count) __attribute__((weak));

TAVRIN_END_DECLS

#endif
