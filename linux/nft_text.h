// The platform's own nftables table for the web administration's deny
// list, as the text `nft -f -` reads: one named set of address ranges per
// group on the list, one rule refusing TCP to the web administration's
// ports from each (reset). The text replaces the whole table in one
// transaction, and with no group removes it, so nothing else of the
// machine's rule set is touched.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "tavrin_user_group.h"

namespace tavrin_linux {

#define NFT_TABLE "tavrin_admin"

struct nft_group {
    int32_t id;
    uint32_t count;
    const ugrp_entry *entries; // first and last address, network order
};

// Writes the text into `out` (`size` bytes, terminated). Each group's ranges
// are sorted and merged (nft refuses overlapping intervals). The length, or
// -1 when it does not fit or a range's first address lies after its last.
int nft_ruleset_text(const nft_group *groups, size_t count, const uint16_t *ports, size_t port_count,
                     char *out, size_t size);

// The room the text of `count` groups of at most UGRP_ENTRY_MAX ranges
// needs.
constexpr size_t nft_text_room(size_t count) { return 1024 + count * (96 + UGRP_ENTRY_MAX * 34); }

} // namespace tavrin_linux
