// The platform's user groups and which of them are on the web
// administration's deny list, kept in a file of the run directory so that
// every process sees one registry (the deny list in the kernel is one).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "tavrin_abi.h"
#include "tavrin_user_group.h"

namespace tavrin_linux {

constexpr size_t GROUP_MAX = 16;
constexpr uint32_t GROUP_MAGIC = 0x55475231u; // "UGR1"

struct group_record {
    int32_t id; // -1 = slot free
    uint32_t count;
    uint32_t denied; // 1 = on the deny list
    char name[UGRP_NAME_MAX];
    ugrp_entry entries[UGRP_ENTRY_MAX];
};
TAVRIN_CHECK_SIZE(group_record, 12 + UGRP_NAME_MAX + 8 * UGRP_ENTRY_MAX);
TAVRIN_CHECK_OFFSET(group_record, name, 12);
TAVRIN_CHECK_OFFSET(group_record, entries, 44);

struct group_registry {
    uint32_t magic;
    int32_t next_id;
    group_record groups[GROUP_MAX];
};
TAVRIN_CHECK_SIZE(group_registry, 8 + GROUP_MAX * sizeof(group_record));

// Checks a registry read from its file and copies it into *out; one that
// fails (cut, foreign, a count or name out of bounds, an id twice) is taken
// as empty. True when it was taken whole.
bool group_registry_parse(const void *bytes, size_t size, group_registry *out);

} // namespace tavrin_linux
