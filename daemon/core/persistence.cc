#include "persistence.h"

#include <sys/stat.h>
#include <unistd.h>

#include <stdio.h>

#include "config_check.h"
#include "control.h"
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

// The attributes and keys of one registered section.
void describe(txt_head *head, void *record, const config_section &section)
{
    head->data_offset = section.data_offset;
    head->attr = section.attr;
    if (section.set_default)
        txt_head_set_default(head, section.set_default);
    for (uint32_t i = 0; i < section.keys.count; ++i) {
        const config_key &key = section.keys.first[i];
        if (key.type == CONFIG_WINDOW) {
            // Element 0's window: the platform takes its address as well.
            char *element = static_cast<char *>(record) + section.data_offset;
            auto *window = reinterpret_cast<time_union *>(element + key.offset);
            igd_time_union_param_init(&head->keys, window, key.offset);
        } else {
            txt_add(&head->keys, key.name, key.width, key.type, key.offset);
        }
    }
}

} // namespace

int config_register(txt_list *parent, void *record, const config_section &section)
{
    if (!parent)
        return -1;
    txt_head *head = txt_head_add(parent, record, section.name, section.count, section.size);
    if (!head)
        return -1;
    txt_head *child = nullptr;
    if (section.child) {
        const config_section &c = *section.child;
        child = txt_head_add(&head->subheads, record, c.name, c.count, c.size);
        if (!child)
            return -1;
    }
    describe(head, record, section);
    if (child)
        describe(child, record, *section.child);
    return 0;
}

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

int config_check(const char *path, bool *every_section)
{
    *every_section = config_schema() == 0;
    FILE *stream = load_openparamefile(path);
    if (!stream)
        return CONFIG_CHECK_UNOPENED;
    const int result = txt_read_parame(stream, &param_root);
    fclose(stream);
    return result;
}
