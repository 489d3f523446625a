// The module's control and event handlers, its two commands and its record's
// section of the parameter file, "skyvane_control".
#include <string.h>

#include "module_api.h"
#include "skyvane_module.h"
#include "skyvane_state.h"
#include "tavrin_event.h"

skyvane_module_state skyvane_state;

namespace {

void zero_record()
{
    skyvane_stop(); // a child running now would otherwise be forgotten
    memset(&skyvane_state.rec, 0, sizeof skyvane_state.rec);
}

void defaults() { zero_record(); }

const config_key keys[] = {
    {"sv.enable", TXT_TYPE_INT, 4, offsetof(skyvane_cfg, enable)},
    {"sv.quid", TXT_TYPE_TEXT, SKYVANE_QUID_SIZE, offsetof(skyvane_cfg, quid)},
};
const config_section section = {
    .name = "skyvane_control",
    .count = 1,
    .size = sizeof(skyvane_cfg),
    .attr = 1,
    .set_default = defaults,
    .keys = keys_of(keys),
};

int set_record(const skyvane_cfg *request)
{
    if (!request)
        return -1;
    if (memcmp(request, &skyvane_state.rec, sizeof skyvane_state.rec) == 0)
        return 0;
    // At most 31 characters, read only inside the request's field.
    const size_t len = strnlen(request->quid, SKYVANE_QUID_SIZE - 1);
    memset(skyvane_state.rec.quid, 0, SKYVANE_QUID_SIZE - 1);
    memcpy(skyvane_state.rec.quid, request->quid, len);
    const bool was_on = skyvane_state.rec.enable != 0;
    skyvane_state.rec.enable = request->enable;
    if (skyvane_state.rec.enable == 0)
        skyvane_stop();
    else if (!was_on)
        skyvane_switch_on();
    else
        skyvane_start(); // still on: a new child with the new quid, same stamp
    control_entry(CTRL_SAVE, nullptr, 0, 0);
    return 0;
}

int get_record(skyvane_cfg *out)
{
    if (!out)
        return -1;
    memcpy(out, &skyvane_state.rec, sizeof skyvane_state.rec);
    return 0;
}

// A reload sets enable and quid: one that leaves the switch off ends the
// child; one that turns it on while the daemon runs is a switch-on.
void loaded()
{
    if (skyvane_state.rec.enable == 0)
        skyvane_stop();
    else if (skyvane_state.acted_enable == 0 && skyvane_running())
        skyvane_switch_on();
}

int handle(uint32_t type, void *data)
{
    switch (type) {
    case CTRL_INIT:
        zero_record();
        skyvane_forget_start(); // nothing launches before CTRL_START
        return 0;
    case CTRL_DEFAULTS:
        zero_record();
        return 0;
    case CTRL_START: {
        // A repeated start (from an IPC client) must not stamp the time
        // again, or the broadcast would outlive its 180 s.
        const bool again = skyvane_running();
        skyvane_started();
        if (skyvane_state.rec.enable != 0 && !again)
            skyvane_switch_on();
        return 0;
    }
    case CTRL_SCHEMA:
        return config_register(static_cast<txt_list *>(data), &skyvane_state.rec, section);
    case CTRL_LOADED:
        loaded();
        return 0;
    case CTRL_PRESAVE:
        return 0;
    case CTRL_STOP:
        // Whatever the switch says: no child outlives the daemon.
        skyvane_forget_start();
        skyvane_stop();
        return 0;
    case CTRL_TICK:
        skyvane_tick();
        return 0;
    case SKYVANE_CMD_SET:
        return set_record(static_cast<const skyvane_cfg *>(data));
    case SKYVANE_CMD_GET:
        return get_record(static_cast<skyvane_cfg *>(data));
    default:
        return -1;
    }
}

} // namespace

int skyvane_ctrl_handler(uint32_t type, void *data, int32_t, int32_t)
{
    const int result = handle(type, data);
    skyvane_state.acted_enable = skyvane_state.rec.enable;
    return result;
}

int skyvane_event_handler(const uint8_t *message)
{
    if (!message)
        return -1;
    if (event_word(message, WIFI_EVENT_KIND_OFFSET) == WIFI_EVENT_KIND &&
        event_word(message, WIFI_EVENT_CODE_OFFSET) == WIFI_EVENT_BAND0 &&
        event_word(message, WIFI_EVENT_SSID_OFFSET) == 0)
        skyvane_restart();
    return 0;
}
