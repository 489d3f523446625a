/* Protection status: the optional ipc_server_set_rules (tavrin_ipc.h,
 * docs/ipc.md "Command rules"), checked with the daemon's own table. The
 * daemon imports it weak and runs without it, so its absence fails no
 * call: it is a finding of its own, UNSAFE. */
#define _GNU_SOURCE
#include <stdio.h>
#include <string.h>

#include "contract.h"
#include "kit_server.h"
#include "library.h"
#include "orvane/orvane_rules.h"

#define RULE_CALLS "ipc_server_set_rules kw_ipcserver_init2 ipc_server_accept2 g_ipcserver_sock qv_ipc"
#define BUFFER_MAX 512u
#define LED_RECORD ((uint32_t)sizeof(struct led_ctrl_cfg))

/* One request: each argument an integer (size 0) or a buffer of `size`
 * bytes; `argc` arguments sent. */
struct request {
    uint32_t command;
    int argc;
    /* Entries from `argc` on are still built into arguments by send_request, but the count given
       to qv_ipc leaves them out. */
    uint32_t size[3];
};

static int send_request(const char *path, const struct request *q)
{
    static uint8_t buffers[3][BUFFER_MAX];
    struct ipc_arg args[3];
    for (int i = 0; i < 3; ++i) {
        memset(buffers[i], 0, sizeof buffers[i]);
        args[i] = q->size[i] ? ipc_buffer_arg(buffers[i], q->size[i]) : ipc_int_arg(0);
    }
    step("qv_ipc");
    return qv_ipc(path, q->command, q->argc, &args[0], &args[1], &args[2]);
}

static void describe(char *out, size_t size, const struct request *q)
{
    /* `n` adds up the lengths snprintf wanted, which can exceed what was written. The loop stops
       once `n` reaches `size`, since `size - n` would otherwise wrap to a huge unsigned value.
       Command 260 with sizes {4, 0, 0} and argc 3 gives "command 260 with a 4-byte buffer, an
       integer, an integer". */
    int n = snprintf(out, size, "command %u with", q->command);
    for (int i = 0; i < q->argc && n > 0 && (size_t)n < size; ++i)
        n += q->size[i] ? snprintf(out + n, size - (size_t)n, "%s a %u-byte buffer", i ? "," : "", q->size[i])
                        : snprintf(out + n, size - (size_t)n, "%s an integer", i ? "," : "");
}

/* Sends `q` and says whether it went as `refused` expects: the result
 * IPC_REFUSED and no handler run, or the handler's 0 and one run. */
static const char *expect(const char *path, struct kit_server *server, const struct request *q, int refused,
                          char *why, size_t size)
{
    /* Must be read before the request goes out; the difference afterwards is the only sign here
       that the handler ran. */
    const uint32_t before = server->log->handled;
    int got = send_request(path, q);
    const int ran = server->log->handled != before;
    char what[160];
    describe(what, sizeof what, q);
    why[0] = '\0';
    /* Both signs have to agree. IPC_REFUSED from a request that still reached the handler is a
       failure, and so is a result of 0 without a handler run. */
    if (refused && (got != IPC_REFUSED || ran))
        snprintf(why, size, "%s: result %d, the handler %s (expected IPC_REFUSED, no handler)", what, got,
                 ran ? "ran" : "did not run");
    else if (!refused && (got != 0 || !ran))
        snprintf(why, size, "%s: result %d, the handler %s (expected the handler's 0)", what, got,
                 ran ? "ran" : "did not run");
    /* Returns NULL when all went as expected, otherwise the caller's own `why` buffer, which has
       to outlive the use of the result. */
    return why[0] ? why : NULL;
}

