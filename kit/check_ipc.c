/* Typed IPC (tavrin_ipc.h): what libassist's calls and the daemon's server
 * rely on, checked against the kit's own server (kit_server.h) and against
 * raw sockets that play a broken or absent server. */
#define _GNU_SOURCE
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "contract.h"
#include "kit_server.h"
#include "services/wl_radio_cfg.h"

/* Makes real qv_ipc calls and judges the result, the time taken and the buffers afterwards. One
   group of checks calls the kit's server, which runs in its own process and leaves what its
   handler saw in a log the check reads; the other calls a path with no socket, a dead socket, or a
   listener that never answers or hangs up. With the kit's server the order is start, call, compare
   and stop, and the log can still be read after the stop. Checks that loop keep their verdict in a
   variable and leave the loop on the first failure, so that the server is stopped on that path
   too. */
#define SERVER_CALLS "kw_ipcserver_init2 ipc_server_accept2 g_ipcserver_sock qv_ipc"
/* An immediate failure may still take a moment on a loaded machine or under
 * an emulator. */
#define AT_ONCE_S 1
/* A client waits 5 s for its answer (tavrin_ipc.h); a second more for a
 * loaded machine. */
#define CLIENT_WAIT_S 5
#define NEVER_ANSWERS_S 6
/* A stalled client is dropped within 200 ms; this leaves room for two of
 * them on a loaded machine or an emulator, and is still well short of the
 * 5 s a server that waits for a stalled client would take. */
#define STALL_ANSWER_S 2
/* Where the handler's padded copy ends (IPC_MIN_HANDLER_COPY), as the text
 * of a line. */
#define HANDLER_COPY 4096
/* The rows quote the number through KIT_TEXT, so it is written out here as a literal; the build
   stops if the header's value moves away from it. */
_Static_assert(HANDLER_COPY == IPC_MIN_HANDLER_COPY, "the lines quote IPC_MIN_HANDLER_COPY");

/* Every size of record the deliverables send as a kind-5 argument: the LED
 * wired-port word (4), the VPN and deny-list records (12), the device record
 * (16), the broadcaster record (44), the WISP records (64, 202), the AP
 * timer window (80), the LED record (324), the SSID record (388), the
 * MAC-filter block (701), the AP timer table (776), the radio block (10528);
 * and 4096, where the handler's padded copy ends. */
#define SMALLEST_RECORD 4
/* Written as a number because a sizeof expression could not be quoted as a number in the row's
   text. The assertion below ties it to the structure. */
#define LARGEST_RECORD 10528
_Static_assert(LARGEST_RECORD == sizeof(struct wl_radio_cfg), "the largest record is the radio block");
/* The sizes lie on both sides of the padded copy: those under 4096 get padding, 4096 fills the
   copy exactly, and 10528 goes beyond it. 202 and 701 are not multiples of 4, so a transport that
   rounds lengths shows up as well. A new record size sent as a kind-5 argument belongs in this
   list, and in the bounds above if it is a new smallest or largest. */
static const uint32_t RECORD_SIZES[] = {SMALLEST_RECORD, 12, 16, 44, 64, 80, 202, 324, 388, 701, 776,
                                        HANDLER_COPY, LARGEST_RECORD};

static void server_path(char *path, size_t size) { row_path(path, size, "server.sock"); }

/* Starts the kit's server or says why not. */
static int start(struct kit_server *server, char *path, size_t size, struct outcome *out)
{
    /* The path is filled in before the start, since the caller needs it afterwards for its own
       calls. On failure the outcome already holds the verdict, and the caller returns without
       stopping anything. */
    server_path(path, size);
    return server_start_or_fail(server, path, NULL, 0, out);
}

/* Takes the arguments by value so that callers can build them in place, and passes the addresses
   of its own copies, which last until qv_ipc returns. A buffer argument still refers to the
   caller's memory, so a reply is visible to the caller after the call. */
static int call3(const char *path, uint32_t command, struct ipc_arg a1, struct ipc_arg a2, struct ipc_arg a3)
{
    step("qv_ipc");
    return qv_ipc(path, command, 3, &a1, &a2, &a3);
}

