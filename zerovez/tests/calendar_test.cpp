// Julian days, calendar dates, delta T and sidereal time.
#include "zerovez/kosmalib.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A date and its full Julian day, not jd_ad. greg is 1 for the Gregorian and 0 for the Julian
// calendar.
struct Date {
  int month, day, year;
  double hour;
  int greg;
  double jd;
};

// Published Julian days of calendar dates, and the negative-century rule.
const Date dates[] = {
    {1, 1, 2000, 12.0, 1, 2451545.0},    {1, 1, 1950, 0.0, 1, 2433282.5},
    {10, 15, 1582, 0.0, 1, 2299160.5},   {10, 4, 1582, 0.0, 0, 2299159.5},
    {1, 1, -4712, 12.0, 0, 0.0},         {3, 1, -100, 0.0, 1, 1684594.5},
    {2, 28, -100, 0.0, 1, 1684593.5},    {1, 27, 333, 12.0, 0, 1842713.0},
    {10, 4, 1957, 19.44, 1, 2436116.31}, {1, 1, 1900, 12.0, 1, 2415021.0},
    {2, 29, 2000, 0.0, 1, 2451603.5},    {12, 31, 1999, 0.0, 1, 2451543.5},
};

// For noon on 1 January 2000 the formula takes year 1999 and month 13: 2451192 + 428 + 1 + 0.5 -
// 63.5 = 2451558, and the Gregorian step takes off 15 - 2 = 13 to give 2451545.
TEST(Julday, GivesPublishedJulianDays) {
  for (const Date& d : dates)
    EXPECT_NEAR(JULDAY(static_cast<INT2>(d.month), static_cast<INT2>(d.day),
                       static_cast<INT2>(d.year), d.hour, static_cast<INT2>(d.greg)),
                d.jd, 1e-9)
        << d.year << "-" << d.month << "-" << d.day;
}

// Dates aren't checked, so a day too many runs on into the next month. 1900 has no 29 February in
// the Gregorian calendar, where it falls on 1 March, but has one in the Julian, where the two are
// a day apart. Likewise 36 hours end at noon on the next day.
TEST(Julday, InvalidDatesPassThroughTheFormula) {
  EXPECT_EQ(JULDAY(2, 29, 1900, 0.0, 1), JULDAY(3, 1, 1900, 0.0, 1));
  EXPECT_EQ(JULDAY(2, 29, 1900, 0.0, 0) + 1, JULDAY(3, 1, 1900, 0.0, 0));
  EXPECT_EQ(JULDAY(1, 1, 2000, 36.0, 1), 2451546.0);
}

TEST(Revjul, InvertsThePublishedDates) {
  for (const Date& d : dates) {
    INT2 m = 0, day = 0, y = 0;
    double hour = -1;
    REVJUL(d.jd, static_cast<INT2>(d.greg), &m, &day, &y, &hour);
    EXPECT_EQ(m, d.month) << d.jd;
    EXPECT_EQ(day, d.day) << d.jd;
    EXPECT_EQ(y, d.year) << d.jd;
    EXPECT_NEAR(hour, d.hour, 1e-6) << d.jd;
  }
}

TEST(Revjul, RoundTripsThroughJulday) {
  for (int greg = 0; greg <= 1; ++greg) {
    // The step of 97 shares no factor with 400, so the years visited fall at varied places in the
    // leap cycles. Day 28 is the last that exists in every month.
    for (int year = -4700; year <= 3000; year += 97) {
      for (int month = 1; month <= 12; ++month) {
        for (int day : {1, 15, 28}) {
          const double jd = JULDAY(static_cast<INT2>(month), static_cast<INT2>(day),
                                   static_cast<INT2>(year), 6.5, static_cast<INT2>(greg));
          INT2 m, d, y;
          double hour;
          REVJUL(jd, static_cast<INT2>(greg), &m, &d, &y, &hour);
          ASSERT_EQ(y, year) << greg << " " << year << "-" << month << "-" << day;
          ASSERT_EQ(m, month) << greg << " " << year << "-" << month << "-" << day;
          ASSERT_EQ(d, day) << greg << " " << year << "-" << month << "-" << day;
          ASSERT_NEAR(hour, 6.5, 1e-6);
        }
      }
    }
  }
}

// The outputs start at 99 so that a value left unwritten shows. Far days check the year alone,
// while not-a-number must give zero for month, day and year.
TEST(Revjul, YearsBeyondSixteenBitsAreHeldToTheRange) {
  const struct {
    double jd;
    INT2 year;
  } cases[] = {{1e12, 32767}, {1e300, 32767}, {-1e12, -32768}, {std::nan(""), 0}};
  for (const auto& c : cases) {
    INT2 m = 99, d = 99, y = 99;
    double hour = 0;
    REVJUL(c.jd, 1, &m, &d, &y, &hour);
    EXPECT_EQ(y, c.year) << c.jd;
    if (std::isnan(c.jd)) {
      EXPECT_EQ(m, 0);
      EXPECT_EQ(d, 0);
    }
  }
}

