// Signs, elements and houses of a data set's planets and cusps, and the angle
// conversions the windows share.
#include "model/charthelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace model {
namespace {

// Centisec counts 360000 to the degree. Adding 0.5 before the truncating cast rounds to the
// nearest unit for zero and positive angles only, so don't pass negative degrees.
constexpr centisec Deg(double d) { return static_cast<centisec>(d * 360000.0 + 0.5); }

// Cusp i at first + 30 (i - 1) degrees.
Horoscope WithCusps(double first) {
  Horoscope h;
  // The wrap keeps each cusp below 360: with first = 100, cusp 10 is 100 + 270 = 370, stored as 10
  // degrees.
  for (int i = 1; i <= 12; ++i) h.Cusp[i] = Deg(std::fmod(first + 30.0 * (i - 1), 360.0));
  h.Cusp[CuspAscendant] = h.Cusp[1];
  h.Cusp[CuspMidheaven] = h.Cusp[10];
  return h;
}

// A planet below the smallest cusp belongs to the house of the largest one. With house 1 at 100,
// cusp 10 at 10 is the smallest and cusp 9 at 340 the largest, so a planet at 5 gives 9. At 100 it
// sits on cusp 1 and gives 12, but at 10, on the smallest cusp, it gives 10.
TEST(ChartHelpers, HouseOfCountsACuspToTheHouseBeforeItButTheSmallest) {
  struct Row {
    double first, lon;
    int expected;
  };
  const Row rows[] = {
      // House 1 at 100 degrees: cusp 10 at 10 is the smallest.
      {100, 80, 12},
      {100, 100, 12},
      {100, 130, 1},
      {100, 131, 2},
      {100, 10, 10},
      {100, 5, 9},
      {100, 359.9, 9},
      {100, 45, 11},
      // House 1 at 0 degrees.
      {0, 0, 1},
      {0, 29.99, 1},
      {0, 30, 1},
      {0, 30.01, 2},
      {0, 330, 11},
      {0, 359.99, 12},
  };
  for (const Row& r : rows) {
    Horoscope h = WithCusps(r.first);
    h.Lon[3] = Deg(r.lon);
    EXPECT_EQ(HouseOf(3, h), r.expected) << "house 1 at " << r.first << ", planet at " << r.lon;
  }
}

TEST(ChartHelpers, HouseOfUnequalHousesAndFullCircles) {
  // Placidus-like cusps; the planet beyond the largest cusp (cusp 9 at 350)
  // counts to house 9.
  Horoscope h;
  const double cusps[13] = {0, 101, 125, 152, 185, 220, 255, 281, 305, 350, 5, 40, 72};
  for (int i = 1; i <= 12; ++i) h.Cusp[i] = Deg(cusps[i]);
  struct Row {
    centisec lon;
    int expected;
  };
  const Row rows[] = {{Deg(355), 9}, {Deg(3), 9},    {Deg(5), 10}, {Deg(6), 10},
                      {Deg(72), 11}, {Deg(100), 12}, {Deg(200), 4}};
  for (const Row& r : rows) {
    h.Lon[0] = r.lon;
    EXPECT_EQ(HouseOf(0, h), r.expected) << r.lon;
  }
  // A full circle is 0 degrees, for a planet as for a cusp.
  Horoscope z = WithCusps(0);
  // 129600000 is 360 * 360000. Left unreduced, cusp 1 would be the largest cusp, and a planet on
  // it would count to house 12 instead of 1.
  z.Cusp[1] = 129600000;
  z.Lon[0] = 129600000;
  EXPECT_EQ(HouseOf(0, z), 1);
}

TEST(ChartHelpers, SignsAndElementsOfPlanetsAndCusps) {
  struct Row {
    centisec lon;
    int sign, element;
  };
  // A sign spans 10800000 units and owns its first one, so 10799999 is still sign 0. Elements
  // repeat every four signs: 245 degrees is sign 8, fire like sign 0.
  const Row rows[] = {
      {0, 0, ElementFire},           {10799999, 0, ElementFire},  {10800000, 1, ElementEarth},
      {Deg(75.5), 2, ElementAir},    {Deg(100), 3, ElementWater}, {Deg(245), 8, ElementFire},
      {129599999, 11, ElementWater}, {129600000, 0, ElementFire},
  };
  for (const Row& r : rows) {
    Horoscope h;
    h.Lon[5] = r.lon;
    h.Cusp[CuspAscendant] = r.lon;
    EXPECT_EQ(SignOf(5, h), r.sign) << r.lon;
    EXPECT_EQ(ElementOf(5, h), r.element) << r.lon;
    EXPECT_EQ(CuspSign(CuspAscendant, h), r.sign) << r.lon;
  }
}

TEST(ChartHelpers, AngleConversions) {
  EXPECT_EQ(DegToCentisec(1.5), 540000);
  EXPECT_EQ(DegToCentisec(-1.5), -540000);
  EXPECT_EQ(DegToCentisec(1e30), 2147483647);
  EXPECT_EQ(static_cast<double>(CentisecToDeg(10800000)), 30.0);
  EXPECT_EQ(static_cast<double>(CentisecToDeg(-540000)), -1.5);

  struct Row {
    double x, expected;
  };
  // The remainder keeps the sign of its input: -3 stays -3 and does not become 27.
  const Row inSign[] = {{75.5, 15.5}, {-3.0, -3.0}, {30.0, 0.0}, {29.5, 29.5}, {359.75, 29.75}};
  for (const Row& r : inSign) EXPECT_EQ(static_cast<double>(DegInSign(r.x)), r.expected) << r.x;

  const double pi = 3.141592653589793;
  const double tolerance = 1e-11;  // the 6-byte real's 40 bits
  EXPECT_NEAR(static_cast<double>(CentisecToRad(64800000)), pi, tolerance);
  EXPECT_NEAR(static_cast<double>(CentisecToRad(-32400000)), -pi / 2, tolerance);
  // Whole turns are added or taken off to land within one turn from 0: 20 radians holds three,
  // leaving about 1.15.
  const Row norm[] = {
      {0.0, 0.0}, {1.0, 1.0}, {7.0, 7.0 - 2 * pi}, {-0.5, 2 * pi - 0.5}, {20.0, 20.0 - 6 * pi}};
  for (const Row& r : norm)
    EXPECT_NEAR(static_cast<double>(NormRad(r.x)), r.expected, tolerance) << r.x;
}

}  // namespace
}  // namespace model