static enum verdict check_server_opens(struct outcome *out)
{
    struct kit_server server;
    char path[200];
    if (start(&server, path, sizeof path, out) != 0)
        return out->verdict;
    /* KIT_CMD_RESULT makes the handler return argument 2, so this request expects 0. An answer
       also proves the whole path from select on the listening socket to the accept. */
    int got = call3(path, KIT_CMD_RESULT, ipc_int_arg(0), ipc_int_arg(0), ipc_int_arg(0));
    server_stop(&server);
    const struct server_log *log = server.log;
    /* The server is another process, so its g_ipcserver_sock is known here only through the log.
       It is judged before the request's result, because a bad descriptor would make the request
       fail too and is the more exact reason. */
    if (log->sock_after < 0)
        return fail(out, "g_ipcserver_sock is %d after kw_ipcserver_init2 returned 0", log->sock_after);
    if (got != 0)
        return fail(out, "a request to the new server got %d, not its handler's 0 (select on g_ipcserver_sock, "
                         "then ipc_server_accept2, as the daemon's loop does)",
                    got);
    return pass(out, NULL);
}

static enum verdict check_owner_only(struct outcome *out)
{
    struct kit_server server;
    char path[200];
    if (start(&server, path, sizeof path, out) != 0)
        return out->verdict;
    struct stat st;
    /* Taken while the server is still running, so that the file is seen as a client would find it.
       lstat does not follow a symbolic link, so what is judged is the entry at the path itself. */
    int r = lstat(path, &st);
    server_stop(&server);
    if (r != 0)
        return fail(out, "no file at %s after kw_ipcserver_init2: %s", path, strerror(errno));
    if (!S_ISSOCK(st.st_mode))
        return fail(out, "%s is not a socket", path);
    /* 077 picks the bits of group and others, and any one of them fails the row. Mode 0755 leaves
       055 and fails; 0600 leaves 0 and passes. The owner's own bits are not judged. */
    if (st.st_mode & 077)
        return fail(out, "the socket's mode is %04o: group or others may connect", (unsigned)(st.st_mode & 07777));
    return pass(out, NULL);
}

/* A socket file whose server is gone: bound once, then closed. */
static int stale_socket(const char *path)
{
    struct sockaddr_un addr;
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    /* The copy stops one byte short of the field, so the zero that memset left at the end still
       terminates the path. */
    strncpy(addr.sun_path, path, sizeof addr.sun_path - 1);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    int r = bind(fd, (struct sockaddr *)&addr, sizeof addr);
    /* Closing a bound socket does not remove its file. The name stays behind with nobody
       listening, which is how a crashed server leaves it and why a later bind to the same path
       fails unless the file is removed first. */
    close(fd);
    return r;
}

static enum verdict check_stale_replaced(struct outcome *out)
{
    char path[200];
    server_path(path, sizeof path);
    if (stale_socket(path) != 0)
        return fail(out, "the kit cannot leave a stale socket at %s: %s", path, strerror(errno));
    struct kit_server server;
    /* Calls server_start itself instead of start(): a refusal to open over the old file is the
       very finding of this row and gets its own message. */
    int r = server_start(&server, path, NULL, 0);
    /* The -1 only fills the variable when the server did not start. r is tested before got, so it
       is never reported as an answer. */
    int got = r == 0 ? call3(path, KIT_CMD_RESULT, ipc_int_arg(0), ipc_int_arg(0), ipc_int_arg(0)) : -1;
    server_stop(&server);
    if (r != 0)
        return fail(out, "kw_ipcserver_init2 returned %d over the stale socket of a server that is gone "
                         "(the daemon could not start again after a crash)",
                    r);
    if (got != 0)
        return fail(out, "the server that replaced the stale socket did not answer (%d)", got);
    return pass(out, NULL);
}

