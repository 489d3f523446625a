#include "control.h"

#include "persistence.h"

const module_desc *module_at(int position)
{
    if (position < 0 || position >= MODULE_COUNT)
        return nullptr;
    return &module_table[position];
}

const module_desc *module_by_id(int32_t id)
{
    for (const module_desc &m : module_table)
        if (m.id == id)
            return &m;
    return nullptr;
}

int32_t broadcast_results[MODULE_COUNT];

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
    for (int position = 0; position < MODULE_COUNT; ++position) {
        const module_desc *m = module_at(position);
        broadcast_results[position] = 0;
        if (m && m->ctrl)
            broadcast_results[position] = result = m->ctrl(type, data, arg2, arg3);
    }
    return result;
}

int control_entry(uint32_t type, void *data, int32_t arg2, int32_t arg3)
{
    switch (type) {
    case CTRL_INIT:
        // Runs before the broadcast, so modules reset after the configuration records' own state.
        config_records_fresh();
        return control_dispatch(CTRL_INIT, nullptr, 0, 0);
    case CTRL_START:
        // The caller's data is replaced by param_root, so callers may pass null.
        return control_dispatch(CTRL_START, &param_root, 0, 0);
    case CTRL_SCHEMA:
        return config_schema();
    case CTRL_LOAD:
        config_load();
        return 0;
    case CTRL_SAVE:
        return config_save();
    case CTRL_STOP:
        return control_dispatch(CTRL_STOP, &param_root, 0, 0);
    default:
        return control_dispatch(type, data, arg2, arg3);
    }
}
