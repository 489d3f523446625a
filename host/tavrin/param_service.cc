// Placeholder parameter-file service: keeps sections, reads and writes nothing.
#include <cstdio>

#include "tavrin_param.h"

namespace {
// Slots are handed out in order and not given back, so after 64 sections further calls of
// txt_head_add return null for the life of the process.
txt_head g_heads[64];
uint32_t g_used = 0;
} // namespace

extern "C" struct txt_head *txt_head_add(struct txt_list *parent, void *, const char *name,
                                         uint32_t count, uint32_t size)
{
    if (!parent || !name || g_used >= 64)
        return nullptr;
    txt_head *h = &g_heads[g_used++];
    *h = txt_head{};
    std::snprintf(h->name, sizeof h->name, "%s", name);
    // g_used has already been raised, so handles run from 1 to 64, and 0 stays free to mean an
    // empty list in the test of parent->first.
    h->handle = g_used;
    h->count = count;
    h->size = size;
    if (!parent->first)
        parent->first = h->handle;
    ++parent->count;
    return h;
}
extern "C" int txt_add(struct txt_list *, const char *, uint32_t, uint32_t, uint32_t) { return 0; }
extern "C" int igd_time_union_param_init(struct txt_list *, struct time_union *, uint32_t) { return 0; }
extern "C" FILE *load_openparamefile(const char *) { return nullptr; }
// Fails without looking at the stream or the records.
extern "C" int txt_read_parame(FILE *, struct txt_list *) { return -1; }
extern "C" int save_openparamefile(const char *) { return 0; }
extern "C" int txt_write_parame(int, struct txt_list *) { return -1; }
extern "C" int save_param(void) { return 0; }
