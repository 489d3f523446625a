/* An integrator's program built against the installed libassist: the public
 * header, the library and its pkg-config file, nothing from the source tree. */
#include <assist.h>
#include <stdio.h>

int main(void)
{
    struct ass_switch_conf conf;
    printf("%d %zu\n", ASS_TIMER_ITEMS_MAX, sizeof conf);
    return get_ass_led_timer(&conf) == 0 ? 0 : 1;
}
