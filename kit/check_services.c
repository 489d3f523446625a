/* The platform services libassist reaches through the typed IPC, where one
 * answers: the wireless service (ipc_clientcall, service 1), the AP timer
 * service, the device service and the WISP service (qv_ipc to their
 * sockets). A service that does not answer is reported as not reachable:
 * the calls themselves are checked against the kit's own server. */
#include <string.h>

#include "contract.h"
#include "services/ap_timer_table.h"
#include "services/device_service.h"
#include "services/wisp.h"
#include "services/wl_radio_cfg.h"

#define WIRELESS_SERVICE 1
/* Fill byte for buffers a service is to overwrite. A reply byte may happen to be 0xa5 as well, so
   the checks ask only whether the count of changed bytes is zero and draw nothing from its exact
   size. */
#define UNTOUCHED 0xa5u
/* The commands as the lines quote them. */
#define BAND_QUERY 30042
#define RADIO_READ 29985
#define RADIO_WRITE 29986
/* KIT_TEXT puts these numbers into the row texts, while the calls go out with the WL_CMD_ names.
   The assertion stops the build as soon as the two disagree. */
_Static_assert(BAND_QUERY == WL_CMD_BAND_QUERY && RADIO_READ == WL_CMD_RADIO_READ && RADIO_WRITE == WL_CMD_RADIO_WRITE,
               "the lines quote the wireless service's commands");

/* Both call helpers send exactly three arguments, so a check that needs fewer pads with
   ipc_int_arg(0). The pointers handed on are to this function's own parameters and hold only until
   it returns. */
static int wireless_call(uint32_t command, struct ipc_arg a1, struct ipc_arg a2, struct ipc_arg a3)
{
    step("ipc_clientcall");
    return ipc_clientcall(WIRELESS_SERVICE, command, 3, &a1, &a2, &a3);
}

/* The counterpart of wireless_call for services found by socket path. The result goes back
   unjudged, because the checks differ in what a positive answer means to them. */
static int local_call(const char *path, uint32_t command, struct ipc_arg a1, struct ipc_arg a2, struct ipc_arg a3)
{
    step("qv_ipc");
    return qv_ipc(path, command, 3, &a1, &a2, &a3);
}

/* How many of `size` bytes differ from the kit's fill. */
static size_t touched(const uint8_t *data, size_t size)
{
    size_t n = 0;
    for (size_t i = 0; i < size; ++i)
        n += data[i] != UNTOUCHED;
    return n;
}

/* Sorts the answers into three cases: a negative one is no answer, zero is a band that is not
   available, anything above is an available band. One available band is enough: answers 1 and 0
   pass, 0 and 0 fail. */
static enum verdict check_band_query(struct outcome *out)
{
    int answers[2];
    for (int band = 0; band < 2; ++band) {
        answers[band] = wireless_call(WL_CMD_BAND_QUERY, ipc_int_arg((uint32_t)band), ipc_int_arg(0), ipc_int_arg(0));
        /* Must come before the zero test: a -1 is non-zero and would otherwise be reported as an
           available band. */
        if (answers[band] < 0)
            return unreachable(out, "band %d: %d, no answer from the wireless service", band, answers[band]);
    }
    if (!answers[0] && !answers[1])
        return fail(out, "both bands answer 0: not available");
    return pass(out, "band 0 %s, band 1 %s", answers[0] ? "available" : "not available",
                answers[1] ? "available" : "not available");
}

/* Band 0's block read into `block`, filled with the kit's bytes first. */
static int read_block(wl_radio_cfg *block)
{
    /* Without the fill, a call that answers 0 but leaves the buffer alone would look the same as a
       real reply. */
    memset(block, UNTOUCHED, sizeof *block);
    return wireless_call(WL_CMD_RADIO_READ, ipc_int_arg(0), ipc_buffer_arg(block, sizeof *block), ipc_int_arg(0));
}

/* Reads into guarded memory, so that a reply longer than the block shows as a damaged guard. The
   contents count only after the call answered 0 and the guard held. */
