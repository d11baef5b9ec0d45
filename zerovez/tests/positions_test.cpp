// Positions of the Sun, Moon, inner planets and nodes through CALC, HEL and
// TOGEO, against published values and the rules of the position routine.
#include "zerovez/kosmalib.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Pos {
  INT2 rc;
  double lng, rad, lat, speed;
};

Pos calc(int planet, double jd, int flag) {
  Pos p{};
  p.rc = CALC(static_cast<INT2>(planet), jd - JdAdOffset, static_cast<INT2>(flag), &p.lng, &p.rad,
              &p.lat, &p.speed);
  return p;
}

double gap(double a, double b) { return std::fabs(DIFF8360(a, b)); }

// Published apparent geocentric positions (dynamical time), flag 0: light
// time and nutation applied.
TEST(Positions, SunMatchesPublishedPosition) {
  // 1992 October 13.0 TD: apparent longitude 199 deg 54' 21.82", R 0.99760775 AU.
  const Pos s = calc(0, 2448908.5, 0);
  ASSERT_EQ(s.rc, 0);
  EXPECT_LT(gap(s.lng, 199.906061), 0.002);
  EXPECT_NEAR(s.rad, 0.99760775, 1e-5);
  EXPECT_NEAR(s.speed, 0.99, 0.01);
}

TEST(Positions, VenusMatchesPublishedPositions) {
  // 1992 December 20.0 TD: heliocentric L 26.11428, B -2.62070, R 0.724603;
  // apparent geocentric longitude 313.08102, latitude -2.08474, 0.910947 AU.
  const double jd = 2448976.5;
  HELUP(jd - JdAdOffset);
  double l, r, z, lp, rp, zp;
  ASSERT_EQ(HEL(3, jd - JdAdOffset, &l, &r, &z, &lp, &rp, &zp), 0);
  const double tol = 0.002;
  EXPECT_LT(gap(l, 26.11428), tol);
  EXPECT_NEAR(std::asin(z / r) * 57.2957795130823, -2.62070, 0.001);
  EXPECT_NEAR(r, 0.724603, 3e-5);

  const Pos v = calc(3, jd, 0);
  ASSERT_EQ(v.rc, 0);
  EXPECT_LT(gap(v.lng, 313.08102), tol);
  EXPECT_NEAR(v.lat, -2.08474, 0.001);
  EXPECT_NEAR(v.rad, 0.910947, 2e-4);
}

TEST(Positions, MoonMatchesPublishedPosition) {
  // 1992 April 12.0 TD: apparent longitude 133.162655, latitude -3.229126,
  // distance 368409.7 km.
  const Pos m = calc(1, 2448724.5, CALC_SPEED);
  ASSERT_EQ(m.rc, 0);
  EXPECT_LT(gap(m.lng, 133.162655), 0.01);
  EXPECT_NEAR(m.lat, -3.229126, 0.01);
  EXPECT_NEAR(m.rad, 368409.7 / 149597870.7, 2e-6);
}

TEST(Positions, MeanNodeMatchesPublishedValue) {
  // 1992 April 12.0 TD: mean ascending node 274.400656 (mean equinox).
  const Pos n = calc(10, 2448724.5, CALC_NONUT);
  ASSERT_EQ(n.rc, 0);
  EXPECT_LT(gap(n.lng, 274.400656), 0.003);
  EXPECT_EQ(n.lat, 0.0);
  EXPECT_EQ(n.speed, -0.053);
  EXPECT_EQ(n.rad, 0.0025955307);

  // Nutation is added, light time never applies.
  const Pos apparent = calc(10, 2448724.5, 0);
  double ekl, nut;
  GETZEROVEZVARS(&ekl, &nut);
  EXPECT_NEAR(DIFF8360(apparent.lng, n.lng), nut, 1e-12);
  EXPECT_EQ(calc(10, 2448724.5, CALC_NOABERR).lng, apparent.lng);
}

TEST(Positions, EarthIsOppositeTheSun) {
  for (double jd : {2451545.0, 2448908.5, 2460000.25}) {
    for (int flag : {0, CALC_NOABERR | CALC_NONUT, CALC_SPEED}) {
      const Pos sun = calc(0, jd, flag);
      const Pos earth = calc(0, jd, flag | CALC_HELIO);
      ASSERT_EQ(sun.rc, 0);
      ASSERT_EQ(earth.rc, 0);
      EXPECT_NEAR(gap(sun.lng, earth.lng), 180.0, 1e-9) << jd << " " << flag;
      EXPECT_EQ(sun.rad, earth.rad);
      EXPECT_EQ(sun.speed, earth.speed);
      EXPECT_EQ(sun.lat, 0.0);
    }
  }
}

