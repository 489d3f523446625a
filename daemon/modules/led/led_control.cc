// The module's control handler: the daemon's life cycle and its commands.
#include <string.h>

#include "module_api.h"
#include "led_module.h"
#include "led_state.h"

namespace {

int set_record(const void *data)
{
    if (!data)
        return -1;
    if (memcmp(data, &led_cfg, sizeof led_cfg) == 0)
        return 0; // the same record: nothing changes, nothing is counted
    // The whole record, state fields included: a client sends back what it read.
    memcpy(&led_cfg, data, sizeof led_cfg);
    led_normalise();
    led_evaluate();
    config_changed();
    return 0;
}

int get_record(void *data)
{
    if (!data)
        return -1;
    led_normalise();
    memcpy(data, &led_cfg, sizeof led_cfg);
    return 0;
}

int get_wired(void *data)
{
    if (!data)
        return -1;
    const int32_t lit = led_cfg.close_wired == 0 ? 1 : 0;
    memcpy(data, &lit, sizeof lit);
    return 0;
}

} // namespace

int led_ctrl_handler(uint32_t type, void *data, int32_t, int32_t)
{
    switch (type) {
    case CTRL_INIT:
        memset(&led_cfg, 0, sizeof led_cfg);
        led_defaults();
        return 0;
    case CTRL_START:
    case CTRL_PRESAVE:
        return 0;
    case CTRL_SCHEMA:
        return led_register(static_cast<txt_list *>(data));
    case CTRL_DEFAULTS:
        led_defaults();
        return 0;
    case CTRL_LOADED:
        led_migrate_legacy();
        return 0;
    case CTRL_STOP:
        if (led_cfg.enable && led_cfg.leds_off)
            led_release_all();
        return 0;
    case CTRL_TICK:
        led_tick();
        return 0;
    case LED_CMD_SET:
        return set_record(data);
    case LED_CMD_GET:
        return get_record(data);
    case LED_CMD_WIRED_GET:
        return get_wired(data);
    case LED_CMD_WIRED_SET:
        // The value itself travels, not an address: zero darkens the ports.
        led_wired_step(data == nullptr ? 1 : 0);
        return 0;
    default:
        return -1;
    }
}

int led_event_handler(const uint8_t *message) { return message ? 0 : -1; }
