// The aspect test against the orb tables and aspect switches of the settings,
// for pairs of one chart and of two.
#include "model/aspects.h"
#include "model/settings.h"

#include <gtest/gtest.h>

namespace model {
namespace {

constexpr centisec Deg(double d) {
  return static_cast<centisec>(d * 360000.0 + (d >= 0 ? 0.5 : -0.5));
}

class AspectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Settings;
    Settings = SettingsRecord{};
    for (int r = 1; r <= AspectCount; ++r) Settings.AspectSwitches[r] = true;
    // Natal orbs: 9 for the Sun and the Moon, 6 for Mars, -5 for the node,
    // 0 for Pluto; transits 1.5 throughout.
    for (int r = 1; r <= AspectCount; ++r) {
      for (int p = 0; p <= 10; ++p) {
        Settings.Orbs[OrbNatal][p][r] = 7.0;
        Settings.Orbs[OrbTransit][p][r] = 1.5;
      }
      Settings.Orbs[OrbNatal][0][r] = 9.0;
      Settings.Orbs[OrbNatal][1][r] = 9.0;
      Settings.Orbs[OrbNatal][4][r] = 6.0;
      Settings.Orbs[OrbNatal][9][r] = 0.0;
      Settings.Orbs[OrbNatal][10][r] = -5.0;
    }
  }
  void TearDown() override { Settings = saved_; }

  // One chart holding the given longitudes (degrees) at planets p and q.
  static PlanetArray Chart(int p, double lonP, int q, double lonQ) {
    PlanetArray lon{};
    lon[p] = Deg(lonP);
    lon[q] = Deg(lonQ);
    return lon;
  }

  const PlanetArray none_{};

 private:
  SettingsRecord saved_;
};

TEST_F(AspectTest, OneChartAtAndAcrossTheOrbBoundary) {
  struct Row {
    int p1, p2;
    double lon1, lon2;
    int expected;
  };
  const Row rows[] = {
      {0, 1, 10.0, 190.0, AspectOpposition},  // -180 degrees, deviation 0
      {0, 1, 10.0, 189.1, AspectOpposition},  // deviation 0.9
      {0, 1, 10.0, 181.0, AspectOpposition},  // deviation 9, the orb itself
      {0, 1, 10.0, 180.99, AspectNone},       // 9.01 beyond every aspect
      {1, 0, 190.0, 10.0, AspectOpposition},  // either order
      {0, 1, 355.0, 4.0, AspectConjunction},  // across 0 degrees
      {0, 1, 0.0, 96.0, AspectSquare},
      {0, 1, 0.0, 243.0, AspectTrine},      // 117 degrees the short way
      {0, 4, 0.0, 7.5, AspectConjunction},  // orb (9 + 6) / 2 = 7.5
      {0, 4, 0.0, 7.51, AspectNone},
      {0, 10, 0.0, 2.0, AspectConjunction},  // (9 - 5) / 2 = 2
      {0, 10, 0.0, 2.01, AspectNone},
      {10, 10, 0.0, 0.0, AspectNone},   // the same planet
      {9, 8, 120.0, 0.0, AspectTrine},  // (0 + 7) / 2 = 3.5, Pluto off 0
      {9, 2, 72.0, 0.0, AspectQuintile},
      {9, 2, 72.0 + 3.5, 0.0, AspectQuintile},
      {9, 2, 72.0 + 3.51, 0.0, AspectNone},
  };
  for (const Row& r : rows) {
    const PlanetArray lon = Chart(r.p1, r.lon1, r.p2, r.lon2);
    EXPECT_EQ(AspectBetween(OrbNatal, r.p1, r.p2, lon, none_), r.expected)
        << r.p1 << " at " << r.lon1 << ", " << r.p2 << " at " << r.lon2;
  }
}

TEST_F(AspectTest, ZeroOrbAcceptsOnlyTheExactAspect) {
  for (int r = 1; r <= AspectCount; ++r)
    Settings.Orbs[OrbNatal][5][r] = Settings.Orbs[OrbNatal][6][r] = 0.0;
  EXPECT_EQ(AspectBetween(OrbNatal, 5, 6, Chart(5, 10.0, 6, 100.0), none_), AspectSquare);
  EXPECT_EQ(AspectBetween(OrbNatal, 5, 6, Chart(5, 10.0, 6, 100.01), none_), AspectNone);
}

