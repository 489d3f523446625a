/* The facility's record and the platform's utility calls compile as C. */
#include "static_route.h"
#include "tavrin_util.h"
