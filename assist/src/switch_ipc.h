// Small helpers of the switches family: typed IPC arguments, one call to a
// local service, exact comparison of a fixed text field.
#pragma once

#include <cstdint>
#include <cstring>

#include "tavrin_ipc.h"

inline ipc_arg switch_int_arg(int32_t value)
{
    return ipc_arg{IPC_KIND_INT, 4, static_cast<ipc_word>(static_cast<uint32_t>(value))};
}

inline ipc_arg switch_buffer_arg(void *buffer, uint32_t size)
{
    return ipc_arg{IPC_KIND_BUFFER, size, static_cast<ipc_word>(reinterpret_cast<uintptr_t>(buffer))};
}

// qv_ipc with three arguments. The service's result, 0 = success.
inline int switch_call(const char *path, uint32_t command, ipc_arg a1, ipc_arg a2, ipc_arg a3)
{
    return qv_ipc(path, command, 3, &a1, &a2, &a3);
}

// Whether the text in `field` (of `size` bytes) is exactly `word`; reads no
// further than the field even when it holds no NUL.
inline bool switch_text_is(const char *field, uint32_t size, const char *word)
{
    return std::strlen(word) < size && std::strncmp(field, word, size) == 0;
}
