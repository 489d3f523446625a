// sl_snd's argument list, from band 0's first SSID and the quid. The key is
// one of the arguments because the peer takes it there (anyone on the router
// can read it in the process list); the daemon keeps no other copy of it.
#include <string.h>

#include "skyvane_state.h"
#include "tavrin_wireless.h"

namespace {

// Copies at most the field's own bytes, and at most what a slot holds.
void put(sl_snd_args *area, int *n, const char *text, size_t field)
{
    const size_t len = strnlen(text, field < SL_SND_ARG_SIZE - 1 ? field : SL_SND_ARG_SIZE - 1);
    memcpy(area->slot[*n], text, len);
    area->slot[*n][len] = '\0';
    ++*n;
}

void put(sl_snd_args *area, int *n, const char *text) { put(area, n, text, SL_SND_ARG_SIZE - 1); }

} // namespace

int build_sl_snd_args(sl_snd_args *area)
{
    if (!area)
        return -1;
    wl_ssid_cfg ssid;
    memset(&ssid, 0, sizeof ssid);
    ssid.size = WL_SSID_CFG_SIZE;
    if (wl_get_ssid(0, 0, &ssid) < 0) {
        skyvane_wipe(&ssid, sizeof ssid);
        return -1;
    }
    // An empty name is an empty slot, which would end the list right there.
    if (ssid.ssid[0] == '\0') {
        skyvane_wipe(&ssid, sizeof ssid);
        return -1;
    }
    int n = 0;
    put(area, &n, "sl_snd");
    put(area, &n, "-d");
    put(area, &n, "wlan0");
    put(area, &n, "-s");
    put(area, &n, ssid.ssid, sizeof ssid.ssid);
    put(area, &n, "-t");
    put(area, &n, "1000000");
    put(area, &n, "-v");
    put(area, &n, "14200");
    put(area, &n, "-c");
    put(area, &n, "1");
    if (ssid.cipher != 0 && ssid.key[0] != '\0') {
        put(area, &n, "-k");
        put(area, &n, ssid.key, sizeof ssid.key - 1);
    }
    put(area, &n, "-u");
    if (skyvane_rec.quid[0] != '\0')
        put(area, &n, skyvane_rec.quid, sizeof skyvane_rec.quid);
    else
        put(area, &n, "1");
    skyvane_wipe(&ssid, sizeof ssid);
    return 0;
}
