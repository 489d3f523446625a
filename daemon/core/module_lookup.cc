/*
 * Looks up descriptors by bounds-checked index or linear scan; results point into the constant
 * table, never to copies.
 */
#include "module_table.h"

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
