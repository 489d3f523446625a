#include "persistence_image.h"

#include <stddef.h>
#include <string.h>

namespace {

// The daemon's four modules register five sections (one a child) with 344
// bytes of keys; the bounds leave room, and past them every save writes.
constexpr int SECTIONS_MAX = 16;
constexpr size_t COPY_MAX = 2048;

struct noted_section {
    const void *record;
    const config_section *section;
    const txt_head *head;
    const txt_head *child;
    uint32_t keys, subheads;             // head's lists when noted
    uint32_t child_keys, child_subheads; // child's, when there is one
};

struct image_state {
    const txt_list *root;
    const txt_head *root_head;
    uint32_t root_keys, root_subheads;
    uint32_t at_root; // noted sections directly under the root list
    noted_section noted[SECTIONS_MAX];
    int count;
    bool overflow;
    uint8_t copy[COPY_MAX];
    size_t copy_size;
    bool copy_valid;
};

image_state image;

// Whether the root list holds the root section and the noted sections only,
// each with the keys and children it had when it was noted.
bool complete()
{
    if (!image.root || !image.root_head || image.overflow || image.root->count != 1 + image.at_root ||
        image.root_head->keys.count != image.root_keys || image.root_head->subheads.count != image.root_subheads)
        return false;
    for (int i = 0; i < image.count; ++i) {
        const noted_section &n = image.noted[i];
        if (n.head->keys.count != n.keys || n.head->subheads.count != n.subheads)
            return false;
        if (n.child && (n.child->keys.count != n.child_keys || n.child->subheads.count != n.child_subheads))
            return false;
    }
    return true;
}

// One pass over the bytes of every stored key of every noted section, in
// the order of registration: copies them (`take`) or compares them with the
// copy. A window is taken whole: which of its bytes the platform stores is
// the platform's. False when they do not fit, or differ.
bool pass(bool take)
{
    size_t at = 0;
    for (int i = 0; i < image.count; ++i) {
        const noted_section &n = image.noted[i];
        const config_section *const parts[] = {n.section, n.section->child};
        for (const config_section *s : parts) {
            if (!s)
                continue;
            const uint8_t *base = static_cast<const uint8_t *>(n.record) + s->data_offset;
            for (uint32_t e = 0; e < s->count; ++e)
                for (uint32_t k = 0; k < s->keys.count; ++k) {
                    const config_key &key = s->keys.first[k];
                    const size_t size = key.type == CONFIG_WINDOW ? sizeof(time_union) : key.width;
                    const uint8_t *bytes = base + static_cast<size_t>(e) * s->size + key.offset;
                    if (size > (take ? COPY_MAX : image.copy_size) - at)
                        return false;
                    if (take)
                        memcpy(image.copy + at, bytes, size);
                    else if (memcmp(image.copy + at, bytes, size) != 0)
                        return false;
                    at += size;
                }
        }
    }
    if (take)
        image.copy_size = at;
    return at == image.copy_size;
}

} // namespace

void image_restart(const txt_list *root, const txt_head *root_head)
{
    image.root = root;
    image.root_head = root_head;
    image.root_keys = root_head ? root_head->keys.count : 0;
    image.root_subheads = root_head ? root_head->subheads.count : 0;
    image.at_root = 0;
    image.count = 0;
    image.overflow = false;
    image.copy_valid = false;
}

void image_note(const txt_list *parent, const void *record, const config_section &section, const txt_head *head,
                const txt_head *child)
{
    if (image.count >= SECTIONS_MAX) {
        image.overflow = true;
        return;
    }
    noted_section &n = image.noted[image.count++];
    n = noted_section{record, &section, head, child, head->keys.count, head->subheads.count, 0, 0};
    if (child) {
        n.child_keys = child->keys.count;
        n.child_subheads = child->subheads.count;
    }
    if (parent == image.root)
        ++image.at_root;
}

void image_take() { image.copy_valid = complete() && pass(true); }

void image_drop() { image.copy_valid = false; }

bool image_unchanged() { return image.copy_valid && complete() && pass(false); }