static enum verdict check_integer_values(struct outcome *out)
{
    /* Argument 1 is unsigned because it travels as an address: 0 must arrive as null, and
       0xfffffffe as 4294967294, which a sign-extending transport would turn into a far larger
       64-bit value. Arguments 2 and 3 cover negative numbers and both ends of the 32-bit range. */
    static const struct {
        uint32_t arg1;
        int32_t arg2, arg3;
    } cases[] = {{0, 0, 0}, {1, -5, 0x7fffffff}, {0x12345678u, 7, INT_MIN}, {0xfffffffeu, -1, 1}};
    struct kit_server server;
    char path[200];
    if (start(&server, path, sizeof path, out) != 0)
        return out->verdict;
    enum verdict v = VERDICT_PASS;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0] && v == VERDICT_PASS; ++i) {
        /* The casts keep the bits: -5 is sent as 0xfffffffb and must be read by the handler as -5
           again. */
        int got = call3(path, KIT_CMD_ARGS, ipc_int_arg(cases[i].arg1), ipc_int_arg((uint32_t)cases[i].arg2),
                        ipc_int_arg((uint32_t)cases[i].arg3));
        const struct server_log *log = server.log;
        /* The result is tested before the log, since after a failed call the log may still hold
           the values of the previous case. */
        if (got != 0)
            v = fail(out, "the request with integers %u, %d, %d got %d", cases[i].arg1, cases[i].arg2,
                     cases[i].arg3, got);
        else if (log->arg1 != cases[i].arg1 || log->arg2 != cases[i].arg2 || log->arg3 != cases[i].arg3)
            v = fail(out, "sent %u, %d, %d; the handler got %llu (as an address), %d, %d", cases[i].arg1,
                     cases[i].arg2, cases[i].arg3, (unsigned long long)log->arg1, log->arg2, log->arg3);
    }
    server_stop(&server);
    return v == VERDICT_PASS ? pass(out, NULL) : v;
}

/* One echo of a `size`-byte buffer: the handler checks the copy it got and
 * writes its reply. Returns NULL when all is well, else what went wrong. */
static const char *echo_once(const char *path, struct kit_server *server, uint32_t size, unsigned seed,
                             char *why, size_t why_size)
{
    /* Allocated at exactly the record's size, with a guard that guard_intact inspects later, so a
       reply written beyond the client's length is noticed. */
    uint8_t *buffer = guarded_alloc(size);
    if (!buffer)
        return "the kit is out of memory";
    fill_pattern(buffer, size, seed);
    struct ipc_arg a1 = ipc_buffer_arg(buffer, size);
    /* Size and seed travel beside the buffer so that the handler can rebuild the pattern and
       compare its copy without sharing memory with the client. */
    struct ipc_arg a2 = ipc_int_arg(size), a3 = ipc_int_arg(seed);
    /* One server may serve many echoes, as in check_record_sizes. Comparing with the count before
       the call keeps an earlier echo from passing for this one. */
    const uint32_t calls_before = server->log->echo_calls;
    step("qv_ipc");
    int got = qv_ipc(path, KIT_CMD_ECHO, 3, &a1, &a2, &a3);
    const struct server_log *log = server->log;
    /* The reply is the pattern of the next seed, so it differs from what was sent. With seed 3 the
       client sends pattern 3 and must find pattern 4; finding pattern 3 still there means that no
       reply was copied back, and the message says so. */
    long reply_at = pattern_mismatch(buffer, size, seed + 1);
    why[0] = '\0';
    /* The order of these tests matters: each one means something only if those before it held. The
       handler's mismatch, for example, is stale when the handler was not called. */
    if (got != 0)
        snprintf(why, why_size, "%u bytes: the call returned %d", size, got);
    else if (log->echo_calls == calls_before)
        snprintf(why, why_size, "%u bytes: the handler never saw the buffer", size);
    else if (log->echo_mismatch >= 0)
        snprintf(why, why_size, "%u bytes: the handler's copy differs from the client's at byte %d", size,
                 log->echo_mismatch);
    else if (reply_at >= 0)
        snprintf(why, why_size,
                 "%u bytes: byte %ld of the client's buffer is not the server's reply after the call%s", size, reply_at,
                 pattern_mismatch(buffer, size, seed) < 0 ? " (the buffer is as the client sent it)" : "");
    else if (!guard_intact(buffer, size))
        snprintf(why, why_size, "%u bytes: the call wrote past the client's buffer", size);
    /* Freed only after the messages are made, because the pattern and guard tests above still read
       the buffer. An empty `why` is the sign of success; otherwise the caller's own storage is
       returned, so the text outlives this call. */
    guarded_free(buffer);
    return why[0] ? why : NULL;
}

static enum verdict check_copy_and_reply(struct outcome *out)
{
    struct kit_server server;
    char path[200], why[200];
    if (start(&server, path, sizeof path, out) != 0)
        return out->verdict;
    /* One size is enough to show the copy and the reply. The other sizes have a row of their own,
       so a fault in one length does not hide whether replies work at all. */
    const char *wrong = echo_once(path, &server, 324, 3, why, sizeof why);
    server_stop(&server);
    return wrong ? fail(out, "%s", wrong) : pass(out, NULL);
}

