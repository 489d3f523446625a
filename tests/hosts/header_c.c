/* The device and host records of the public header compile as C, with their
 * layout checks, and the functions have the types a C host expects. */
#include "assist.h"

ASS_STATIC_ASSERT(__builtin_types_compatible_p(__typeof__(&get_ass_host_info), int (*)(ass_host_info *, int)),
                  "get_ass_host_info has the expected type");
ASS_STATIC_ASSERT(__builtin_types_compatible_p(__typeof__(&get_ass_dev_info), int (*)(ass_dev_info *)),
                  "get_ass_dev_info has the expected type");

size_t c_size_of_dev_info(void);
size_t c_size_of_dev_info(void) { return sizeof(ass_dev_info) + offsetof(ass_dev_info, if2_mac); }
