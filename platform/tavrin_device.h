/* The router's own description: firmware version and update model. */
#ifndef TAVRIN_DEVICE_H
#define TAVRIN_DEVICE_H

#include "tavrin_abi.h"

TAVRIN_BEGIN_DECLS

#define DEVICE_TEXT_SIZE 128

/* Writes the firmware version text (e.g. "V2.3.1-B7") into the zeroed
 * `buffer` of `size` bytes, NUL-terminated. 0 = success, negative = failure. */
int get_device_version(char *buffer, int size);

/* Writes the update model text (the model name the update server knows)
 * into the zeroed `buffer` of `size` bytes, NUL-terminated. 0 = success,
 * negative = failure. */
int get_update_model(char *buffer, int size);

TAVRIN_END_DECLS

#endif