static enum verdict check_record_sizes(struct outcome *out)
{
    struct kit_server server;
    char path[200], why[200];
    if (start(&server, path, sizeof path, out) != 0)
        return out->verdict;
    const char *wrong = NULL;
    /* The seed changes with every size: 5, 22, 39 and so on, with replies in patterns 6, 23, 40. A
       buffer left over from the previous call therefore matches neither the request nor the reply
       expected now. The loop ends at the first fault, which keeps `why` intact for the report. */
    for (size_t i = 0; i < sizeof RECORD_SIZES / sizeof RECORD_SIZES[0] && !wrong; ++i)
        wrong = echo_once(path, &server, RECORD_SIZES[i], (unsigned)(i * 17 + 5), why, sizeof why);
    server_stop(&server);
    return wrong ? fail(out, "%s", wrong) : pass(out, NULL);
}

static enum verdict check_padding(struct outcome *out)
{
    /* 4095 is the tightest case, with a single byte of padding. 4096 is left out because a buffer
       of that size has none. */
    static const uint32_t sizes[] = {4, 12, 44, 324, HANDLER_COPY - 1};
    struct kit_server server;
    char path[200];
    if (start(&server, path, sizeof path, out) != 0)
        return out->verdict;
    enum verdict v = VERDICT_PASS;
    for (size_t i = 0; i < sizeof sizes / sizeof sizes[0] && v == VERDICT_PASS; ++i) {
        uint8_t buffer[HANDLER_COPY];
        fill_pattern(buffer, sizes[i], 1);
        /* The seed in argument 3 must equal the one given to fill_pattern above. The echo is used
           here only to have the handler look at its copy; the row judges the call's result and the
           first non-zero byte found after the client's data. */
        int got = call3(path, KIT_CMD_ECHO, ipc_buffer_arg(buffer, sizes[i]), ipc_int_arg(sizes[i]), ipc_int_arg(1));
        if (got != 0)
            v = fail(out, "%u bytes: the call returned %d", sizes[i], got);
        else if (server.log->echo_padding >= 0)
            v = fail(out, "a %u-byte buffer reached the handler with byte %d of its copy not zero", sizes[i],
                     server.log->echo_padding);
    }
    server_stop(&server);
    return v == VERDICT_PASS ? pass(out, NULL) : v;
}

static enum verdict check_results(struct outcome *out)
{
    /* The exact number must come back, not just its sign: -6 and 42 expose a transport that
       reduces every failure to -1 or 1. Positive results also cannot be mistaken for a transport
       failure, which is negative. */
    static const int32_t results[] = {0, -1, 1, -6, 42};
    struct kit_server server;
    char path[200];
    if (start(&server, path, sizeof path, out) != 0)
        return out->verdict;
    enum verdict v = VERDICT_PASS;
    for (size_t i = 0; i < sizeof results / sizeof results[0] && v == VERDICT_PASS; ++i) {
        int got = call3(path, KIT_CMD_RESULT, ipc_int_arg(0), ipc_int_arg((uint32_t)results[i]), ipc_int_arg(0));
        if (got != results[i])
            v = fail(out, "the handler returned %d; the client got %d", results[i], got);
    }
    server_stop(&server);
    return v == VERDICT_PASS ? pass(out, NULL) : v;
}

static enum verdict check_two_buffers(struct outcome *out)
{
    struct kit_server server;
    char path[200];
    if (start(&server, path, sizeof path, out) != 0)
        return out->verdict;
    /* This command has no arguments left to carry a size and a seed, as KIT_CMD_ECHO does, so both
       sides use the fixed KIT_ECHO_LED values for argument 1. */
    uint8_t *first = guarded_alloc(KIT_ECHO_LED_SIZE), *second = guarded_alloc(64);
    enum verdict v = VERDICT_PASS;
    if (!first || !second) {
        v = fail(out, "the kit is out of memory");
    } else {
        fill_pattern(first, KIT_ECHO_LED_SIZE, KIT_ECHO_LED_SEED);
        /* A different seed from argument 1's pattern would be lost if the two buffers were swapped
           or overlaid on the way back, so argument 2 is compared with its own pattern after the
           call. */
        fill_pattern(second, 64, 20);
        int got = call3(path, KIT_CMD_ECHO_LED, ipc_buffer_arg(first, KIT_ECHO_LED_SIZE), ipc_buffer_arg(second, 64),
                        ipc_int_arg(0));
        if (got != 0)
            v = fail(out, "the call returned %d", got);
        else if (server.log->echo_calls == 0)
            v = fail(out, "the handler never saw argument 1");
        else if (server.log->echo_mismatch >= 0)
            v = fail(out, "argument 1's copy differs from the client's at byte %d", server.log->echo_mismatch);
        /* The WISP request does not look at a reply: argument 1's coming
         * back is the line of a single buffer. */
        else if (pattern_mismatch(second, 64, 20) >= 0)
            v = fail(out, "argument 2 did not come back whole: byte %ld differs",
                     pattern_mismatch(second, 64, 20));
        else if (!guard_intact(first, KIT_ECHO_LED_SIZE) || !guard_intact(second, 64))
            v = fail(out, "the call wrote past a buffer");
    }
    /* Both branches meet here, so the buffers are released and the server stopped whether the
       check passed, failed or ran out of memory. */
    guarded_free(first);
    guarded_free(second);
    server_stop(&server);
    return v == VERDICT_PASS ? pass(out, NULL) : v;
}