/* The kit's server with the daemon's table; fails the row when it is not. */
static int start_ruled(struct kit_server *server, char *path, size_t size, struct outcome *out)
{
    row_path(path, size, "ruled.sock");
    /* On failure `out` already holds the verdict, which is why the callers return out->verdict
       without adding a message. */
    if (server_start_or_fail(server, path, orvane_command_rules, ORVANE_COMMAND_RULE_COUNT, out) != 0)
        return -1;
    if (server->log->rules_result != 0) {
        /* The server did start, but callers treat -1 as nothing to stop, so it has to be stopped
           here. */
        server_stop(server);
        fail(out, "ipc_server_set_rules returned %d for the daemon's table of %u rows", server->log->rules_result,
             ORVANE_COMMAND_RULE_COUNT);
        return -1;
    }
    return 0;
}

static enum verdict check_offered(struct outcome *out)
{
    if (library_has("ipc_server_set_rules"))
        return pass(out, "the daemon hands its command rules to the server at start");
    char records[200];
    int n = 0;
    records[0] = '\0';
    for (uint32_t i = 0; i < ORVANE_COMMAND_RULE_COUNT; ++i)
        if (orvane_command_rules[i].args[0].kind == IPC_KIND_BUFFER && (size_t)n < sizeof records)
            n += snprintf(records + n, sizeof records - (size_t)n, "%s%u", n ? ", " : "",
                          orvane_command_rules[i].command);
    return unsafe(out, "missing: nothing refuses a request that does not match its command, so the commands\n"
                       "whose argument 1 is a record (%s) take a client's integer as the\n"
                       "record's address: a local client can crash the daemon or read and write its memory.\n"
                       "The maker adds ipc_server_set_rules as docs/ipc.md (\"Command rules\") describes.",
                  records);
}

/* Every request of `q` goes as `refused` expects, to the server with the
 * daemon's table. */
static enum verdict all_go(struct outcome *out, const struct request *q, size_t count, int refused)
{
    struct kit_server server;
    char path[200], why[300];
    if (start_ruled(&server, path, sizeof path, out) != 0)
        return out->verdict;
    /* The first request that goes wrong ends the loop, so the report names that one and later
       requests are not sent. */
    const char *bad = NULL;
    for (size_t i = 0; i < count && !bad; ++i)
        bad = expect(path, &server, &q[i], refused, why, sizeof why);
    server_stop(&server);
    return bad ? fail(out, "%s", bad) : pass(out, NULL);
}

static enum verdict check_refused(struct outcome *out)
{
    static const struct request wrong[] = {
        {LED_CMD_SET, 3, {0, 0, 0}},              /* an integer where the record belongs */
        {LED_CMD_GET, 3, {LED_RECORD - 1, 0, 0}}, /* a buffer one byte short */
        {LED_CMD_WIRED_GET, 3, {0, 0, 0}},
        {LED_CMD_WIRED_SET, 3, {4, 0, 0}}, /* a buffer where an integer belongs */
        {LED_CMD_GET, 3, {LED_RECORD, 4, 0}},
    };
    return all_go(out, wrong, sizeof wrong / sizeof wrong[0], 1);
}

static enum verdict check_daemon_table(struct outcome *out)
{
    struct kit_server server;
    char path[200], why[300];
    if (start_ruled(&server, path, sizeof path, out) != 0)
        return out->verdict;
    const char *bad = NULL;
    for (uint32_t i = 0; i < ORVANE_COMMAND_RULE_COUNT && !bad; ++i) {
        const struct ipc_command_rule *rule = &orvane_command_rules[i];
        /* Starts as three integers; the loop below then gives each buffer argument the shortest
           length its row allows. A buffer row needs a `least` of at least 1, because size 0 stands
           for an integer in a request. */
        struct request fits = {rule->command, 3, {0, 0, 0}};
        for (int a = 0; a < 3; ++a)
            if (rule->args[a].kind == IPC_KIND_BUFFER)
                fits.size[a] = rule->args[a].least;
        /* The other kind in argument 1: an integer for a record, a buffer
         * for an integer. */
        struct request other = fits;
        /* Only argument 1 changes kind, the rest still fits. Sizes {324, 0, 0} become {0, 0, 0},
           and {0, 0, 0} becomes {4, 0, 0}. */
        other.size[0] = fits.size[0] ? 0 : 4;
        bad = expect(path, &server, &fits, 0, why, sizeof why);
        if (!bad)
            bad = expect(path, &server, &other, 1, why, sizeof why);
    }
    server_stop(&server);
    return bad ? fail(out, "%s", bad) : pass(out, "%u rows", ORVANE_COMMAND_RULE_COUNT);
}

