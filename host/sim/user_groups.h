// The simulated platform's user-group registry and the web administration's
// deny list, as the platform calls of tavrin_user_group.h reach them.
#pragma once

#include "tavrin_user_group.h"

namespace tavrin_sim {

int group_register(const char *name, int count, const ugrp_entry *entries);
int group_deny(int id);
int group_allow(int id);
int group_unregister(int id);

} // namespace tavrin_sim
