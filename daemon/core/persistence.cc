#include "persistence.h"

#include <unistd.h>

#include <cstdio>

#include "dispatch.h"

txt_list param_root{};
int32_t config_dirty = 0;

int config_schema()
{
    // Sections of an earlier list stay with the platform; only the new list
    // is written and read from now on.
    param_root = txt_list{};
    if (!txt_head_add(&param_root, nullptr, "orvane_parame", 0, 0))
        return -1;
    return control_dispatch(CTRL_SCHEMA, &param_root, 0, 0);
}

int config_load()
{
    FILE *stream = load_openparamefile(CONFIG_PATH);
    if (!stream) {
        control_dispatch(CTRL_DEFAULTS, nullptr, 0, 0);
    } else {
        int read = txt_read_parame(stream, &param_root);
        fclose(stream);
        if (read != 0)
            control_dispatch(CTRL_DEFAULTS, nullptr, 0, 0);
    }
    control_dispatch(CTRL_LOADED, nullptr, 0, 0);
    return 0;
}

int config_save()
{
    control_dispatch(CTRL_PRESAVE, nullptr, 0, 0);
    int result = -1;
    int fd = save_openparamefile(CONFIG_PATH);
    if (fd != 0) {
        if (txt_write_parame(fd, &param_root) == 0)
            result = 0;
        close(fd);
    }
    if (result != 0)
        unlink(CONFIG_PATH); // a partly written file never survives
    save_param();
    config_dirty = 0;
    return result;
}
