/* Helpers shared by the platform headers: C linkage and layout checks that
 * work from C11 and C++17 alike. */
#ifndef TAVRIN_ABI_H
#define TAVRIN_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define TAVRIN_BEGIN_DECLS extern "C" {
#define TAVRIN_END_DECLS }
#define TAVRIN_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define TAVRIN_BEGIN_DECLS
#define TAVRIN_END_DECLS
#define TAVRIN_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#define TAVRIN_CHECK_SIZE(type, size) \
    TAVRIN_STATIC_ASSERT(sizeof(type) == (size), #type " must be " #size " bytes")
#define TAVRIN_CHECK_OFFSET(type, field, off) \
    TAVRIN_STATIC_ASSERT(offsetof(type, field) == (off), #type "." #field " must sit at byte " #off)

#endif
