// Apparent geocentric longitudes of bodies 0 to 10 through CALC and CALCSERV
// (flag 0xF8, ephemeris time) against the reference table made from VSOP87D,
// ELP/MPP02 and astronomy-engine's Pluto, with the committed ephemeris files.
#include "zerovez/kosmalib.h"
#include "zerovez/tests/reference_positions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Largest error tolerated, arc seconds, per body: 1800 to 2100, and the
// moments from 1650 to 1800 and 2100 to 2350. The mean node of the lunar
// theory drifts against the modern one by about 5.7" a century.
struct Tolerance {
  double inside;
  double outside;
};
constexpr Tolerance tolerance[reference::body_count] = {
    {2.6, 6.0},    // Sun
    {6.2, 12.5},   // Moon
    {4.0, 7.5},    // Mercury
    {4.6, 7.0},    // Venus
    {3.8, 8.5},    // Mars
    {0.6, 1.5},    // Jupiter
    {0.5, 0.6},    // Saturn
    {0.5, 0.5},    // Uranus
    {0.5, 0.5},    // Neptune
    {0.5, 0.5},    // Pluto
    {10.5, 25.0},  // mean node
};

struct Worst {
  double err = 0.0;
  double jd = 0.0;
};

class Accuracy : public ::testing::Test {
 protected:
  // The source tree from the environment, else the one this test was built
  // from (this file's own path may be relative to the build folder).
  void SetUp() override {
    std::string source = VEROZ_SOURCE_DIR;
    if (const char* env = std::getenv("VEROZ_SOURCE_DIR"); env != nullptr && *env != '\0')
      source = env;
    reference::use_source_ephemeris(source);
  }

  static bool inside(double jd) { return jd >= reference::jd_1800 && jd <= reference::jd_2100; }

  static void record(Worst (&worst)[2][reference::body_count], int body, double jd, double err) {
    Worst& w = worst[inside(jd) ? 0 : 1][body];
    if (std::fabs(err) > std::fabs(w.err)) w = {err, jd};
  }

  static void expect_within(const Worst (&worst)[2][reference::body_count]) {
    for (int b = 0; b < reference::body_count; ++b) {
      EXPECT_LE(std::fabs(worst[0][b].err), tolerance[b].inside)
          << reference::body_names[b] << " at JD " << worst[0][b].jd;
      EXPECT_LE(std::fabs(worst[1][b].err), tolerance[b].outside)
          << reference::body_names[b] << " at JD " << worst[1][b].jd;
    }
  }
};

TEST_F(Accuracy, CalcStaysWithinToleranceOfReference) {
  Worst worst[2][reference::body_count];
  for (const reference::Row& row : reference::rows) {
    for (int b = 0; b < reference::body_count; ++b) {
      double lon = 0, rad = 0, lat = 0, speed = 0;
      ASSERT_EQ(CALC(static_cast<INT2>(b), row.jd - JdAdOffset, reference::service_flag, &lon, &rad,
                     &lat, &speed),
                0)
          << reference::body_names[b] << " at JD " << row.jd;
      record(worst, b, row.jd, reference::arcsec_gap(lon, row.lon[static_cast<size_t>(b)]));
    }
  }
  expect_within(worst);
}

TEST_F(Accuracy, CalcservStaysWithinToleranceOfReference) {
  Worst worst[2][reference::body_count];
  for (const reference::Row& row : reference::rows) {
    std::array<double, reference::body_count> lon{};
    ASSERT_TRUE(reference::service_longitudes(row.jd, lon)) << "JD " << row.jd;
    for (int b = 0; b < reference::body_count; ++b)
      record(worst, b, row.jd,
             reference::arcsec_gap(lon[static_cast<size_t>(b)], row.lon[static_cast<size_t>(b)]));
  }
  expect_within(worst);
}

// The reply's longitudes are CALC's, rounded to the centisecond.
TEST_F(Accuracy, CalcservLongitudesAreCalcRounded) {
  for (const reference::Row& row : reference::rows) {
    std::array<double, reference::body_count> service{};
    ASSERT_TRUE(reference::service_longitudes(row.jd, service));
    for (int b = 0; b < reference::body_count; ++b) {
      double lon = 0, rad = 0, lat = 0, speed = 0;
      ASSERT_EQ(CALC(static_cast<INT2>(b), row.jd - JdAdOffset, reference::service_flag, &lon, &rad,
                     &lat, &speed),
                0);
      EXPECT_LE(std::fabs(reference::arcsec_gap(service[static_cast<size_t>(b)], lon)), 0.0051)
          << reference::body_names[b] << " at JD " << row.jd;
    }
  }
}

// Every body computes over the whole span of the committed files: the outer
// planets JD 1,700,000 to 2,799,999, Chiron from JD 2,100,000 on, including
// the file changes inside the six-record window.
TEST_F(Accuracy, EveryBodyComputesOverTheFilesSpan) {
  struct Case {
    double jd;
    int last_body;
  };
  const Case cases[] = {
      {1700200.0, 11}, {1799990.0, 11}, {1800000.5, 11}, {2100200.0, 12}, {2299900.5, 12},
      {2300040.3, 12}, {2451545.0, 12}, {2500000.5, 12}, {2650000.0, 12}, {2799700.0, 12},
  };
  for (const Case& c : cases) {
    for (int b = 0; b <= c.last_body; ++b) {
      double lon = -1, rad = 0, lat = 0, speed = 0;
      EXPECT_EQ(CALC(static_cast<INT2>(b), c.jd - JdAdOffset, reference::service_flag, &lon, &rad,
                     &lat, &speed),
                0)
          << "body " << b << " at JD " << c.jd;
      EXPECT_TRUE(lon >= 0.0 && lon < 360.0) << "body " << b << " at JD " << c.jd;
    }
  }
}

}  // namespace