TEST(Deltat, MeetsTheBranchesAtTheirEdges) {
  // Moments on both sides of a change of formula. JD 2067310.5 and 2067310.0 are half a day apart
  // but take different branches, and must still nearly agree. DELTAT returns days, hence the
  // factor 86400.
  const struct {
    double jd, seconds, tolerance;
  } cases[] = {
      {2451545.0, 61.9, 1e-9},        // iyr 2000: the formula after the table
      {2451544.5, 61.8993, 1e-4},     // end of 1999: table interpolation
      {2433282.0, 29.1494, 1e-4},     // iyr 1949, just before the end of the year
      {2415020.0, -2.72, 1e-9},       // 1900.0
      {2067310.5, 1850.954, 1e-3},    // iyr 948: middle formula
      {2067310.0, 1851.0, 0.1},       // iyr 947: the oldest formula meets it
      {1721057.5, 9954.46, 1e-2},     // iyr 0
      {2318959.249999, 67.75, 0.01},  // end of 1636: the formula next to 1637.0
  };
  for (const auto& c : cases)
    EXPECT_NEAR(DELTAT(c.jd - JdAdOffset) * 86400.0, c.seconds, c.tolerance) << c.jd;
  EXPECT_NEAR(DELTAT(2451545.0 - JdAdOffset), 0.000716435, 1e-9);
}

// At 1e12 days the year is about 2.7e9, more than a 32-bit integer holds, yet the parabola must
// still apply. cy counts centuries from 1800: at 2000 it is 2, and 25.5 * 4 - 102 + 61.9 gives the
// 61.9 s expected above.
TEST(Deltat, FarMomentsTakeTheirParabola) {
  auto after2000 = [](double jd_ad) {
    const double cy = ((jd_ad + 18262.0) / 365.25 + 100.0) / 100.0;
    return (25.5 * cy * cy - 102.0 + 61.9) / 86400.0;
  };
  auto before948 = [](double jd_ad) {
    const double cy = ((jd_ad + 18262.0) / 365.25 + 100.0) / 100.0;
    return (320.0 * cy + 1361.7 + 44.3 * cy * cy) / 86400.0;
  };
  for (double jd_ad : {1e12, 1e15, 1e150})
    EXPECT_DOUBLE_EQ(DELTAT(jd_ad), after2000(jd_ad)) << jd_ad;
  for (double jd_ad : {-1e12, -1e15, -1e150})
    EXPECT_DOUBLE_EQ(DELTAT(jd_ad), before948(jd_ad)) << jd_ad;
  EXPECT_TRUE(std::isnan(DELTAT(std::nan(""))));
}

TEST(Deltat, TableRowsAtTheStartOfTheirYears) {
  // jd_ad of the start of Julian year Y: (Y - 1900) * 365.25 - 18262.
  const struct {
    int year;
    double seconds;
  } rows[] = {{1637, 67.80}, {1700, 9.00},  {1800, 13.70}, {1870, 1.61},
              {1900, -2.72}, {1902, -0.02}, {1950, 29.15}, {1999, 61.40}};
  for (const auto& r : rows) {
    // The small addition keeps rounding from putting the moment in the year before. For 1950 the
    // start is 50 * 365.25 - 18262 = 0.5.
    const double jd_ad = (r.year - 1900) * 365.25 - 18262.0 + 1e-6;
    EXPECT_NEAR(DELTAT(jd_ad) * 86400.0, r.seconds, 1e-3) << r.year;
  }
}

// Angles are in degrees and the result in hours. Nutation enters through the cosine of the
// obliquity: -0.004 * 0.9175 / 15 = -0.000245 hours, the difference between the first two rows.
TEST(Sidtime, GivesApparentSiderealTime) {
  const struct {
    double jd_ad, ecl, nuta, hours, tolerance;
  } cases[] = {
      {18262.5, 23.44, 0.0, 6.664498, 1e-6},
      {18262.5, 23.44, -0.004, 6.664253, 1e-6},
      // 1987 April 10, 0h UT: 13h10m46.1351s apparent (to 0.1 s).
      {2446895.5 - JdAdOffset, 23.4435694, -0.0010522, 13.1794820, 3e-5},
  };
  for (const auto& c : cases) {
    const double h = SIDTIME(c.jd_ad, c.ecl, c.nuta);
    EXPECT_NEAR(h, c.hours, c.tolerance) << c.jd_ad;
    EXPECT_GE(h, 0.0);
    EXPECT_LT(h, 24.0);
  }
}

}  // namespace
