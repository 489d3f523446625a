// The daemon's own module table: what its modules answer as a whole.
#include <gtest/gtest.h>

#include "control.h"
#include "tavrin_fake.h"

namespace {

// Checks the daemon's real module table: ids run from 1 in table order under fixed names, and a
// type no module knows is refused, both through the common entry and by each handler directly.
TEST(RealTable, IdsNamesAndOrder)
{
    const char *names[] = {"led_ctrl", "skyvane_ctrl", "vpn_route_ctrl", "boa_deny_ctrl"};
    for (int position = 0; position < MODULE_COUNT; ++position) {
        SCOPED_TRACE(position);
        ASSERT_NE(module_at(position), nullptr);
        EXPECT_EQ(module_at(position)->id, position + 1);
        EXPECT_STREQ(module_at(position)->name, names[position]);
    }
}

TEST(RealTable, UnknownTypesAreRefusedByEveryModuleThatHasAHandler)
{
    tavrin_fake::reset();
    bool any = false;
    for (const module_desc &m : module_table)
        any = any || m.ctrl;
    // Guards the last loop, which would pass unnoticed if no module had a handler.
    ASSERT_TRUE(any);
    EXPECT_EQ(control_entry(65545, nullptr, 0, 0), -1); // 65536 + 9: not a tick
    EXPECT_EQ(control_entry(10, nullptr, 0, 0), -1);
    // 1280 is 5 * 256: the module number sits above the low eight bits.
    EXPECT_EQ(control_entry(1280, nullptr, 0, 0), 0); // no module 5
    for (const module_desc &m : module_table) {
        if (m.ctrl) {
            EXPECT_EQ(m.ctrl(0xffffu, nullptr, 0, 0), -1) << m.name;
        }
    }
}

} // namespace
