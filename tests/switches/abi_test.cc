// The same layout checks compiled as C++ (here) and as C (abi_check.c).
#include <gtest/gtest.h>

#include "services/ap_timer_table.h"
#include "assist.h"

extern "C" int switches_abi_checked_in_c(void);

TEST(SwitchesAbi, CAndCppAgreeOnTheHostRecord)
{
    EXPECT_EQ(switches_abi_checked_in_c(), static_cast<int>(sizeof(ass_switch_conf)));
    EXPECT_EQ(sizeof(ass_switch_conf), 9640u);
    EXPECT_EQ(sizeof(ass_timer_item), 48u);
    EXPECT_EQ(sizeof(ap_timer_table), 776u);
}
