/* The platform headers compile as C, with their layout checks. */
#include "tavrin_device.h"
#include "tavrin_lan.h"
#include "tavrin_netif.h"
#include "tavrin_user_group.h"
#include "tavrin_wan.h"
#include "tavrin_setup.h"
#include "tavrin_wireless.h"
#include "orvane/orvane_ipc.h"
