#include "control.h"

#include "dispatch.h"
#include "persistence.h"

int control_entry(uint32_t type, void *data, int32_t arg2, int32_t arg3)
{
    switch (type) {
    case CTRL_INIT:
        return control_dispatch(CTRL_INIT, nullptr, 0, 0);
    case CTRL_START:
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
