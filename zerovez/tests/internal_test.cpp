// Internal routines and caches of the planet library, reached through the
// static build of the same objects.
#include "zerovez/helconst.h"
#include "zerovez/zerovez.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>

namespace {

constexpr double PI = 3.14159265358979323846;

TEST(Helup, AtTheElementEpochGivesTheConstantTerms) {
  // At this moment tj is 0, so the terms that grow with time vanish and the constants of pd
  // remain, reduced to one turn where they are angles.
  HELUP(-18262.0);
  for (int b = 0; b < 5; ++b) {
    EXPECT_EQ(el[b].tj, 0.0) << b;
    EXPECT_DOUBLE_EQ(el[b].lg, MOD8360(pd[b].lg0)) << b;
    EXPECT_DOUBLE_EQ(el[b].pe, MOD8360(pd[b].pe0)) << b;
    EXPECT_DOUBLE_EQ(el[b].kn, MOD8360(pd[b].kn0)) << b;
    EXPECT_DOUBLE_EQ(el[b].ex, pd[b].ex0) << b;
  }
  EXPECT_DOUBLE_EQ(meanekl, 23.452294);
  EXPECT_NEAR(el[EARTH].ma, 358.475845, 1e-9);
  EXPECT_EQ(thelup, -18262.0);
}

TEST(Helup, SameMomentIsServedFromTheCache) {
  const double t = 18263.25;
  HELUP(t);
  // 999 and -1 are values that a calculation would not leave there, so finding them again proves
  // that the second call did no work.
  el[MOON].lg = 999.0;
  sa[5] = -1.0;
  HELUP(t);  // exactly equal: nothing recomputed
  EXPECT_EQ(el[MOON].lg, 999.0);
  EXPECT_EQ(sa[5], -1.0);
  // The next representable double is enough to miss the cache: moments are compared exactly, with
  // no tolerance.
  HELUP(std::nextafter(t, 1e9));  // one bit later: everything recomputed
  EXPECT_LT(el[MOON].lg, 360.0);
  EXPECT_GE(sa[5], 0.0);
}

TEST(Helup, NutationStaysSmall) {
  for (double t = -40000.0; t <= 40000.0; t += 137.3) {
    HELUP(t);
    double e, n;
    GETZEROVEZVARS(&e, &n);
    EXPECT_EQ(e, ekl);
    EXPECT_EQ(n, nut);
    // 0.0053 degrees is 19.1 arc seconds, just above the main nutation term of about 17.2. The
    // 0.003 degrees for the obliquity are 10.8 arc seconds, against a main term of about 9.2.
    ASSERT_LT(std::fabs(nut), 0.0053) << t;
    ASSERT_NEAR(ekl, meanekl, 0.003) << t;
  }
}

// fnu takes the mean anomaly in degrees and returns the eccentric anomaly in radians, hence the
// conversions on both sides.
TEST(Fnu, SolvesKeplersEquation) {
  const struct {
    double m, ex, expected;
  } cases[] = {
      {5.0, 0.1, 0.09660},  // Meeus example 30.a: E = 5.554589 degrees
      {27.3, 0.0, 27.3 * DEGTORAD},
      {180.0, 0.2, PI},
      {0.0, 0.9, 0.0},
  };
  EXPECT_NEAR(fnu(5.0, 0.1, 3e-7) * RADTODEG, 5.554589, 1e-6);
  for (const auto& c : cases) {
    const double E = fnu(c.m, c.ex, 3e-7);
    // Puts the solution back into E - e sin E = M, which checks it without a reference value.
    EXPECT_NEAR(E - c.ex * std::sin(E), c.m * DEGTORAD, 1e-9) << c.m << " " << c.ex;
  }
  // Eccentricity 0: one correction of zero, E = M exactly.
  EXPECT_EQ(fnu(27.3, 0.0, 3e-7), 27.3 * DEGTORAD);
  EXPECT_NEAR(fnu(180.0, 0.2, 3e-7), PI, 1e-12);
}

// No ellipse, or no number: NaN at once instead of an endless Newton loop.
TEST(Fnu, GivesNaNWhereThereIsNoEllipse) {
  // The product 1e300 * 1e10 overflows to infinity, so the cases cover an infinite anomaly beside
  // NaN, a negative eccentricity and eccentricities of 1 and more.
  const struct {
    double m, ex;
  } cases[] = {
      {90.0, 1.0},         {10.0, 1.5},         {200.0, 7.3e4},       {45.0, -0.1},
      {std::nan(""), 0.1}, {1e300 * 1e10, 0.1}, {30.0, std::nan("")},
  };
  for (const auto& c : cases) EXPECT_TRUE(std::isnan(fnu(c.m, c.ex, 3e-7))) << c.m << " " << c.ex;
}

// Where Newton's steps from E = M cycle, the cap ends them.
TEST(Fnu, StopsAfterItsStepsWhenTheIterationCycles) {
  // For ex just below 1 and M near 0 the first steps overshoot far; the
  // iteration still ends, with a solution or NaN.
  for (double m : {0.001, 0.5, 3.0, 179.9, 359.0}) {
    const double E = fnu(m, 0.999999, 3e-7);
    // NaN is an allowed outcome here; a number has to solve the equation.
    if (!std::isnan(E)) {
      EXPECT_NEAR(E - 0.999999 * std::sin(E), m * DEGTORAD, 1e-6) << m;
    }
  }
}

TEST(Hel, MeanAnomalyOf180DegreesUsesTheTrueAnomalyDirectly) {
  // Fills the cache for moment 0 first. HEL is then called for that same moment and works with the
  // elements planted below, as HELUP does not recompute them.
  HELUP(0.0);
  const elements saved = el[MERCURY];
  // Puts the planet at aphelion: longitude and mean anomaly 180 degrees, eccentricity 0.2. tan(E /
  // 2) has its pole there.
  el[MERCURY] = {0.0, 180.0, 0.0, 0.2, 0.0, 0.0, 180.0};
  double l, r, z, lp, rp, zp;
  ASSERT_EQ(HEL(MERCURY, 0.0, &l, &r, &z, &lp, &rp, &zp), 0);
  // Restored before the checks, since the cache still counts moment 0 as calculated and later
  // tests would get the planted orbit.
  el[MERCURY] = saved;
  EXPECT_NEAR(l, 180.0, 0.01);  // aphelion, plus a few seconds of perturbation
  // The aphelion distance is a (1 + e), here 1.2 times the axis.
  EXPECT_NEAR(r, pd[MERCURY].axis * 1.2, 1e-4);
  EXPECT_EQ(z, 0.0);
  EXPECT_TRUE(std::isfinite(lp));
  // The angular speed at aphelion is n sqrt(1 - e^2) / (1 + e)^2. With e = 0.2 that is 0.6804
  // times the mean motion, the same as 1 / 1.2 / sqrt(1.5).
  EXPECT_NEAR(lp, 360.0 / pd[MERCURY].period / 1.2 / std::sqrt(1.2 / 0.8), 1e-12);
}

TEST(Hel, EarthLiesInTheEcliptic) {
  HELUP(18263.0);
  double l, r, z, lp, rp, zp;
  ASSERT_EQ(HEL(EARTH, 18263.0, &l, &r, &z, &lp, &rp, &zp), 0);
  EXPECT_EQ(z, 0.0);
  EXPECT_EQ(zp, 0.0);
  EXPECT_NEAR(r, 0.98333, 2e-4);
  // Close to perihelion the Earth runs faster than its mean 0.9856 degrees a day.
  EXPECT_NEAR(lp, 1.0194, 2e-3);
}

TEST(Inpolq, ReproducesPolynomialsOfItsOrder) {
  auto cubic = [](double s) { return 3.0 + 0.5 * s - 0.02 * s * s + 0.003 * s * s * s; };
  auto quintic = [](double s) {
    return 1.0 + 0.1 * s + 0.01 * s * s - 0.002 * s * s * s + 3e-4 * std::pow(s, 4) -
           2e-5 * std::pow(s, 5);
  };
  double xc[6], xq[6];
  for (int i = 0; i < 6; ++i) {
    // Entry 2 belongs to s = 0, so with n = 2 the fraction p equals s.
    xc[i] = cubic(i - 2.0);
    xq[i] = quintic(i - 2.0);
  }
  for (double p : {0.0, 0.3, 0.5, 0.99}) {
    double v, d;
    // Order 3 must give a cubic exactly and order 5 a quintic. The derivative d is per table step,
    // so a caller wanting a daily rate has to divide by the step length.
    inpolq(2, 3, p, xc, &v, &d);
    EXPECT_NEAR(v, cubic(p), 1e-12) << p;
    EXPECT_NEAR(d, 0.5 - 0.04 * p + 0.009 * p * p, 1e-12) << p;
    inpolq(2, 5, p, xq, &v, &d);
    EXPECT_NEAR(v, quintic(p), 1e-12) << p;
    const double dq =
        0.1 + 0.02 * p - 0.006 * p * p + 12e-4 * std::pow(p, 3) - 1e-4 * std::pow(p, 4);
    EXPECT_NEAR(d, dq, 1e-12) << p;
  }
}

TEST(Inpolq, InterpolatesAcrossTheZeroSeam) {
  // The result is not reduced to 0..360: p = 0.25 between 359.9 and 0.1 gives -0.05, and the
  // falling row gives 360.0 at its middle. A caller that needs a normal longitude must reduce it.
  const struct {
    double x[6];
    double p, expected, rate;
  } cases[] = {
      {{359.5, 359.7, 359.9, 0.1, 0.3, 0.5}, 0.5, 0.0, 0.2},
      {{359.5, 359.7, 359.9, 0.1, 0.3, 0.5}, 0.25, -0.05, 0.2},
      {{359.5, 359.7, 359.9, 0.1, 0.3, 0.5}, 0.0, -0.1, 0.2},  // x[n] plus offset
      {{0.5, 0.3, 0.1, 359.9, 359.7, 359.5}, 0.5, 360.0, -0.2},
      {{359.1, 359.4, 359.7, 0.0, 0.3, 0.6}, 0.0, -0.3, 0.3},
  };
  for (const auto& c : cases) {
    for (int o : {3, 5}) {
      double v, d;
      EXPECT_EQ(inpolq(2, static_cast<INT2>(o), c.p, c.x, &v, &d), 0);
      EXPECT_NEAR(v, c.expected, 1e-9) << c.p << " order " << o;
      EXPECT_NEAR(d, c.rate, 1e-9) << c.p << " order " << o;
    }
  }
}

TEST(Longreorder, ReversesEachGroupOfFour) {
  unsigned char b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const unsigned char expected[8] = {4, 3, 2, 1, 8, 7, 6, 5};
  // The length counts bytes, not groups: 8 reverses two groups separately and does not swap them
  // with each other.
  longreorder(b, 8);
  EXPECT_EQ(std::memcmp(b, expected, 8), 0);
}

TEST(Calc, EarthIsComputedOncePerMoment) {
  const double t = 18300.0;
  double l, r, b, s;
  ASSERT_EQ(CALC(MARS, t, 0, &l, &r, &b, &s), 0);
  EXPECT_EQ(earthrem.calculation_time, t);
  // Shifts the remembered longitude by one degree. If the next call for t returns the shifted
  // value, the Earth was not computed again.
  earthrem.lng = SMOD8360(earthrem.lng + 1.0);  // marks the cached value
  const double marked = earthrem.lng;
  // Heliocentric, without light time and nutation, the longitude comes back as it is stored and
  // can be compared directly.
  ASSERT_EQ(CALC(EARTH, t, CALC_HELIO | CALC_NOABERR | CALC_NONUT, &l, &r, &b, &s), 0);
  EXPECT_DOUBLE_EQ(l, marked);
  ASSERT_EQ(CALC(EARTH, t + 1.0, CALC_HELIO | CALC_NOABERR | CALC_NONUT, &l, &r, &b, &s), 0);
  EXPECT_EQ(earthrem.calculation_time, t + 1.0);
  // The marked value is one degree too far ahead, so that degree is added back to get the true
  // motion.
  EXPECT_NEAR(DIFF8360(l, marked) + 1.0, 1.014, 0.005);  // a day's motion
}

TEST(Calc, StateBelongsToTheMomentAfterNeighbouringSteps) {
  const double t = 18400.0;
  double l, r, b, s;
  for (int planet : {MOON, TRUE_NODE}) {
    ASSERT_EQ(CALC(static_cast<INT2>(planet), t, CALC_SPEED, &l, &r, &b, &s), 0);
    // A speed may need positions at moments beside t. Whatever was calculated in between, the
    // shared elements must belong to t again when CALC returns, or later readers of el would get
    // another moment.
    EXPECT_EQ(thelup, t) << planet;
  }
  EXPECT_EQ(moonrem.calculation_time, t);
}

// The scale runs from 999 at the smallest distance to 0 at the largest, and distances outside the
// range are held at the ends. Both nodes give 0.
TEST(RelGeo, IsLimitedToTheRange) {
  const struct {
    int planet;
    double r;
    INT4 expected;
  } cases[] = {
      {MOON, 0.00238, 999},
      {SUN, 1.0175, 0},
      {SUN, 0.98296342, 999},
      {SUN, 1.01704665, 0},
      {MEAN_NODE, 0.0, 0},
      {TRUE_NODE, 0.0025, 0},
      {JUPITER, 3.94877993 + 0.2501 * (6.45627627 - 3.94877993), 749},
      {MARS, 0.1, 999},
      {PLUTO, 60.0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rel_geo(c.planet, c.r), c.expected) << c.planet << " " << c.r;
}

TEST(DayOfWeek, CountsFromTheEpoch) {
  // 2451545 was a Saturday, so 0 stands for Monday.
  EXPECT_EQ(day_of_week(2451545.0), 5);
  for (int i = 1; i < 10; ++i) EXPECT_EQ(day_of_week(2451545.0 + i), (5 + i) % 7) << i;
  // Adding 4 is the same as going back 3 days modulo 7, without a negative operand for %.
  EXPECT_EQ(day_of_week(2433282.0 - 3.0), (day_of_week(2433282.0) + 4) % 7);
  // Beyond 32-bit day numbers the count goes on; 7e12 days are whole weeks.
  EXPECT_EQ(day_of_week(2451545.0 + 7e12), 5);
  EXPECT_EQ(day_of_week(2451545.0 - 7e12), 5);
  EXPECT_EQ(day_of_week(std::nan("")), 0);
}

TEST(Getdc50, IsTheIdentityAtTheEpochAndARotation) {
  double m[3][3];
  // The epoch of the matrix is 1950.0, so nothing has precessed yet and the identity is due.
  getdc50(2433282.423, m);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], i == j ? 1.0 : 0.0, 1e-15);
  getdc50(2451545.0, m);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double dot = 0;
      // The rows of a rotation have length 1 and are perpendicular to each other, so the product
      // of the matrix with its transpose is the identity.
      for (int k = 0; k < 3; ++k) dot += m[i][k] * m[j][k];
      EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-14);
    }
  }
}

