// What the library reports before it has calculated anything. One test in
// its own executable, so that no earlier calculation runs in the process.
#include "zerovez/kosmalib.h"

#include <gtest/gtest.h>

#include <string>

TEST(FreshLibrary, ReportsZeroObliquityAndNutationBeforeAnyCalculation)
{
    double ekl = -1, nut = -1;
    GETZEROVEZVARS(&ekl, &nut);
    EXPECT_EQ(ekl, 0.0);
    EXPECT_EQ(nut, 0.0);

    // Bit 14 selects no planet: the header alone, with the values left so far.
    char reply[800];
    ASSERT_EQ(CALCSERV(3, 18263.0, CALC_ET, 0x4000, reply), 0);
    EXPECT_STREQ(reply, "3,18263.00000000,8,16384,0,0");
}
