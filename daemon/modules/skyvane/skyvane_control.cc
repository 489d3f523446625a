// The module's control and event handlers and its two commands.
#include <string.h>

#include "module_api.h"
#include "skyvane_module.h"
#include "skyvane_state.h"
#include "tavrin_event.h"

skyvane_cfg skyvane_rec;

namespace {

// The switch as the module last acted on it: a reload writes the record
// without the module seeing it, so CTRL_LOADED compares with this.
int32_t acted_enable;

void zero_record()
{
    skyvane_stop(); // a child running now would otherwise be forgotten
    memset(&skyvane_rec, 0, sizeof skyvane_rec);
}

void defaults() { zero_record(); }

int register_section(txt_list *root)
{
    if (!root)
        return -1;
    txt_head *head = txt_head_add(root, &skyvane_rec, "skyvane_control", 1, sizeof skyvane_rec);
    if (!head)
        return -1;
    head->attr = 1;
    txt_head_set_default(head, defaults);
    txt_add(&head->keys, "sv.enable", 4, TXT_TYPE_INT, offsetof(skyvane_cfg, enable));
    txt_add(&head->keys, "sv.quid", SKYVANE_QUID_SIZE, TXT_TYPE_TEXT, offsetof(skyvane_cfg, quid));
    return 0;
}

int set_record(const skyvane_cfg *request)
{
    if (!request)
        return -1;
    if (memcmp(request, &skyvane_rec, sizeof skyvane_rec) == 0)
        return 0;
    // At most 31 characters, read only inside the request's field.
    const size_t len = strnlen(request->quid, SKYVANE_QUID_SIZE - 1);
    memset(skyvane_rec.quid, 0, SKYVANE_QUID_SIZE - 1);
    memcpy(skyvane_rec.quid, request->quid, len);
    const bool was_on = skyvane_rec.enable != 0;
    skyvane_rec.enable = request->enable;
    if (skyvane_rec.enable == 0)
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
    memcpy(out, &skyvane_rec, sizeof skyvane_rec);
    return 0;
}

// A reload sets enable and quid: one that leaves the switch off ends the
// child; one that turns it on while the daemon runs is a switch-on.
void loaded()
{
    if (skyvane_rec.enable == 0)
        skyvane_stop();
    else if (acted_enable == 0 && skyvane_running())
        skyvane_switch_on();
}

uint32_t word_at(const uint8_t *message, uint32_t offset)
{
    uint32_t w;
    memcpy(&w, message + offset, sizeof w);
    return w;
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
        if (skyvane_rec.enable != 0 && !again)
            skyvane_switch_on();
        return 0;
    }
    case CTRL_SCHEMA:
        return register_section(static_cast<txt_list *>(data));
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
    acted_enable = skyvane_rec.enable;
    return result;
}

int skyvane_event_handler(const uint8_t *message)
{
    if (!message)
        return -1;
    if (word_at(message, WIFI_EVENT_KIND_OFFSET) == WIFI_EVENT_KIND &&
        word_at(message, WIFI_EVENT_CODE_OFFSET) == WIFI_EVENT_BAND0 && word_at(message, WIFI_EVENT_SSID_OFFSET) == 0)
        skyvane_restart();
    return 0;
}