TEST(Tables, HoldTheReferenceRows) {
  // Searches up to the KOR_END row and compares each field exactly, so a changed digit in a table
  // row counts as missing.
  auto has_kor = [](const kor* t, kor row) {
    for (; t->j != KOR_END; ++t)
      if (t->j == row.j && t->i == row.i && t->lampl == row.lampl && t->lphase == row.lphase &&
          t->rampl == row.rampl && t->rphase == row.rphase && t->k == row.k)
        return true;
    return false;
  };
  EXPECT_TRUE(has_kor(earthkor, {1, -1, 7.208, 179.53, 7067, 89.55, 2}));
  EXPECT_TRUE(has_kor(earthkor, {-2, 2, 5.526, 148.31, 6842, 58.32, 0}));
  EXPECT_EQ(earthkor[0].j, -1);
  EXPECT_EQ(earthkor[0].lampl, 0.013);
  EXPECT_EQ(earthkor[0].k, 8);
  EXPECT_TRUE(has_kor(mercurykor, {5, -2, 7.356, -12.22, 282, 255.43, 4}));
  EXPECT_TRUE(has_kor(venuskor, {2, -2, 11.261, 148.23, 9772, 58.21, 9}));
  EXPECT_TRUE(has_kor(marskor, {1, -1, 25.384, 48.96, 23116, 318.87, 14}));
  EXPECT_TRUE(has_kor(marskor, {2, -1, 21.869, 188.35, 16624, 98.33, 14}));

  EXPECT_EQ(m45[0].i3, 4);
  EXPECT_EQ(m45[0].lng, 13.902);
  EXPECT_EQ(m45[1].lng, 2369.912);
  const int last = M45_ROWS - 1;
  EXPECT_EQ(m45[last].i0, 2);
  EXPECT_EQ(m45[last].i1, -1);
  EXPECT_EQ(m45[last].lng, -0.352);
  // 22639.5 arc seconds, about 6.29 degrees, is the main elliptic term of the Moon's longitude; an
  // error in it would spoil every lunar position.
  bool largest = false;
  for (const m45dat& m : m45)
    largest |= m.i0 == 1 && m.i1 == 0 && m.i2 == 0 && m.i3 == 0 && m.lng == 22639.5;
  EXPECT_TRUE(largest);

  const struct {
    int year, entry;
  } dt_rows[] = {{1637, 6780}, {1700, 900},  {1800, 1370}, {1870, 161},  {1900, -272},
                 {1902, -2},   {1949, 2871}, {1950, 2915}, {1999, 6140}, {2000, 6190}};
  // The table starts with 1637 at index 0, which puts 2000 at index 363.
  for (const auto& r : dt_rows) EXPECT_EQ(dt[r.year - 1637], r.entry) << r.year;
  for (int y = 1990; y < 2000; ++y) EXPECT_EQ(dt[y + 1 - 1637] - dt[y - 1637], 50) << y;
  EXPECT_EQ(std::size(sd), 20u);
}