static enum verdict check_third_buffer(struct outcome *out)
{
    struct kit_server server;
    char path[200];
    if (start(&server, path, sizeof path, out) != 0)
        return out->verdict;
    uint8_t *block = guarded_alloc(701);
    enum verdict v = VERDICT_PASS;
    if (!block) {
        v = fail(out, "the kit is out of memory");
    } else {
        fill_pattern(block, 701, 30);
        /* The handler logs its third argument as an integer, so the log cannot show the block's
           content. The block is judged by its return: it must still hold pattern 30 with its guard
           whole, and the integers before it must arrive as 1 and 3, undisturbed by the buffer that
           follows them. */
        int got = call3(path, KIT_CMD_ARGS, ipc_int_arg(1), ipc_int_arg(3), ipc_buffer_arg(block, 701));
        if (got != 0)
            v = fail(out, "the call returned %d", got);
        else if (server.log->arg1 != 1 || server.log->arg2 != 3)
            v = fail(out, "the integers before the buffer reached the handler as %llu and %d, not 1 and 3",
                     (unsigned long long)server.log->arg1, server.log->arg2);
        else if (pattern_mismatch(block, 701, 30) >= 0 || !guard_intact(block, 701))
            v = fail(out, "argument 3 did not come back whole");
    }
    guarded_free(block);
    server_stop(&server);
    return v == VERDICT_PASS ? pass(out, NULL) : v;
}

/* A call to `path` that must fail (negative) within `limit_ms`. */
static enum verdict timed_failure(struct outcome *out, const char *path, int limit_ms, const char *what)
{
    const int64_t start = now_ms();
    int got = call3(path, KIT_CMD_RESULT, ipc_int_arg(0), ipc_int_arg(0), ipc_int_arg(0));
    const int64_t took = now_ms() - start;
    /* The sign is judged before the time, since an answer of 0 or more is wrong however quickly it
       came. With a limit of 1000 ms, a negative result after exactly 1000 ms still passes. */
    if (got >= 0)
        return fail(out, "%s: the call returned %d, not a negative transport failure", what, got);
    if (took > limit_ms)
        return fail(out, "%s: the call took %lld ms (limit %d ms)", what, (long long)took, limit_ms);
    return pass(out, "%d after %lld ms", got, (long long)took);
}

static enum verdict check_no_socket(struct outcome *out)
{
    char path[200];
    /* A name of its own, not the one server_path gives, so there is no socket file for the call to
       find. */
    row_path(path, sizeof path, "nobody.sock");
    return timed_failure(out, path, AT_ONCE_S * 1000, "no file at the path");
}

static enum verdict check_nobody_listens(struct outcome *out)
{
    char path[200];
    server_path(path, sizeof path);
    /* Here the file exists and connecting to it is refused, unlike in check_no_socket, where the
       path is missing. A client has to turn both into a quick negative result. */
    if (stale_socket(path) != 0)
        return fail(out, "the kit cannot leave a socket at %s: %s", path, strerror(errno));
    return timed_failure(out, path, AT_ONCE_S * 1000, "a socket file nobody listens on");
}

