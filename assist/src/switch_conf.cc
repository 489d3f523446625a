// Everything the switches page shows, in one call.
#include "assist.h"
#include "results.h"

// Fills one record from three reads in turn, stopping at the first failure; what the earlier reads
// stored then stays in the record.
extern "C" int get_ass_switch_conf(ass_switch_conf *conf)
{
    using namespace get_ass_switch_conf_result;
    if (!conf)
        return NULL_ARGUMENT;
    if (get_ass_wifi_timer(conf) < 0)
        return WIFI_TIMER_FAILED;
    if (get_ass_led_timer(conf) < 0)
        return LED_TIMER_FAILED;
    if (get_ass_wifi_switch_conf(conf->wifi_switch) < 0)
        return WIFI_SWITCH_FAILED;
    return 0;
}
