#include "wireless_service.h"

#include <string.h>

#include "ipc_args.h"
#include "services/wl_ssid_service.h"

namespace assist {
namespace {

int block_call(uint32_t command, int band, wl_radio_cfg *block)
{
    ipc_arg a1 = ipc_int_arg(static_cast<uint32_t>(band));
    ipc_arg a2 = ipc_buffer_arg(block, sizeof *block);
    ipc_arg a3 = ipc_int_arg(0);
    return ipc_clientcall(WL_SERVICE, command, 3, &a1, &a2, &a3);
}

} // namespace

int band_query(int band)
{
    ipc_arg a1 = ipc_int_arg(static_cast<uint32_t>(band));
    ipc_arg a2 = ipc_int_arg(0);
    ipc_arg a3 = ipc_int_arg(0);
    return ipc_clientcall(WL_SERVICE, WL_CMD_BAND_QUERY, 3, &a1, &a2, &a3);
}

int radio_read(int band, wl_radio_cfg *block)
{
    // The caller's block may come straight from malloc, so it holds no defined bytes until this.
    memset(block, 0, sizeof *block);
    return block_call(WL_CMD_RADIO_READ, band, block);
}

int radio_write(int band, wl_radio_cfg *block) { return block_call(WL_CMD_RADIO_WRITE, band, block); }

} // namespace assist
