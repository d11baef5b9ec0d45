// What the library reports before it has calculated anything. One test in
// its own executable, so that no earlier calculation runs in the process
// (DO_MOON computes nothing that the first test reads).
#include "zerovez/kosmalib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

TEST(FreshLibrary, ReportsZeroObliquityAndNutationBeforeAnyCalculation) {
  double ekl = -1, nut = -1;
  GETZEROVEZVARS(&ekl, &nut);
  EXPECT_EQ(ekl, 0.0);
  EXPECT_EQ(nut, 0.0);

  // Bit 14 selects no planet: the header alone, with the values left so far.
  char reply[800];
  ASSERT_EQ(CALCSERV(3, 18263.0, CALC_ET, 0x4000, reply), 0);
  EXPECT_STREQ(reply, "3,18263.00000000,8,16384,0,0");
}

TEST(FreshLibrary, MoonWithoutElementsIsFinite) {
  double l = -1, r = -1, z = -1;
  EXPECT_EQ(DO_MOON(&l, &r, &z), 0);
  EXPECT_TRUE(std::isfinite(l) && std::isfinite(r) && std::isfinite(z));
  EXPECT_GE(l, 0.0);
  EXPECT_LT(l, 360.0);
}
