// The small angle and number services of the exported interface.
#include "zerovez/kosmalib.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One argument and its expected result, for services that take a single number; each test picks
// its own comparison.
struct Unary {
  double x, expected;
};

// The last two cases sit near 129600000, a full turn in the centiseconds (360000 per degree) that
// CALCSERV rounds with D2L.
TEST(Services, D2LRoundsHalfAwayFromZero) {
  const struct {
    double x;
    INT4 expected;
  } cases[] = {{0.5, 1},
               {-0.5, -1},
               {-0.49, 0},
               {2.5, 3},
               {-2.5, -3},
               {0.0, 0},
               {1.49, 1},
               {-1.51, -2},
               {1e9 * 2.0, 2000000000},
               {129599999.6, 129600000},
               {-129599999.5, -129600000}};
  for (const auto& c : cases) EXPECT_EQ(D2L(c.x), c.expected) << c.x;
}

// NaN has no nearer end, so 0 is expected for it whatever its sign.
TEST(Services, D2LHoldsValuesBeyondItsRangeToTheNearerEnd) {
  const double inf = HUGE_VAL;
  const struct {
    double x;
    INT4 expected;
  } cases[] = {{2147483646.5, 2147483647},
               {2147483647.4, 2147483647},
               {2147483647.5, 2147483647},
               {1e10, 2147483647},
               {inf, 2147483647},
               {-2147483647.5, -2147483647 - 1},
               {-2147483648.4, -2147483647 - 1},
               {-2147483648.5, -2147483647 - 1},
               {-1e300, -2147483647 - 1},
               {-inf, -2147483647 - 1},
               {std::nan(""), 0},
               {-std::nan(""), 0}};
  for (const auto& c : cases) EXPECT_EQ(D2L(c.x), c.expected) << c.x;
}

// A single turn is added or taken off, so 725 only comes down to 365; arguments must lie in [-360,
// 720) to land in [0, 360).
TEST(Services, SMOD8360TakesOneStepOnly) {
  const Unary cases[] = {{-30, 330}, {725, 365}, {360, 0}, {0, 0}, {359.5, 359.5}, {-360, 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(SMOD8360(c.x), c.expected) << c.x;
}

// The turns are counted with floor, which also serves negatives: -725 / 360 floors to -3, and -725
// + 1080 = 355.
TEST(Services, MOD8360ReducesFully) {
  const Unary cases[] = {{725, 5},         {-725, 355},   {360, 0},     {0, 0},
                         {359.25, 359.25}, {-0.5, 359.5}, {1080.5, 0.5}};
  for (const auto& c : cases) EXPECT_NEAR(MOD8360(c.x), c.expected, 1e-12) << c.x;
}

// Exactly half a turn comes out as -180 in either direction: 190 - 10 = 180 drops to -180, and 10
// - 190 stays there.
TEST(Services, DIFF8360LiesInHalfOpenRange) {
  const struct {
    double a, b, expected;
  } cases[] = {{10, 350, 20},  {350, 10, -20}, {190, 10, -180}, {10, 190, -180},
               {180, 0, -180}, {0, 180, -180}, {179, 0, 179},   {5, 5, 0}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(DIFF8360(c.a, c.b), c.expected) << c.a << " - " << c.b;
}

TEST(Services, TEST_NEAR_ZERO_KeepsTheSign) {
  const Unary cases[] = {{0, 1e-16},       {-1e-20, -1e-16}, {1e-16, 1e-16}, {1e-17, 1e-16},
                         {-1e-16, -1e-16}, {0.25, 0.25},     {-3, -3}};
  // Exact comparison works because the result is either the argument itself or the constant 1e-16
  // with its sign.
  for (const auto& c : cases) EXPECT_EQ(TEST_NEAR_ZERO(c.x), c.expected) << c.x;
}

// Rounding down rather than toward zero gives -0.25 + 1 = 0.75; SIDTIME needs this to keep its
// hours from going negative.
TEST(Services, FractionIsInUnitInterval) {
  const Unary cases[] = {{2.25, 0.25}, {-0.25, 0.75}, {3.0, 0.0}, {-2.0, 0.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(FRACTION(c.x), c.expected) << c.x;
}

// '/' and ':' are the characters just outside '0' to '9', and case matters: 'c' is 12 but 'C' is
// rejected.
TEST(Services, AFL2PLANETMapsPlanetLetters) {
  const struct {
    int afl, expected;
  } cases[] = {{'0', 0},  {'5', 5},  {'9', 9},  {'n', 10}, {'N', 11}, {'c', 12}, {'A', 33},
               {'M', 34}, {'C', -1}, {'a', -1}, {'/', -1}, {':', -1}, {0, -1}};
  for (const auto& c : cases) EXPECT_EQ(AFL2PLANET(static_cast<INT2>(c.afl)), c.expected) << c.afl;
}

}  // namespace
