/* The broadcaster's and the VPN switches' records compiled as C: their
 * layout checks run in C too. */
#include "orvane/skyvane_cfg.h"
#include "orvane/vpn_route_cfg.h"
#include "tavrin_cgi.h"

size_t c_size_of_skyvane_cfg(void);
size_t c_size_of_vpn_route_cfg(void);

size_t c_size_of_skyvane_cfg(void)
{
    skyvane_cfg as_typedef;
    (void)as_typedef;
    return sizeof(struct skyvane_cfg);
}

size_t c_size_of_vpn_route_cfg(void) { return sizeof(vpn_route_cfg); }