TEST(Positions, MoonSpeedIsFixedUnlessAsked) {
  const Pos fixed = calc(1, 2451545.0, 0);
  EXPECT_EQ(fixed.speed, 12.0);
  const Pos measured = calc(1, 2451545.0, CALC_SPEED);
  EXPECT_EQ(measured.lng, fixed.lng);
  EXPECT_GT(measured.speed, 11.5);
  EXPECT_LT(measured.speed, 15.5);
  // Heliocentric: the Moon moves with the Earth, about a degree a day.
  const Pos helio = calc(1, 2451545.0, CALC_HELIO);
  EXPECT_NEAR(helio.speed, 1.0, 0.3);
  EXPECT_NEAR(helio.rad, 0.983, 0.003);
}

TEST(Positions, MoonStaysInItsRanges) {
  for (double jd = 2451545.0; jd < 2451545.0 + 400.0; jd += 1.37) {
    const Pos m = calc(1, jd, CALC_SPEED);
    ASSERT_EQ(m.rc, 0);
    ASSERT_LT(std::fabs(m.lat), 5.35) << jd;
    ASSERT_GE(m.rad, 0.00238) << jd;
    ASSERT_LE(m.rad, 0.00272) << jd;
    ASSERT_GE(m.lng, 0.0);
    ASSERT_LT(m.lng, 360.0);
  }
}

TEST(Positions, TrueNodeStaysNearTheMeanNode) {
  for (double jd = 2451545.0; jd < 2451545.0 + 400.0; jd += 3.1) {
    const Pos t = calc(11, jd, 0);
    const Pos m = calc(10, jd, 0);
    ASSERT_EQ(t.rc, 0);
    EXPECT_LT(gap(t.lng, m.lng), 2.0) << jd;
    EXPECT_EQ(t.lat, 0.0);
  }
}

TEST(Positions, TrueNodeCrossesZeroWithoutJumping) {
  // The mean node passes 0 degrees in June 2006.
  for (double jd = 2453906.0 - 40.0; jd < 2453906.0 + 40.0; jd += 0.7) {
    const Pos t = calc(11, jd, CALC_NONUT);
    ASSERT_EQ(t.rc, 0);
    ASSERT_LT(gap(t.lng, 0.0), 4.0) << jd;
    ASSERT_GE(t.lng, 0.0);
    ASSERT_LT(t.lng, 360.0);
  }
}

TEST(Positions, InnerPlanetsMoveAndStayNearTheSun) {
  const struct {
    int planet;
    double max_elongation, max_speed, speed_tolerance;
  } cases[] = {{2, 28.5, 2.3, 0.06}, {3, 47.5, 1.3, 0.02}, {4, 180.0, 0.8, 0.01}};
  for (const auto& c : cases) {
    for (double jd = 2451545.0; jd < 2451545.0 + 800.0; jd += 9.7) {
      const Pos p = calc(c.planet, jd, 0);
      const Pos sun = calc(0, jd, 0);
      ASSERT_EQ(p.rc, 0);
      ASSERT_LE(gap(p.lng, sun.lng), c.max_elongation) << c.planet << " " << jd;
      ASSERT_LE(std::fabs(p.speed), c.max_speed) << c.planet << " " << jd;
      // The speed is the motion over the following day, from the
      // heliocentric rates carried forward in a straight line.
      const Pos later = calc(c.planet, jd + 1.0, 0);
      EXPECT_NEAR(DIFF8360(later.lng, p.lng), p.speed, c.speed_tolerance) << c.planet << " " << jd;
    }
  }
}

TEST(Positions, UnknownPlanetsFail) {
  EXPECT_EQ(calc(13, 2451545.0, 0).rc, -1);
  EXPECT_EQ(calc(-2, 2451545.0, 0).rc, -1);
  double cells[4] = {7, 7, 7, 7};
  EXPECT_EQ(CALC(-1, 18263.0, 0, &cells[0], &cells[1], &cells[2], &cells[3]), 0);
  for (double c : cells) EXPECT_EQ(c, 7.0);
}

