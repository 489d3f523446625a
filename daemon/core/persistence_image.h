// The settings as the parameter file holds them: the bytes in memory of
// every key of every section registered through config_register. The core
// copies them when it writes the file (or reads it into a fresh start's
// records), and an automatic save whose bytes equal that copy would write
// the same file again, so it is left out.
//
// The comparison never claims more than it knows: a section registered by
// other means (txt_head_add and txt_add by hand), keys or child sections
// added to a registered section afterwards, or more bytes than the copy
// holds make every comparison say "changed".
#pragma once

#include "module_api.h"

// A new root list: no section noted, no copy. `root_head` is the root
// section ("orvane_parame") just added to `root`.
void image_restart(const txt_list *root, const txt_head *root_head);
// Notes a section that config_register added under `parent` with its head
// and its child's (null when it has none), keys and all.
void image_note(const txt_list *parent, const void *record, const config_section &section, const txt_head *head,
                const txt_head *child);
// Copies the bytes as they are now; the copy is usable only when every
// section of the root list was noted and the bytes fit.
void image_take();
// The copy no longer describes what is on disk.
void image_drop();
// Whether there is a usable copy and the bytes still equal it.
bool image_unchanged();
