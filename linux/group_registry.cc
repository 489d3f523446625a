/*
 * Accepts a stored registry only when its size, magic, next id and each slot pass their checks,
 * copying through memcpy because the bytes need not be aligned.
 */
#include "group_registry.h"

#include <string.h>

namespace tavrin_linux {

bool group_registry_parse(const void *bytes, size_t size, group_registry *out)
{
    memset(out, 0, sizeof *out);
    out->magic = GROUP_MAGIC;
    // 0 is a valid id, so zeroed slots would count as used.
    for (group_record &g : out->groups)
        g.id = -1;
    if (size != sizeof *out)
        return false;
    const group_registry *in = static_cast<const group_registry *>(bytes);
    uint32_t magic;
    int32_t next_id;
    memcpy(&magic, &in->magic, 4);
    memcpy(&next_id, &in->next_id, 4);
    if (magic != GROUP_MAGIC || next_id < 0)
        return false;
    for (size_t i = 0; i < GROUP_MAX; ++i) {
        group_record g;
        memcpy(&g, &in->groups[i], sizeof g);
        // A free slot passes whatever its other fields hold.
        if (g.id < -1 || (g.id >= 0 && (g.count == 0 || g.count > UGRP_ENTRY_MAX || g.denied > 1 ||
                                        !memchr(g.name, '\0', sizeof g.name))))
            return false;
        // Free slots may share -1; only used ids must differ.
        for (size_t k = 0; k < i; ++k)
            if (g.id >= 0 && out->groups[k].id == g.id)
                return false;
        out->groups[i] = g;
    }
    out->next_id = next_id;
    return true;
}

} // namespace tavrin_linux
