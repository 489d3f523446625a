/* An integrator's program built against the installed libassist: the public
 * header, the library and its pkg-config file, nothing from the source tree.
 * Run, it prints a constant of the header, a record's size and the result of
 * one call (with no daemon at hand, the call's failure). */
#include <assist.h>
#include <stdio.h>

int main(void)
{
    static struct ass_switch_conf conf;
    printf("%d %zu\n", ASS_TIMER_ITEMS_MAX, sizeof conf);
    printf("get_ass_led_timer %d\n", get_ass_led_timer(&conf));
    return 0;
}
