/*
 * Routes a type with a module id to that module alone and broadcasts one without.
 */
#include "dispatch.h"

#include "module_table.h"

int control_dispatch(uint32_t type, void *data, int32_t arg2, int32_t arg3)
{
    const uint32_t id = command_module_id(type);
    if (id != 0) {
        const module_desc *m = module_by_id(static_cast<int32_t>(id));
        if (!m || !m->ctrl)
            return 0;
        return m->ctrl(type, data, arg2, arg3);
    }
    int result = 0;
    // A failing handler does not stop the broadcast, and a later module's result overwrites its
    // own.
    for (int position = 0; position < MODULE_COUNT; ++position) {
        const module_desc *m = module_at(position);
        if (m && m->ctrl)
            result = m->ctrl(type, data, arg2, arg3);
    }
    return result;
}