// Moments where the mean elements give no orbit (an eccentricity of 1 or more,
// the lunar series' eccentricity factor below 0) or no number at all fail
// instead of hanging in Kepler's equation or passing NaN off as a position.
TEST(Positions, MomentsBeyondTheTheoriesFail) {
  const double nan = std::nan("");
  const struct {
    int planet;
    double jd_ad;
    int flag;
  } cases[] = {
      {2, 5.12e8, 0},  // Mercury's eccentricity past 1
      {4, 1.88e9, CALC_SPEED},
      {0, -1e15, 0},
      {0, 1e8, 0},
      {1, 1e8, 0},
      {1, 1e12, 0},
      {1, 1e12, CALC_HELIO | CALC_SPEED},
      {3, 1e9, 0},
      {10, 1e20, 0},
      {11, -1e20, 0},
      {0, nan, 0},
      {1, nan, 0},
      {10, HUGE_VAL, 0},
      {2, -HUGE_VAL, 0},
      {-1, 1e20, 0},
      {0, 8.6e6, 0},
      {1, -2.1e7, CALC_SPEED},
      {4, 8.6e6, CALC_HELIO},
  };
  for (const auto& c : cases) {
    double cells[4] = {7, 7, 7, 7};
    EXPECT_EQ(CALC(static_cast<INT2>(c.planet), c.jd_ad, static_cast<INT2>(c.flag), &cells[0],
                   &cells[1], &cells[2], &cells[3]),
              -1)
        << c.planet << " at " << c.jd_ad << ": " << cells[0];
  }
  for (double jd_ad : {1e20, -1e20, 5.12e8, nan}) {
    INT4 lon[13], spe[13];
    EXPECT_EQ(NACALC(jd_ad, lon, spe), -1) << jd_ad;
    for (int p = 0; p < 13; ++p) EXPECT_EQ(lon[p], -1) << p << " at " << jd_ad;
  }
  char reply[1000];
  EXPECT_EQ(CALCSERV(0, 1e8, 0xF8, 0x1F, reply), -1);
  EXPECT_STREQ(reply, "error at planet 0");
}

// Every year the program's dates can name, 0 to 9999, and far beyond, is
// inside the theories of the Sun, Moon, inner planets and nodes.
TEST(Positions, TheTheoriesAnswerEveryYearOfTheCalendarAndBeyond) {
  for (double jd = JULDAY(1, 1, -3000, 0, 0); jd < JULDAY(1, 1, 20000, 0, 1); jd += 3652.5) {
    for (int planet : {0, 1, 2, 3, 4, 10, 11}) {
      const Pos p = calc(planet, jd, CALC_SPEED);
      ASSERT_EQ(p.rc, 0) << planet << " at JD " << jd;
      ASSERT_GE(p.lng, 0.0) << planet << " at JD " << jd;
      ASSERT_LT(p.lng, 360.0) << planet << " at JD " << jd;
      ASSERT_TRUE(std::isfinite(p.rad) && std::isfinite(p.lat) && std::isfinite(p.speed))
          << planet << " at JD " << jd;
    }
  }
}

TEST(Togeo, TurnsHeliocentricIntoGeocentric) {
  const struct {
    double le, re, l, r, z, lng, dist;
  } cases[] = {
      {0, 1, 90, 1, 0, 135, std::sqrt(2.0)},
      {0, 1, 180, 1, 0, 180, 2},
      {90, 1, 90, 5, 3, 90, std::sqrt(9.0 + 9.0)},
      {0, -1, 0, 1, 0, 0, 2},  // a negative Earth radius adds the vector
      {0, 1, 0, 1, 0, 0, 0},   // the body at the Earth: x = 0 is kept off zero
  };
  for (const auto& c : cases) {
    double lng, dist;
    TOGEO(c.le, c.re, c.l, c.r, c.z, &lng, &dist);
    EXPECT_NEAR(gap(lng, c.lng), 0.0, 1e-9) << c.l;
    EXPECT_NEAR(dist, c.dist, 1e-12) << c.l;
    EXPECT_GE(lng, 0.0);
    EXPECT_LT(lng, 360.0);
  }
}

TEST(ToMeanEkl, RotatesEquatorialCoordinatesOntoTheEcliptic) {
  // At 1950.0 there is no precession: the equinox stays at 0, the
  // equatorial y axis goes to longitude 90 below the ecliptic by the
  // obliquity of 1950.0, 23 deg 26' 44.84".
  const double eps1950 = 23.445789 * 0.0174532925199433;
  double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, lrz[3];
  TO_MEAN_EKL(2433282.423, x, lrz);
  EXPECT_NEAR(lrz[0], 0.0, 1e-9);
  EXPECT_NEAR(lrz[1], 1.0, 1e-12);
  EXPECT_NEAR(lrz[2], 0.0, 1e-12);
  TO_MEAN_EKL(2433282.423, y, lrz);
  EXPECT_NEAR(lrz[0], 90.0, 1e-4);
  EXPECT_NEAR(lrz[2], -std::sin(eps1950), 2e-7);
  // By 2000.0 the equinox of 1950 has moved 0.6984 degrees in longitude.
  TO_MEAN_EKL(2451545.0, x, lrz);
  EXPECT_NEAR(lrz[0], 0.6984, 0.002);
  EXPECT_NEAR(lrz[1], 1.0, 1e-12);
}

}  // namespace
