// The device record for the platform's device service.
#include <string.h>

#include "assist.h"
#include "ipc_args.h"
#include "results.h"
#include "services/device_service.h"

extern "C" ASS_API int set_T5_info(const unsigned char *mac, int info_a, int info_b)
{
    if (!mac)
        return set_T5_info_result::NULL_ARGUMENT;
    t5_info record;
    memset(&record, 0, sizeof record);
    memcpy(record.mac, mac, sizeof record.mac);
    record.info_a = info_a;
    record.info_b = info_b;
    // The service's own result goes to the host unchanged.
    return assist::local_call(DEVICES_PATH, DEVICE_CMD_T5_INFO, ipc_buffer_arg(&record, sizeof record),
                              ipc_int_arg(0), ipc_int_arg(0));
}