// The accuracy of the theories rests on the whole generated tables: the
// perturbation tables end at their row counts, the lunar series and delta T
// fill their arrays.
TEST(Tables, HoldTheirGeneratedRowCounts) {
  // Counts the rows before the end marker. The arrays are one longer than these counts, which
  // shows that the marker is the last element and no rows lie hidden behind it.
  auto rows = [](const kor* t) {
    int n = 0;
    while (t[n].j != KOR_END) ++n;
    return n;
  };
  EXPECT_EQ(rows(earthkor), 86);
  EXPECT_EQ(rows(mercurykor), 24);
  EXPECT_EQ(rows(venuskor), 22);
  EXPECT_EQ(rows(marskor), 62);
  EXPECT_EQ(std::size(earthkor), 87u);
  EXPECT_EQ(std::size(mercurykor), 25u);
  EXPECT_EQ(std::size(venuskor), 23u);
  EXPECT_EQ(std::size(marskor), 63u);

  ASSERT_EQ(std::size(m45), 93u);
  // An array with too few initializers is filled up with zeros, which the size alone would not
  // reveal; a row of zeros gives it away.
  for (const m45dat& m : m45)
    EXPECT_FALSE(m.i0 == 0 && m.i1 == 0 && m.i2 == 0 && m.i3 == 0 && m.lng == 0.0 && m.lat == 0.0 &&
                 m.par == 0.0);
  ASSERT_EQ(std::size(dt), 364u);
  // A value in the last place shows the same for delta T.
  EXPECT_EQ(dt[363], 6190);
}

}  // namespace
