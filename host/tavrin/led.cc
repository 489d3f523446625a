// Placeholder LED control of the simulated router.
#include "tavrin_led.h"

extern "C" int led_add_set(struct led_set *set, int, int, int, int) { return set ? 0 : -1; }
extern "C" int zel_set_led(struct led_set *) { return 0; }
extern "C" int zel_del_led_set(struct led_set *) { return 0; }