static enum verdict check_radio_read(struct outcome *out)
{
    wl_radio_cfg *block = guarded_alloc(sizeof(wl_radio_cfg));
    if (!block)
        return fail(out, "the kit is out of memory");
    int r = read_block(block);
    enum verdict v;
    if (r != 0)
        v = unreachable(out, "the radio read answered %d (the wireless service did not answer, or failed)", r);
    else if (!guard_intact(block, sizeof *block))
        v = fail(out, "the call wrote past the 10528-byte block");
    else if (touched((const uint8_t *)block, sizeof *block) == 0)
        v = fail(out, "the service answered 0 but the block came back as sent: its reply did not land in argument 2");
    else
        v = pass(out, NULL);
    /* The guard and the contents were judged while the block was still allocated; only the verdict
       outlives it. */
    guarded_free(block);
    return v;
}

/* Stores the values just read instead of invented ones, so that the write can be tried without
   choosing radio settings. The block is static to keep its 10528 bytes off the stack. */
static enum verdict check_radio_write(struct outcome *out)
{
    static wl_radio_cfg block;
    /* After a failed read the block may still hold the fill, which must not be sent as radio
       settings. */
    if (read_block(&block) != 0)
        return unreachable(out, "the radio read failed: nothing to write back");
    int r = wireless_call(WL_CMD_RADIO_WRITE, ipc_int_arg(0), ipc_buffer_arg(&block, sizeof block), ipc_int_arg(0));
    /* Here a non-zero answer is a failure and not an unreachable service, since the same service
       has just answered the read. */
    if (r != 0)
        return fail(out, "writing back the block just read answered %d", r);
    return pass(out, NULL);
}

/* Works like the radio read, then also looks at the values in the table: the window count and the
   index of every record. */
static enum verdict check_ap_timer(struct outcome *out)
{
    struct ap_timer_table *table = guarded_alloc(sizeof(struct ap_timer_table));
    if (!table)
        return fail(out, "the kit is out of memory");
    memset(table, UNTOUCHED, sizeof *table);
    int r = local_call(AP_TIMER_PATH, AP_TIMER_CMD_READ, ipc_int_arg(0), ipc_buffer_arg(table, sizeof *table), ipc_int_arg(0));
    enum verdict v = VERDICT_PASS;
    if (r != 0)
        v = unreachable(out, "the read answered %d: no AP timer service at " AP_TIMER_PATH, r);
    else if (!guard_intact(table, sizeof *table))
        v = fail(out, "the call wrote past the 776-byte table");
    else if (touched((const uint8_t *)table, sizeof *table) == 0)
        v = fail(out, "the service answered 0 but the table came back as sent: its reply did not land in "
                      "argument 2");
    else if (table->head.window_count < 0 || table->head.window_count > AP_TIMER_WINDOWS)
        v = fail(out, "the table holds %d windows", table->head.window_count);
    /* Runs only if the tests above left the verdict at pass, and stops at the first bad record. An
       index may be -1 or a window number from 0 to AP_TIMER_WINDOWS - 1. */
    for (int i = 0; i < AP_TIMER_WINDOWS && v == VERDICT_PASS; ++i)
        if (table->records[i].index < -1 || table->records[i].index >= AP_TIMER_WINDOWS)
            v = fail(out, "record %d has index %d", i, table->records[i].index);
    /* Copied out because the pass text needs it after the table is freed. After a failed read it
       may be mere fill, but then it is not printed. */
    const int windows = table->head.window_count;
    guarded_free(table);
    return v == VERDICT_PASS ? pass(out, "%d windows", windows) : v;
}

/* The record travels as a buffer the service can write to, so the check compares what came back
   with what was sent. The address has the locally administered bit (0x02) set in its first byte. */
