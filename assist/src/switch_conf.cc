// Everything the switches page shows, in one call.
#include "assist.h"

extern "C" int get_ass_switch_conf(ass_switch_conf *conf)
{
    if (!conf)
        return -1;
    if (get_ass_wifi_timer(conf) < 0)
        return -2;
    if (get_ass_led_timer(conf) < 0)
        return -3;
    if (get_ass_wifi_switch_conf(conf->wifi_switch) < 0)
        return -4;
    return 0;
}
