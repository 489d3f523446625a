// Calls to the platform's wireless service (ipc_clientcall, service 1).
#pragma once

#include <stdlib.h>

#include "services/wl_radio_cfg.h"

namespace assist {

// The band query's answer: non-zero lets a read of the band go on.
int band_query(int band);
// Zeroes `block` and reads the band's block into it; 0 = success.
int radio_read(int band, wl_radio_cfg *block);
// Stores and applies the band's block; 0 = success.
int radio_write(int band, wl_radio_cfg *block);

// A wl_radio_cfg from the heap for the length of one call (it is far too
// large for the stack budget of an exported call); freed when it goes out
// of scope, on every path. get() is null when the allocation failed.
class radio_block {
public:
    radio_block() : block_(static_cast<wl_radio_cfg *>(malloc(sizeof(wl_radio_cfg)))) {}
    ~radio_block() { free(block_); }
    radio_block(const radio_block &) = delete;
    radio_block &operator=(const radio_block &) = delete;
    wl_radio_cfg *get() const { return block_; }

private:
    wl_radio_cfg *block_;
};

} // namespace assist
