/* The public header compiled as C: its layout checks run in C too, and the
 * declarations have the types a C host expects. */
#include "assist.h"

#define SAME_TYPE(fn, type) \
    ASS_STATIC_ASSERT(__builtin_types_compatible_p(__typeof__(&fn), type), #fn " has the expected type")

SAME_TYPE(get_ass_wifi_adv_conf_by_mode, int (*)(ass_wifi_adv_conf *, const char *));
SAME_TYPE(get_all_ass_wifi_adv_conf, int (*)(ass_wifi_adv_conf *, int));
SAME_TYPE(set_ass_wifi_adv_conf, int (*)(const ass_wifi_adv_conf *));

/* Every call of the one list is declared, for C too. */
void every_listed_call_is_declared(void);

void every_listed_call_is_declared(void)
{
#define ASSIST_CALL(call) (void)&call;
#define ASSIST_RESULT(call, name, code, meaning, peer)
#include "assist_calls.def"
#undef ASSIST_CALL
#undef ASSIST_RESULT
}

/* The layout as a C compiler sees it, for the C++ side to compare. */
size_t c_layout_of_adv_conf(size_t *band, size_t *channel, size_t *aux_value, size_t *bandwidth);

size_t c_layout_of_adv_conf(size_t *band, size_t *channel, size_t *aux_value, size_t *bandwidth)
{
    struct ass_wifi_adv_conf as_struct; /* the struct tag works as well as the typedef */
    (void)as_struct;
    *band = offsetof(ass_wifi_adv_conf, band);
    *channel = offsetof(ass_wifi_adv_conf, channel);
    *aux_value = offsetof(ass_wifi_adv_conf, aux_value);
    *bandwidth = offsetof(ass_wifi_adv_conf, bandwidth);
    return sizeof(ass_wifi_adv_conf);
}