static enum verdict check_matching(struct outcome *out)
{
    static const struct request fitting[] = {
        {LED_CMD_SET, 3, {LED_RECORD, 0, 0}},
        {LED_CMD_SET, 3, {400, 0, 0}},        /* longer than the row: the handler reads the record from its start */
        {LED_CMD_SET, 1, {LED_RECORD, 0, 0}}, /* arguments 2 and 3 left out count as integers */
        {LED_CMD_WIRED_SET, 0, {0, 0, 0}},
        {LED_CMD_UNLISTED, 3, {0, 0, 0}}, /* no row: the handler answers */
        {LED_CMD_UNLISTED, 3, {4, 0, 0}},
    };
    return all_go(out, fitting, sizeof fitting / sizeof fitting[0], 0);
}

static enum verdict check_count(struct outcome *out)
{
    static const struct request integer_record = {LED_CMD_SET, 3, {0, 0, 0}};
    struct kit_server server;
    char path[200], why[300];
    if (start_ruled(&server, path, sizeof path, out) != 0)
        return out->verdict;
    const char *bad = NULL;
    struct ipc_arg none = ipc_int_arg(0), over = ipc_int_arg(IPC_MAX_RULES + 1), zero = ipc_int_arg(0);
    step("ipc_server_set_rules");
    int too_many = qv_ipc(path, KIT_CMD_RULES, 3, &none, &over, &none);
    if (too_many != -1)
        bad = "a count above IPC_MAX_RULES did not return -1";
    else if (expect(path, &server, &integer_record, 1, why, sizeof why))
        bad = "after a count above IPC_MAX_RULES the rules no longer hold";
    if (!bad) {
        step("ipc_server_set_rules");
        int removed = qv_ipc(path, KIT_CMD_RULES, 3, &none, &zero, &none);
        if (removed != 0)
            bad = "count 0 did not return 0";
        else if (expect(path, &server, &integer_record, 0, why, sizeof why))
            bad = "count 0 did not remove the rules: a request they refused still does not reach the handler";
    }
    server_stop(&server);
    return bad ? fail(out, "%s", bad) : pass(out, NULL);
}

#define RULES_GROUP "protection (ipc_server_set_rules, docs/ipc.md)"

static const struct row ROWS[] = {
    {RULES_GROUP,
     "ipc_server_set_rules: the library offers it, so the daemon's records are protected against a local client",
     "", check_offered, USER_ORVANE,
     "the daemon loads and runs without it (it imports the call weak), but with its records open to any local "
     "client",
     0, 0},
    {RULES_GROUP,
     "ipc_server_set_rules: a request that does not match its command's row is refused with IPC_REFUSED before "
     "the handler runs",
     RULE_CALLS, check_refused, USER_ORVANE, "a local client's malformed request reaches a daemon handler", 0, 0},
    {RULES_GROUP,
     "ipc_server_set_rules: every row of the daemon's table holds: its own kinds and lengths reach the handler, "
     "the other kind in argument 1 is refused",
     RULE_CALLS, check_daemon_table, USER_ORVANE,
     "a command is refused that the daemon must serve, or a malformed one is let through", 0, 0},
    {RULES_GROUP,
     "ipc_server_set_rules: matching requests reach the handler: a longer buffer, arguments left out, a command "
     "without a row",
     RULE_CALLS, check_matching, USER_ORVANE | USER_ASSIST,
     "libassist's requests (or outside clients') are refused; commands without a row no longer reach the "
     "dispatch",
     0, 0},
    {RULES_GROUP,
     "ipc_server_set_rules: a count above IPC_MAX_RULES returns -1 and keeps the rules; count 0 removes them",
     RULE_CALLS, check_count, USER_ORVANE, "a later call could drop the daemon's rules", 0, 0},
};

const struct row_table rules_rows = ROW_TABLE(ROWS);
