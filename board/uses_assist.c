/* An integrator's program on the board, built against the staged router
 * component alone (its header, library and pkg-config file) and run against
 * the installed libassist and the running daemon: prints the LED mode and
 * the number of schedule points, or the call's result and exits 1. */
#include <assist.h>
#include <stdio.h>

int main(void)
{
    static ass_switch_conf conf;
    const int result = get_ass_led_timer(&conf);
    if (result != 0) {
        printf("get_ass_led_timer: result %d\n", result);
        return 1;
    }
    printf("led_mode %.*s, %d schedule points\n", (int)sizeof conf.led_mode, conf.led_mode, (int)conf.led_timer_num);
    return 0;
}
