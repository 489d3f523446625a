// A small tree of settings for exercising the parameter-file service: a
// section "settings" of one record with every key type, a child "items" of
// three elements with two windows each, and an empty root section first, as
// the daemon has. Guard words around the records show writes past them.
#pragma once

#include <cstdint>
#include <string>

#include "tavrin_param.h"

namespace fixture {

struct Settings {
    char name[16];
    uint8_t lan[4];
    int32_t level;
    time_union window;
    int32_t not_stored; // no key covers it
};

struct Item {
    int32_t id;
    char label[8];
    time_union a;
    time_union b;
};

constexpr int kItems = 3;

struct Record {
    uint32_t guard_front;
    Settings settings;
    Item items[kItems];
    uint32_t guard_back;
};

constexpr uint32_t kGuard = 0xa5a5a5a5u;

// Zeroes *record, sets its guards and registers the tree under the emptied
// *root. False when a registration fails.
bool build(txt_list *root, Record *record);

// A record whose stored fields all follow from `seed` (not_stored stays 0).
Record filled(int seed);

// Whether the stored fields of two records are equal.
bool same_stored(const Record &a, const Record &b);

// Saves through the service; the result of txt_write_parame, or -100 when
// save_openparamefile failed. Calls save_param afterwards, as the daemon does.
int save(const std::string &path, txt_list *root);

// Reads `path` into the tree; the result of txt_read_parame, or -100 when
// the file cannot be opened.
int load(const std::string &path, txt_list *root);

// Writes `text` to `path` as it is (creating the directory).
void write_file(const std::string &path, const std::string &text);
std::string read_file(const std::string &path);

} // namespace fixture