static enum verdict check_device_service(struct outcome *out)
{
    static const uint8_t mac[6] = {0x02, 0x00, 0x5e, 0x4b, 0x49, 0x55};
    t5_info record;
    memset(&record, 0, sizeof record);
    memcpy(record.mac, mac, sizeof mac);
    int r = local_call(DEVICES_PATH, DEVICE_CMD_T5_INFO, ipc_buffer_arg(&record, sizeof record), ipc_int_arg(0), ipc_int_arg(0));
    /* Only a negative result counts as no service. Zero and positive ones go on to the comparison
       and are quoted in the pass text. */
    if (r < 0)
        return unreachable(out, "answered %d: no device service at " DEVICES_PATH, r);
    /* The reserved bytes went out as zero through the memset above, so any other value was written
       during the call. */
    if (memcmp(record.mac, mac, sizeof mac) != 0 || record.reserved[0] || record.reserved[1])
        return fail(out, "the record came back with its hardware address or reserved bytes changed");
    return pass(out, "answered %d", r);
}

/* Sends a made-up upstream network in two records. A negative result means no service and a
   positive one a refusal, so only 0 passes. */
static enum verdict check_wisp(struct outcome *out)
{
    struct wisp_ssid_rec ssid;
    struct wisp_radio_rec radio;
    memset(&ssid, 0, sizeof ssid);
    memset(&radio, 0, sizeof radio);
    /* Ten letters and, below, sixteen are copied without a terminator; what follows them in the
       record is zero from the memset. */
    memcpy(ssid.ssid, "kit-uplink", 10);
    memcpy(ssid.key, "kit-uplink-key-1", 16);
    radio.size = sizeof radio;
    radio.channel = 6;
    radio.bandwidth = 20;
    int r = local_call(WISP_PATH, WISP_CMD_SET, ipc_buffer_arg(&ssid, sizeof ssid), ipc_buffer_arg(&radio, sizeof radio),
                       ipc_int_arg(0));
    memset(&ssid, 0, sizeof ssid);
    if (r < 0)
        return unreachable(out, "answered %d: no WISP service at " WISP_PATH, r);
    if (r != 0)
        return fail(out, "the WISP service refused an upstream network (%d)", r);
    return pass(out, NULL);
}

#define SERVICES "platform services (typed IPC, where a service answers)"

/* A row holds its group, the demand, the functions involved, the check, who relies on it and what
   goes wrong there if it fails, then the flags. ROW_WRITES marks the three checks that send
   something to be stored: the radio write, the device record and the upstream network. */
static const struct row ROWS[] = {
    {SERVICES, "ipc_clientcall: the wireless service answers its band query (" KIT_TEXT(BAND_QUERY) ") for both bands, non-zero (available) for one at least",
     "ipc_clientcall", check_band_query, USER_ASSIST,
     "libassist reads and writes the radio settings of no band: each call answers that the band is not "
     "available",
     0, 0},
    {SERVICES, "ipc_clientcall: the wireless service's radio block (" KIT_TEXT(RADIO_READ) ") comes back filled in argument 2",
     "ipc_clientcall", check_radio_read, USER_ASSIST, "the advanced Wi-Fi settings read back what was sent", 0, 0},
    {SERVICES, "ipc_clientcall: the radio block as read writes back (" KIT_TEXT(RADIO_WRITE) ") with 0",
     "ipc_clientcall", check_radio_write, USER_ASSIST, "radio settings cannot be stored", ROW_WRITES, 0},
    {SERVICES, "qv_ipc: the AP timer service's table comes back filled in argument 2, 0-" KIT_TEXT(AP_TIMER_WINDOWS) " windows",
     "qv_ipc", check_ap_timer, USER_ASSIST, "the Wi-Fi schedule reads back what was sent", 0, 0},
    {SERVICES, "qv_ipc: the device service takes a device record in argument 1 and leaves its address", "qv_ipc",
     check_device_service, USER_ASSIST, "set_T5_info fails", ROW_WRITES, 0},
    {SERVICES, "qv_ipc: the WISP service takes an upstream network in arguments 1 and 2 (0)", "qv_ipc", check_wisp,
     USER_ASSIST, "set_ass_wisp_conf fails", ROW_WRITES, 0},
};

const struct row_table service_rows = ROW_TABLE(ROWS);
