/*
 * Builds a settings tree over a caller's record, fills records with values that follow from a
 * seed, and moves them through the parameter-file service. build ties the tree to the record's
 * address, so the record must outlive the tree, and new contents are assigned into that same
 * record. save and load then see the contents through the tree alone, and same_stored compares
 * what came back. The two plain file helpers bypass the service, for preparing or inspecting the
 * text itself.
 */
#include "fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace fixture {

bool build(txt_list *root, Record *record)
{
    std::memset(record, 0, sizeof *record);
    record->guard_front = record->guard_back = kGuard;
    *root = txt_list{};
    if (!txt_head_add(root, nullptr, "root", 0, 0))
        return false;
    txt_head *s = txt_head_add(root, record, "settings", 1, sizeof(Settings));
    if (!s)
        return false;
    // A section's offset counts from the start of Record, while the key offsets below count from
    // the start of Settings or Item; "lan", for instance, is at 16, right after the 16-byte name.
    s->data_offset = offsetof(Record, settings);
    s->attr = 2;
    txt_head *items = txt_head_add(&s->subheads, record, "items", kItems, sizeof(Item));
    if (!items)
        return false;
    items->data_offset = offsetof(Record, items);
    // The chain stops at the first registration that does not return 0. The windows of the items
    // are registered through element 0 only, with offsets inside Item.
    return txt_add(&s->keys, "name", sizeof(Settings::name), TXT_TYPE_TEXT, offsetof(Settings, name)) == 0 &&
           txt_add(&s->keys, "lan", 4, TXT_TYPE_IPV4, offsetof(Settings, lan)) == 0 &&
           txt_add(&s->keys, "level", 4, TXT_TYPE_INT, offsetof(Settings, level)) == 0 &&
           igd_time_union_param_init(&s->keys, &record->settings.window, offsetof(Settings, window)) == 0 &&
           txt_add(&items->keys, "id", 4, TXT_TYPE_INT, offsetof(Item, id)) == 0 &&
           txt_add(&items->keys, "label", sizeof(Item::label), TXT_TYPE_TEXT, offsetof(Item, label)) == 0 &&
           igd_time_union_param_init(&items->keys, &record->items[0].a, offsetof(Item, a)) == 0 &&
           igd_time_union_param_init(&items->keys, &record->items[0].b, offsetof(Item, b)) == 0;
}

namespace {

time_union window(int seed)
{
    time_union w{};
    // Different multipliers keep the fields apart, and the remainders keep the times valid for
    // seeds from 0 up. Seed 5 gives flag 1, mask 185 & 127 = 57, start 5:35 and end 1:55.
    w.flags = static_cast<uint8_t>(seed & 1);
    w.week_mask = static_cast<uint8_t>((seed * 37) & 0x7f);
    w.start_hour = static_cast<uint8_t>(seed % 24);
    w.start_min = static_cast<uint8_t>((seed * 7) % 60);
    w.end_hour = static_cast<uint8_t>((seed * 5) % 24);
    w.end_min = static_cast<uint8_t>((seed * 11) % 60);
    return w;
}

} // namespace

Record filled(int seed)
{
    Record r{};
    // Callers assign the whole result over the registered record, so it has to carry the guards or
    // the assignment would wipe them.
    r.guard_front = r.guard_back = kGuard;
    std::snprintf(r.settings.name, sizeof r.settings.name, "name-%d", seed);
    r.settings.lan[0] = 10;
    // Low byte first: seed 300 gives 10.44.1.1.
    r.settings.lan[1] = static_cast<uint8_t>(seed);
    r.settings.lan[2] = static_cast<uint8_t>(seed >> 8);
    r.settings.lan[3] = 1;
    // Seed 0 gives -7, so a negative number can be stored as well.
    r.settings.level = seed * 1000 - 7;
    r.settings.window = window(seed);
    for (int i = 0; i < kItems; ++i) {
        r.items[i].id = seed * 10 + i;
        // The remainder keeps the longest label, such as "L99.2", within the 8 bytes for the seeds
        // used as non-negative numbers.
        std::snprintf(r.items[i].label, sizeof r.items[i].label, "L%d.%d", seed % 100, i);
        r.items[i].a = window(seed + i);
        r.items[i].b = window(seed + i + 50);
    }
    return r;
}

bool same_stored(const Record &a, const Record &b)
{
    // Compares six bytes, as many as window() sets fields; anything after them in the union is
    // ignored.
    auto same_window = [](const time_union &x, const time_union &y) { return std::memcmp(&x, &y, 6) == 0; };
    // Text is compared up to its terminator, so leftover bytes behind a shorter string make no
    // difference.
    if (std::strcmp(a.settings.name, b.settings.name) != 0 || std::memcmp(a.settings.lan, b.settings.lan, 4) != 0 ||
        a.settings.level != b.settings.level || !same_window(a.settings.window, b.settings.window))
        return false;
    for (int i = 0; i < kItems; ++i)
        if (a.items[i].id != b.items[i].id || std::strcmp(a.items[i].label, b.items[i].label) != 0 ||
            !same_window(a.items[i].a, b.items[i].a) || !same_window(a.items[i].b, b.items[i].b))
            return false;
    return true;
}

int save(const std::string &path, txt_list *root)
{
    const int fd = save_openparamefile(path.c_str());
    int result = -100;
    // Here 0 marks a failed open, not -1, and then there is nothing to write or close.
    if (fd != 0) {
        result = txt_write_parame(fd, root);
        close(fd);
    }
    // Runs after a failed open or write too, and only once the descriptor is closed; the result
    // returned is still that of the write.
    save_param();
    return result;
}

int load(const std::string &path, txt_list *root)
{
    FILE *in = load_openparamefile(path.c_str());
    if (!in)
        return -100;
    const int result = txt_read_parame(in, root);
    std::fclose(in);
    return result;
}

void write_file(const std::string &path, const std::string &text)
{
    const std::string dir = path.substr(0, path.rfind('/'));
    std::string partial;
    std::stringstream parts(dir);
    // Creates each level in turn: "/app/crash" yields "/", "/app/" and "/app/crash/". Levels that
    // exist make mkdir fail, which is ignored.
    for (std::string part; std::getline(parts, part, '/');) {
        partial += part + "/";
        mkdir(partial.c_str(), 0755);
    }
    // The unnamed stream is destroyed at the end of the statement, so the text is flushed and the
    // file closed before the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string read_file(const std::string &path)
{
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace fixture
