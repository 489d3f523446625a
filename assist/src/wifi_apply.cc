// When the wireless service applies changed Wi-Fi settings: at once, or
// after a deferral period.
#include "assist.h"
#include "bands.h"
#include "ipc_args.h"
#include "results.h"
#include "services/wl_apply.h"
#include "services/wl_ssid_service.h"

namespace {

// The service's answer: 0 = success.
int send(uint32_t command, int band, int value)
{
    ipc_arg a1 = ipc_int_arg(static_cast<uint32_t>(band));
    ipc_arg a2 = ipc_int_arg(static_cast<uint32_t>(value));
    ipc_arg a3 = ipc_int_arg(0);
    return ipc_clientcall(WL_SERVICE, command, 3, &a1, &a2, &a3);
}

} // namespace

extern "C" ASS_API int set_ass_wifi_apply_immediately(const char *band)
{
    using namespace set_ass_wifi_apply_immediately_result;
    if (!band)
        return NULL_ARGUMENT;
    const int index = assist::band_from_text(band);
    if (index < 0)
        return UNKNOWN_BAND;
    return send(WL_CMD_APPLY_NOW, index, 0) != 0 ? SERVICE_FAILED : 0;
}

extern "C" ASS_API int set_ass_wifi_defer_timer_period(const char *band, int period)
{
    using namespace set_ass_wifi_defer_timer_period_result;
    // Refusing zero and negative periods also keeps the unsigned conversion in send from changing
    // the value.
    if (!band || period <= 0)
        return BAD_ARGUMENT;
    const int index = assist::band_from_text(band);
    if (index < 0)
        return UNKNOWN_BAND;
    return send(WL_CMD_DEFER_PERIOD, index, period) != 0 ? SERVICE_FAILED : 0;
}
