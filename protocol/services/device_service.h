/* The platform's device service, listening on DEVICES_PATH. Command
 * DEVICE_CMD_T5_INFO takes, in order: a kind-5 buffer holding one t5_info,
 * the integer 0 and the integer 0. The service's result is its own
 * (0 = success). The same record is used by libassist and by the simulated
 * service, so it is defined here once. */
#ifndef SERVICES_DEVICE_SERVICE_H
#define SERVICES_DEVICE_SERVICE_H

#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

#define DEVICES_PATH "/tmp/devices_ipc"
#define DEVICE_CMD_T5_INFO 38u

/* 16 bytes, numbers in the host's byte order. What info_a and info_b mean
 * is the device service's; they travel unchanged. */
struct t5_info {
    uint8_t mac[6];      /* the caller's 6 bytes, unchanged */
    uint8_t reserved[2]; /* zero */
    int32_t info_a;
    int32_t info_b;
};
TAVRIN_CHECK_SIZE(struct t5_info, 16);
TAVRIN_CHECK_OFFSET(struct t5_info, mac, 0);
TAVRIN_CHECK_OFFSET(struct t5_info, reserved, 6);
TAVRIN_CHECK_OFFSET(struct t5_info, info_a, 8);
TAVRIN_CHECK_OFFSET(struct t5_info, info_b, 12);
typedef struct t5_info t5_info;

TAVRIN_END_DECLS

#endif
