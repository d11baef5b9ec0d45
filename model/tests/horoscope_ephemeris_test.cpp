// Whole data sets from the planet library itself, with the ephemeris files of
// the source tree, against positions, sidereal times and cusps computed
// independently (tools/horoscope-cases): one birth per time kind and one in the
// Julian calendar.
#include "model/horoscope.h"
#include "model/planetlibrary.h"
#include "zerovez/kosmalib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace model {
namespace {

struct Case {
  const char* name;
  int kind, greg;
  int date[3];   // year, month, day as written in the calendar of the place
  int clock[2];  // hour, minute
  double meridian, longitude, latitude;
  double jdUt, siderealHours;
  double lon[11];    // degrees, planets 0..9 and the mean node
  double speed[11];  // degrees per day
  double cusp[6];    // Ascendant, Midheaven, Placidus 11, 12, 2, 3
};

const Case Cases[] = {
#include "model/tests/horoscope_cases.inc"
};

// The ephemeris directory of the source tree this test was built from, unless
// the environment names another tree.
std::string EphemerisDirectory() {
  const char* source = std::getenv("VEROZ_SOURCE_DIR");
  const std::filesystem::path root =
      source != nullptr && *source != '\0' ? source : VEROZ_SOURCE_DIR;
  return (root / "zerovez" / "ephe").string() + "/";
}

double Gap(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return std::fabs(d);
}

double Deg(centisec v) { return v / 360000.0; }

TEST(HoroscopeEphemeris, BirthsMatchIndependentPositionsAndCusps) {
  std::string dir = EphemerisDirectory();
  ASSERT_TRUE(std::filesystem::exists(dir + "LRZ5_24")) << dir;
  SET_EPHE_PATH(dir.data());

  // Light time, aberration and nutation apply on both sides, and both take the
  // moment as universal time and add their own delta T. The Sun and the Moon
  // are held closer than the theories' error of the other bodies: a moment off
  // by the 57 s of delta T in 1990 moves the Moon by 31" and the Sun by 2.4",
  // beyond their tolerances. The library's speeds come from a one-day linear
  // step of the heliocentric motion, which for Mercury is off by up to a tenth
  // of a degree per day. The cusps carry the sidereal time's error (a
  // simplified mean sidereal time against the apparent one).
  const double sunTolerance = 1.5 / 3600;   // degrees
  const double moonTolerance = 7.0 / 3600;  // degrees
  const double planetTolerance = 0.01;      // degrees
  const double speedTolerance = 0.01;       // degrees per day
  const double moonSpeedTolerance = 0.05;
  const double mercurySpeedTolerance = 0.15;
  const double siderealTolerance = 2.0 / 3600;  // hours
  const double cuspTolerance = 0.03;            // degrees
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.name);
    const Horoscope h("Test", "Place", MakePackedDate(c.date[0], c.date[1], c.date[2]),
                      MakePackedTime(c.clock[0], c.clock[1]), static_cast<std::uint8_t>(c.kind),
                      c.greg == 1, c.meridian, c.longitude, c.latitude, OrbNatal, Zerovez(),
                      HousePlacidus);
    ASSERT_TRUE(h.Valid()) << h.Error;
    EXPECT_NEAR(h.JdUT, c.jdUt, 1e-7);
    EXPECT_NEAR(static_cast<double>(h.SiderealTime), c.siderealHours, siderealTolerance);
    for (int p = 0; p <= 10; ++p) {
      const bool moon = p == 1;
      EXPECT_LT(Gap(Deg(h.Lon[p]), c.lon[p]), p == 0 ? sunTolerance
                                              : moon ? moonTolerance
                                                     : planetTolerance)
          << "planet " << p << ": " << Deg(h.Lon[p]) << " against " << c.lon[p];
      EXPECT_NEAR(Deg(h.Speed[p]), c.speed[p],
                  moon     ? moonSpeedTolerance
                  : p == 2 ? mercurySpeedTolerance
                           : speedTolerance)
          << "planet " << p;
    }
    // The true node stays near the mean one.
    EXPECT_LT(Gap(Deg(h.Lon[11]), c.lon[10]), 2.0);
    EXPECT_EQ(h.Lon[12], 0);
    const int cuspIndex[6] = {CuspAscendant, CuspMidheaven, 11, 12, 2, 3};
    for (int i = 0; i < 6; ++i)
      EXPECT_LT(Gap(Deg(h.Cusp[cuspIndex[i]]), c.cusp[i]), cuspTolerance)
          << "cusp " << cuspIndex[i] << ": " << Deg(h.Cusp[cuspIndex[i]]) << " against "
          << c.cusp[i];
    EXPECT_EQ(h.Cusp[1], h.Cusp[CuspAscendant]);
    EXPECT_EQ(h.Cusp[10], h.Cusp[CuspMidheaven]);
  }
}

TEST(HoroscopeEphemeris, MissingEphemerisFileGivesTheLibraryError) {
  std::string dir =
      (std::filesystem::temp_directory_path() / ("veroz-no-ephe-" + std::to_string(::getpid())))
          .string() +
      "/";
  SET_EPHE_PATH(dir.data());
  const Horoscope h("Test", "Place", MakePackedDate(2150, 7, 15), MakePackedTime(14, 30),
                    TimeSummer, true, 15.0, 8.54, 47.38, OrbNatal, Zerovez(), HousePlacidus);
  EXPECT_FALSE(h.Valid());
  EXPECT_EQ(h.Error, "error at planet 5");
  EXPECT_EQ(h.Lon[0], 0);
}

}  // namespace
}  // namespace model