static enum verdict check_never_answers(struct outcome *out)
{
    char path[200];
    server_path(path, sizeof path);
    /* Listens and never accepts: the request goes into the queue and no
     * answer ever comes. */
    int fd = raw_listener(path);
    if (fd < 0)
        return fail(out, "the kit cannot listen at %s: %s", path, strerror(errno));
    const int64_t start = now_ms();
    /* timed_failure does not fit here: the listener has to be examined between the call and the
       verdict. */
    int got = call3(path, KIT_CMD_RESULT, ipc_int_arg(0), ipc_int_arg(0), ipc_int_arg(0));
    const int64_t took = now_ms() - start;
    /* A connection the call made waits in the queue, never accepted. */
    const int connected = readable_within(fd, 0);
    /* Has to follow the look at the queue, because closing the listener discards the connections
       waiting in it. */
    close(fd);
    if (got >= 0)
        return fail(out, "the call returned %d from a server that never answers", got);
    /* A call that fails without connecting also gives a negative result in time, but it shows
       nothing about waiting for an answer. It therefore makes the row not reachable, not passed. */
    if (!connected)
        return unreachable(out, "the call (%d after %lld ms) never connected to the server, so no wait for an "
                                "answer was seen",
                           got, (long long)took);
    if (took > NEVER_ANSWERS_S * 1000)
        return fail(out, "the call took %lld ms (limit %d s)", (long long)took, NEVER_ANSWERS_S);
    return pass(out, "%d after %lld ms", got, (long long)took);
}

/* The kit's server that takes a connection and closes it unread. */
static pid_t closing_server(const char *path, int accepted)
{
    /* The listener exists before the fork, so the caller can connect as soon as this function
       returns, even if the child has not reached accept yet: the connection waits in the queue. */
    int fd = raw_listener(path);
    if (fd < 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        child_detach();
        int c = accept(fd, NULL, NULL);
        if (c >= 0) {
            /* Gives the client time to fill the socket's buffer and block in its write before the
               connection goes away under it. */
            sleep_ms(100);
            close(c);
            const char sign = 1;
            /* The byte goes out after the close, so a parent that receives it knows that the
               connection was taken and has already been dropped. */
            ssize_t ignored = write(accepted, &sign, 1);
            (void)ignored;
        }
        /* Staying alive keeps the pipe's writing end open. If the child ended without accepting,
           the end of file would make the pipe readable and look like the byte. The caller ends the
           child long before this sleep is over. */
        sleep_ms(30000);
        _exit(0);
    }
    close(fd);
    return pid;
}

static enum verdict check_no_sigpipe(struct outcome *out)
{
    char path[200];
    server_path(path, sizeof path);
    int accepted[2];
    if (pipe(accepted) != 0)
        return fail(out, "the kit cannot make a pipe");
    pid_t server = closing_server(path, accepted[1]);
    /* Must come after the fork in closing_server, which gives the child its own copy of the
       writing end. */
    close(accepted[1]);
    if (server < 0) {
        close(accepted[0]);
        return fail(out, "the kit cannot listen at %s", path);
    }
    /* Larger than the socket's buffer, so the client is still writing when
     * the server closes; the default SIGPIPE disposition, as in a host that
     * loads libassist. */
    signal(SIGPIPE, SIG_DFL);
    const uint32_t size = IPC_MAX_BUFFER;
    uint8_t *buffer = calloc(1, size);
    /* A SIGPIPE would end this process inside the call, so getting past this line is already half
       of the check. The -1 stands in when there is no buffer; that case is reported after the
       clean-up. */
    int got = buffer ? call3(path, KIT_CMD_RESULT, ipc_buffer_arg(buffer, size), ipc_int_arg(0), ipc_int_arg(0)) : -1;
    free(buffer);
    /* Asked before end_child, while the server can still send its byte. */
    const int was_accepted = readable_within(accepted[0], 2000);
    close(accepted[0]);
    end_child(server);
    if (!buffer)
        return fail(out, "the kit is out of memory");
    /* Comes before the result is judged: a negative result from a call that was never accepted
       would otherwise count as a pass. */
    if (!was_accepted)
        return unreachable(out, "the call (result %d) never reached the server, so no write met a closed "
                                "connection",
                           got);
    if (got >= 0)
        return fail(out, "the call returned %d although the server closed the connection unread", got);
    return pass(out, NULL);
}

