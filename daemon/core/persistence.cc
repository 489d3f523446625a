#include "persistence.h"

#include <unistd.h>

#include <stdio.h>

#include "config_check.h"
#include "control.h"
#include "persistence_aside.h"
#include "persistence_image.h"
#include "tavrin_console.h"

txt_list param_root{};
int32_t config_dirty = 0;

namespace {

// What the core knows of the entry at CONFIG_PATH.
struct disk_state {
    // The file as the core last wrote it, or read it into a fresh start's
    // records (the image's copy then describes it); not present when the
    // core knows of no such file.
    path_entry known;
    // What must not be replaced: a file the modules could not take that no
    // name could take either. No save writes while it stands at the path.
    path_entry held;
    // Why it is held, and whether the console said that settings are not
    // being saved while it stands.
    const char *held_why;
    bool held_said;
    // No load since CTRL_INIT: keys a file lacks keep the values a start
    // gives them, so what it reads into is what the file means.
    bool fresh_records;
};

disk_state disk;

// Keeps `entry` aside and says so; when no name can take it, it is held.
// False when it stays at the path.
bool set_aside(const path_entry &entry, const char *what, const char *then)
{
    if (const char *kept = keep_aside(entry, true)) {
        console_printf("orvane: the parameter file %s; kept as %s, %s\n", what, kept, then);
        return true;
    }
    disk.held = entry;
    disk.held_why = "it did not load, and no name can take it to keep it aside";
    disk.held_said = false;
    console_printf("orvane: the parameter file %s and cannot be kept aside; no save replaces it until it is "
                   "moved, or mended and read again\n",
                   what);
    return false;
}

// Reads the file into the sections; false when the modules take defaults.
// A file the modules cannot take never stays where a save would replace it.
bool read_file(bool fresh)
{
    const path_entry at_path = path_entry_at(CONFIG_PATH);
    if (!at_path.present)
        return false;
    // The platform's open may follow a link: nothing but a regular file
    // reaches it, and only the file that was looked at is read.
    if (!at_path.regular) {
        set_aside(at_path, "is not a regular file", "settings to defaults");
        return false;
    }
    FILE *stream = load_openparamefile(CONFIG_PATH);
    if (!stream) {
        // Maybe for a moment (no descriptor left): the file stays to be
        // read again, and no save replaces it meanwhile.
        disk.held = at_path;
        disk.held_why = "it cannot be opened to be read";
        disk.held_said = false;
        console_printf("orvane: the parameter file cannot be opened; settings to defaults, and no save "
                       "replaces it until it is moved, or read again\n");
        return false;
    }
    const path_entry opened = path_entry_of_fd(fileno(stream));
    if (!same_entry(opened, at_path)) {
        fclose(stream); // replaced between the look and the open: read nothing
        const path_entry now = path_entry_at(CONFIG_PATH);
        if (now.present)
            set_aside(now, "changed while it was opened", "settings to defaults");
        return false;
    }
    const int read = txt_read_parame(stream, &param_root);
    fclose(stream);
    if (read != 0) {
        char what[40];
        snprintf(what, sizeof what, "did not load (%d)", read);
        set_aside(at_path, what, "settings to defaults");
        return false;
    }
    if (fresh) {
        disk.known = opened;
        image_take();
    }
    return true;
}

// False when nothing may be written at the path. Anything but a regular
// file there moves aside first, so that no platform writes through a link
// or into a FIFO; *before is then what remains.
bool clear_the_path(path_entry *before)
{
    if (disk.held.present) {
        if (same_entry(*before, disk.held)) {
            // Once while it stands: every save until then fails the same way.
            if (!disk.held_said)
                console_printf("orvane: settings are not being saved: no save replaces the parameter file at %s "
                               "(%s); changes stay in memory only until it is moved, or mended and read again\n",
                               CONFIG_PATH, disk.held_why);
            disk.held_said = true;
            return false;
        }
        disk.held = path_entry{}; // moved or changed since: a person acted
    }
    if (before->present && !before->regular) {
        if (!set_aside(*before, "is not a regular file", "saving a new one"))
            return false;
        *before = path_entry_at(CONFIG_PATH);
    }
    return true;
}

// After a failed save: the file at the path is the one from before, or what
// the save left there (a platform that writes in place may leave part of a
// file), which is kept aside rather than read at the next start as if it
// were whole. A file kept aside earlier is not replaced by it.
void after_failed_save(const path_entry &before)
{
    const path_entry after = path_entry_at(CONFIG_PATH);
    if (same_entry(before, after)) {
        console_printf("orvane: saving the parameter file failed; the file at its path stays as it was\n");
        return;
    }
    disk.known = path_entry{};
    image_drop();
    if (!after.present) {
        console_printf("orvane: saving the parameter file failed, and the save removed it\n");
    } else if (const char *kept = keep_aside(after, false)) {
        console_printf("orvane: saving the parameter file failed; what it left at the path is kept as %s\n", kept);
    } else {
        console_printf("orvane: saving the parameter file failed, and what it left at the path cannot be kept "
                       "aside\n");
    }
}

// The save itself, after CTRL_PRESAVE.
int write_file()
{
    int result = -1;
    path_entry before = path_entry_at(CONFIG_PATH);
    if (clear_the_path(&before)) {
        int fd = save_openparamefile(CONFIG_PATH);
        if (fd != 0) {
            if (txt_write_parame(fd, &param_root) == 0)
                result = 0;
            close(fd);
        }
        if (result == 0) {
            disk.known = path_entry_at(CONFIG_PATH);
            image_take();
        } else {
            after_failed_save(before);
        }
    }
    save_param();
    config_dirty = 0;
    return result;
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
    image_note(parent, record, section, head, child);
    return 0;
}

int config_schema()
{
    // Sections of an earlier list stay with the platform; only the new list
    // is written and read from now on.
    param_root = txt_list{};
    disk.known = path_entry{};
    const txt_head *root_head = txt_head_add(&param_root, nullptr, "orvane_parame", 0, 0);
    image_restart(&param_root, root_head);
    if (!root_head)
        return -1;
    return control_dispatch(CTRL_SCHEMA, &param_root, 0, 0);
}

void config_records_fresh() { disk.fresh_records = true; }

int config_load()
{
    const bool fresh = disk.fresh_records;
    disk.fresh_records = false;
    disk.known = path_entry{};
    disk.held = path_entry{};
    image_drop();
    if (!read_file(fresh))
        control_dispatch(CTRL_DEFAULTS, nullptr, 0, 0);
    control_dispatch(CTRL_LOADED, nullptr, 0, 0);
    return 0;
}

int config_save()
{
    control_dispatch(CTRL_PRESAVE, nullptr, 0, 0);
    return write_file();
}

int config_autosave()
{
    control_dispatch(CTRL_PRESAVE, nullptr, 0, 0);
    if (disk.known.present && same_entry(path_entry_at(CONFIG_PATH), disk.known) && image_unchanged()) {
        config_dirty = 0; // the file already holds every setting
        return 0;
    }
    return write_file();
}

const char *config_check_module(int position, int *result)
{
    const module_desc *m = module_at(position);
    if (!m)
        return nullptr;
    *result = broadcast_results[position];
    return m->name;
}

int config_check(const char *path, bool *every_section)
{
    // The broadcast's result is the last module's: each module's own is in
    // broadcast_results (all 0 when the root section failed and none ran).
    for (int32_t &r : broadcast_results)
        r = 0;
    *every_section = config_schema() == 0;
    for (int32_t r : broadcast_results)
        *every_section = *every_section && r == 0;
    FILE *stream = load_openparamefile(path);
    if (!stream)
        return CONFIG_CHECK_UNOPENED;
    const int result = txt_read_parame(stream, &param_root);
    fclose(stream);
    return result;
}