TEST_F(AspectTest, FirstSwitchedOnAspectInOrderWins) {
  // 0.5 degrees apart: the conjunction; with a wide semi-sextile orb that one
  // fits too and wins once the conjunction is off.
  for (int p : {2, 3}) Settings.Orbs[OrbNatal][p][AspectSemiSextile] = 30.0;
  const PlanetArray lon = Chart(2, 100.0, 3, 100.5);
  EXPECT_EQ(AspectBetween(OrbNatal, 2, 3, lon, none_), AspectConjunction);
  Settings.AspectSwitches[AspectConjunction] = false;
  EXPECT_EQ(AspectBetween(OrbNatal, 2, 3, lon, none_), AspectSemiSextile);
  Settings.AspectSwitches[AspectSemiSextile] = false;
  EXPECT_EQ(AspectBetween(OrbNatal, 2, 3, lon, none_), AspectNone);
}

TEST_F(AspectTest, AllAspectsSwitchedOffGiveNone) {
  for (int r = 1; r <= AspectCount; ++r) Settings.AspectSwitches[r] = false;
  EXPECT_EQ(AspectBetween(OrbNatal, 0, 1, Chart(0, 10.0, 1, 190.0), none_), AspectNone);
}

TEST_F(AspectTest, TwoChartsCompareAcrossTheCharts) {
  PlanetArray natal{}, transit{};
  natal[0] = Deg(120.0);
  natal[9] = Deg(200.0);
  transit[0] = Deg(121.0);
  transit[1] = Deg(300.0);
  transit[9] = Deg(1.0);
  // A planet over its own natal place: a conjunction within the transit orb.
  EXPECT_EQ(AspectBetween(OrbTransit, 0, 0, natal, transit), AspectConjunction);
  transit[0] = Deg(121.6);
  EXPECT_EQ(AspectBetween(OrbTransit, 0, 0, natal, transit), AspectNone);
  // Natal Sun 120 to transit Moon 300: the opposition, exactly.
  EXPECT_EQ(AspectBetween(OrbTransit, 0, 1, natal, transit), AspectOpposition);
  // The orb table is the chart kind's: 1.5 for transits, 9 for natal charts.
  transit[1] = Deg(305.0);
  EXPECT_EQ(AspectBetween(OrbTransit, 0, 1, natal, transit), AspectNone);
  EXPECT_EQ(AspectBetween(OrbNatal, 0, 1, natal, transit), AspectOpposition);
}

TEST_F(AspectTest, SecondChartWithSunAndPlutoAtZeroIsNoSecondChart) {
  PlanetArray a{}, b{};
  a[0] = Deg(10.0);
  a[1] = Deg(190.0);
  b[1] = Deg(10.0);  // would be a conjunction with a's Sun
  EXPECT_EQ(AspectBetween(OrbNatal, 0, 1, a, b), AspectOpposition);
  EXPECT_EQ(AspectBetween(OrbNatal, 0, 0, a, b), AspectNone);
}

TEST_F(AspectTest, PlanetsAndOrbKindsWithoutOrbsGiveNone) {
  PlanetArray lon{};
  lon[11] = lon[12] = Deg(10.0);
  lon[0] = Deg(10.0);
  EXPECT_EQ(AspectBetween(OrbNatal, 0, 11, lon, none_), AspectNone);
  EXPECT_EQ(AspectBetween(OrbNatal, 12, 0, lon, none_), AspectNone);
  EXPECT_EQ(AspectBetween(OrbNatal, -1, 0, lon, none_), AspectNone);
  lon[1] = Deg(10.0);
  EXPECT_EQ(AspectBetween(OrbNatal, 0, 1, lon, none_), AspectConjunction);
  EXPECT_EQ(AspectBetween(0, 0, 1, lon, none_), AspectNone);
  EXPECT_EQ(AspectBetween(5, 0, 1, lon, none_), AspectNone);
}

}  // namespace
}  // namespace model