static enum verdict check_stalled_clients(struct outcome *out)
{
    struct kit_server server;
    char path[200];
    if (start(&server, path, sizeof path, out) != 0)
        return out->verdict;
    /* Two kinds of stall, both connected before the timed request and so ahead of it: one client
       sends nothing, the other sends three bytes and stops. A server may give up on a first byte
       that never comes and still wait for the rest of a message, so both are needed. */
    int silent = raw_connect(path);
    int partial = raw_connect(path);
    if (partial >= 0) {
        ssize_t ignored = write(partial, "OVQ", 3);
        (void)ignored;
    }
    const int64_t start_at = now_ms();
    int got = call3(path, KIT_CMD_RESULT, ipc_int_arg(0), ipc_int_arg(5), ipc_int_arg(0));
    const int64_t took = now_ms() - start_at;
    /* Kept open until the call has returned. Closed earlier, they would give the server an end of
       file, and it would no longer be facing stalled clients. */
    if (silent >= 0)
        close(silent);
    if (partial >= 0)
        close(partial);
    server_stop(&server);
    if (silent < 0 || partial < 0)
        return fail(out, "the kit could not connect its stalling clients: %s", strerror(errno));
    /* The request asks for 5, a value that neither an empty success nor a transport failure gives. */
    if (got != 5)
        return fail(out, "with two clients stalling, a request got %d after %lld ms, not the handler's 5", got,
                    (long long)took);
    if (took > STALL_ANSWER_S * 1000)
        return fail(out, "the request behind two stalling clients was answered after %lld ms (limit %d s)",
                    (long long)took, STALL_ANSWER_S);
    return pass(out, "answered after %lld ms", (long long)took);
}

