#include "persistence.h"

#include <sys/stat.h>
#include <unistd.h>

#include <stdio.h>

#include "dispatch.h"
#include "tavrin_console.h"

txt_list param_root{};
int32_t config_dirty = 0;

namespace {

// The next save would replace a file that did not load with the defaults,
// and every setting in it would be gone: it moves aside first, owner-only
// (it may hold secrets), replacing the one kept before.
void keep_unreadable(int why)
{
    if (rename(CONFIG_PATH, CONFIG_BAD_PATH) != 0) {
        console_printf("orvane: the parameter file did not load (%d) and cannot be kept aside\n", why);
        return;
    }
    chmod(CONFIG_BAD_PATH, 0600);
    console_printf("orvane: the parameter file did not load (%d); kept as %s, settings to defaults\n", why,
                   CONFIG_BAD_PATH);
}

} // namespace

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
        if (read != 0) {
            keep_unreadable(read);
            control_dispatch(CTRL_DEFAULTS, nullptr, 0, 0);
        }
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