static enum verdict check_client_leaves(struct outcome *out)
{
    struct kit_server server;
    char path[200];
    if (start(&server, path, sizeof path, out) != 0)
        return out->verdict;
    pid_t client = fork();
    if (client == 0) {
        child_detach();
        /* Argument 2 is how long the handler sleeps, in ms. The client is ended at about 100 ms,
           the handler tries to reply at about 300, and the next request goes out at about 500,
           after the reply has met the closed connection. */
        call3(path, KIT_CMD_SLOW, ipc_int_arg(0), ipc_int_arg(300), ipc_int_arg(0));
        _exit(0);
    }
    enum verdict v = VERDICT_PASS;
    if (client < 0) {
        v = fail(out, "the kit cannot fork");
    } else {
        sleep_ms(100); /* the handler is asleep now */
        end_child(client);
        sleep_ms(400); /* its reply has met the closed connection */
        int got = call3(path, KIT_CMD_RESULT, ipc_int_arg(0), ipc_int_arg(5), ipc_int_arg(0));
        int status = 0;
        /* A wait of 0 only looks: it succeeds if the server has already ended. This comes before
           the result of the second request, because a dead server is the reason for that failure
           and its status tells a signal from an ordinary exit. */
        if (wait_child(server.pid, 0, &status)) {
            server.pid = -1; /* collected: never signalled again */
            if (WIFSIGNALED(status))
                v = fail(out, "the server died of signal %d (%s) when its client left before the reply",
                         WTERMSIG(status), strsignal(WTERMSIG(status)));
            else
                v = fail(out, "the server ended (status %d) when its client left before the reply",
                         WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        } else if (got != 5) {
            v = fail(out, "after a client left before its reply, the next request got %d, not 5", got);
        }
    }
    server_stop(&server);
    return v == VERDICT_PASS ? pass(out, NULL) : v;
}

#define IPC_H "tavrin_ipc.h"
#define BOTH (USER_ORVANE | USER_ASSIST)

/* Rows that play the other side with raw sockets, or with none, name only qv_ipc, so they do not
   depend on the server's calls; the others name SERVER_CALLS. Limits and sizes are quoted through
   KIT_TEXT, so the text of a row follows the macro its check uses. */
static const struct row ROWS[] = {
    {IPC_H, NULL, NULL, check_exports, BOTH, NULL, ROW_EXPORTS, 0},
    {IPC_H, "kw_ipcserver_init2: opens the listening socket in g_ipcserver_sock, which select reports readable "
            "when a client calls",
     SERVER_CALLS, check_server_opens, USER_ORVANE,
     "the daemon stops at start (\"cannot open the IPC socket\"), or never serves a request", 0, 0},
    {IPC_H, "kw_ipcserver_init2: the socket file is owner-only", SERVER_CALLS, check_owner_only, USER_ORVANE,
     "any local user reaches the daemon's commands", 0, 0},
    {IPC_H, "kw_ipcserver_init2: a stale socket file at the path (its server gone) is replaced", SERVER_CALLS,
     check_stale_replaced, USER_ORVANE,
     "the daemon does not start again after a crash or a power cut until someone removes the socket file", 0, 0},
    {IPC_H, "qv_ipc: integers reach the handler as values: argument 1 as the address value (0 as null), "
            "arguments 2 and 3 as 32-bit values",
     SERVER_CALLS, check_integer_values, BOTH,
     "the daemon's handlers get wrong values; LED command 259 tells dark from lit by a null argument 1", 0, 0},
    {IPC_H, "qv_ipc: a kind-5 buffer reaches the handler as a copy and comes back holding the server's reply, in "
            "its own length",
     SERVER_CALLS, check_copy_and_reply, BOTH,
     "libassist's reads through a server (the LED schedule, the AP timer table, the radio block) return what "
     "they sent, or the call writes past the caller's record",
     0, 0},
    {IPC_H, "qv_ipc: buffers of every record size the deliverables send (" KIT_TEXT(SMALLEST_RECORD) " to " KIT_TEXT(LARGEST_RECORD) " bytes) travel both ways whole",
     SERVER_CALLS, check_record_sizes, BOTH,
     "the records of those sizes (LED, broadcaster, VPN, deny list, WISP, MAC filter, AP timer, radio block) "
     "arrive cut or come back wrong",
     0, 0},
    {IPC_H, "ipc_server_accept2: a buffer shorter than " KIT_TEXT(HANDLER_COPY) " bytes reaches the handler padded "
                                                                                "with zero bytes to " KIT_TEXT(HANDLER_COPY),
     SERVER_CALLS, check_padding, USER_ORVANE,
     "without command rules, a daemon handler that reads its whole record from a short buffer reads past the "
     "copy",
     0, 0},
    {IPC_H, "qv_ipc: the handler's result is the call's result, so a handler's failure reaches the client as "
            "non-zero",
     SERVER_CALLS, check_results, BOTH,
     "a failed daemon command reads as success in libassist (the LED schedule is not stored and the app is told "
     "it is)",
     0, 0},
    {IPC_H, "qv_ipc: two kind-5 buffers (arguments 1 and 2, as the WISP request sends) both travel: argument 1 "
            "reaches the handler as sent, argument 2 comes back whole",
     SERVER_CALLS, check_two_buffers, USER_ASSIST, "the WISP request loses its radio record", 0, 0},
    {IPC_H, "qv_ipc: a kind-5 buffer in argument 3 (as the MAC-filter request sends) travels and comes back whole",
     SERVER_CALLS, check_third_buffer, USER_ASSIST, "the request that switches an SSID's MAC filter off is malformed", 0, 0},
    {IPC_H, "qv_ipc: no socket at the path: a negative result at once (within " KIT_TEXT(AT_ONCE_S) " s)", "qv_ipc",
     check_no_socket, USER_ASSIST, "libassist's calls to a daemon that is not running hang its host", 0, 0},
    {IPC_H, "qv_ipc: a socket file that nobody listens on: a negative result at once (within " KIT_TEXT(AT_ONCE_S) " s)",
     "qv_ipc", check_nobody_listens, USER_ASSIST, "libassist's calls to a daemon that died hang its host", 0, 0},
    {IPC_H, "qv_ipc: a server that never answers: a negative result within " KIT_TEXT(NEVER_ANSWERS_S) " s (a client waits " KIT_TEXT(CLIENT_WAIT_S) " s)",
     "qv_ipc", check_never_answers, USER_ASSIST, "a hung daemon or service hangs libassist's host for good", 0, 0},
    {IPC_H, "qv_ipc: a server that closes the connection unread: a negative result, and no SIGPIPE ends the "
            "caller",
     "qv_ipc", check_no_sigpipe, USER_ASSIST,
     "the phone app's host, which loads libassist, is killed by SIGPIPE when the daemon dies mid-request", 0, 0},
    {IPC_H, "ipc_server_accept2: clients that connect and stall do not hold up the server: the next client is "
            "answered within " KIT_TEXT(STALL_ANSWER_S) " s",
     SERVER_CALLS, check_stalled_clients, USER_ORVANE,
     "one local client freezes the daemon's loop: no tick, no LED schedule, no other request", 0, 0},
    {IPC_H, "ipc_server_accept2: a client that leaves before its reply does not end the server (no SIGPIPE); the "
            "next request is served",
     SERVER_CALLS, check_client_leaves, USER_ORVANE, "the daemon dies of SIGPIPE when a client gives up", 0, 0},
};

const struct row_table ipc_rows = ROW_TABLE(ROWS);
