/*
 * Checks the house cusps that Houses computes against reference values reached by a different
 * route. Compute takes degrees, converts them to hundredths of an arc second and calls Houses,
 * while the Ref functions work in degrees from vectors, closed formulas or bisection. Diff then
 * compares the two on the circle, so a cusp near 0 degrees is not mistaken for a large error. The
 * later tests need no reference: they use symmetries of the sky, fixed edge cases and extreme
 * input.
 */
#include "model/houses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

using namespace model;

namespace {

constexpr double CsPerDeg = 360000.0;
constexpr centisec Circle = 129600000;
// Must stay equal to Eps times CsPerDeg, 23.45 * 360000 = 8442000. If one is changed alone, Houses
// and the references work with different ecliptics.
constexpr centisec Obliquity = 8442000;  // 23.45 degrees
constexpr double Eps = 23.45;
const double Rad = std::acos(-1.0) / 180;

CuspArray Compute(double armcDeg, double latDeg, std::uint8_t system, std::int16_t accuracy = 2) {
  CuspArray c{};
  // Rounding moves the input by up to half a hundredth of an arc second, while the references use
  // the unrounded degrees; an exact match can't be expected.
  Houses(static_cast<centisec>(std::lround(armcDeg * CsPerDeg)),
         static_cast<centisec>(std::lround(latDeg * CsPerDeg)), Obliquity, system, accuracy, c);
  return c;
}

// Difference a - b of two longitudes in centisec, reduced to (-180, 180] degrees.
long Diff(long a, long b) {
  // The remainder keeps the sign of a - b, so it lies within one circle either way and a single
  // correction is enough. Diff(1, 129599999) starts as -129599998 and ends as 2.
  long d = (a - b) % Circle;
  if (d > Circle / 2) d -= Circle;
  if (d <= -Circle / 2) d += Circle;
  return d;
}

double Norm360(double x) {
  x = std::fmod(x, 360.0);
  // fmod keeps the sign of x, so -30 arrives here as -30 and leaves as 330.
  return x < 0 ? x + 360 : x;
}

// Independent reference: spherical geometry with vectors in the equatorial frame.
struct Vec {
  // x points to the vernal equinox, y to right ascension 90 degrees on the equator and z to the
  // celestial north pole.
  double x, y, z;
};
Vec Cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Scale(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
Vec Add(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

struct Sky {
  double theta;  // ARMC, degrees
  double phi;    // latitude, degrees
  Vec zenith() const {
    return {std::cos(phi * Rad) * std::cos(theta * Rad),
            std::cos(phi * Rad) * std::sin(theta * Rad), std::sin(phi * Rad)};
  }
  // Lies at a right angle to the zenith, toward the pole; at latitude 0 it is the pole itself.
  Vec north() const {
    return {-std::sin(phi * Rad) * std::cos(theta * Rad),
            -std::sin(phi * Rad) * std::sin(theta * Rad), std::cos(phi * Rad)};
  }
  // The order of the factors matters. For theta = 0 and phi = 0, north (0,0,1) cross zenith
  // (1,0,0) gives (0,1,0), right ascension 90, which is rising; swapped, it would be the west
  // point.
  Vec east() const { return Cross(north(), zenith()); }
};

Vec EclipticPole() { return {0, -std::sin(Eps * Rad), std::cos(Eps * Rad)}; }

// Turns the vector about the x axis by the obliquity and reads off the angle. The length drops out
// in atan2, so callers need not normalise.
double LongitudeOf(Vec v) {
  return Norm360(std::atan2(v.y * std::cos(Eps * Rad) + v.z * std::sin(Eps * Rad), v.x) / Rad);
}

// Where the great circle through the north point of the horizon and p meets the
// ecliptic, on the side of p.
double CircleThroughNorth(const Sky& sky, Vec p) {
  // The inner product is the normal of the circle's plane; crossed with the ecliptic pole it gives
  // the line where both planes meet. That line has two opposite ends, and the sign of the dot
  // product picks the one facing p.
  Vec line = Cross(Cross(sky.north(), p), EclipticPole());
  if (Dot(line, p) < 0) line = Scale(line, -1);
  return LongitudeOf(line);
}

// Divides the celestial equator in equal steps counted eastward from the meridian, so cusp 11
// takes offset 30 and cusp 3 takes 150.
double RefRegiomontanus(const Sky& sky, int offsetDeg) {
  double ra = (sky.theta + offsetDeg) * Rad;
  return CircleThroughNorth(sky, {std::cos(ra), std::sin(ra), 0});
}

// Divides the circle through east point and zenith: height 90 is the zenith, 0 the east point, and
// negative heights lie below the horizon.
double RefCampanus(const Sky& sky, double heightDeg) {
  Vec p = Add(Scale(sky.east(), std::cos(heightDeg * Rad)),
              Scale(sky.zenith(), std::sin(heightDeg * Rad)));
  return CircleThroughNorth(sky, p);
}

// The ecliptic point with right ascension theta. With atan2 the result stays in the right half of
// the circle, and 90 and 270 degrees need no special case.
double RefMidheaven(double theta) {
  return Norm360(std::atan2(std::sin(theta * Rad), std::cos(theta * Rad) * std::cos(Eps * Rad)) /
                 Rad);
}

// The signs of the two arguments select the rising point and not the setting one opposite: theta =
// 0 at the equator gives atan2(1, 0), or 90 degrees.
double RefAscendant(double theta, double phi) {
  return Norm360(std::atan2(std::cos(theta * Rad), -(std::sin(theta * Rad) * std::cos(Eps * Rad) +
                                                     std::tan(phi * Rad) * std::sin(Eps * Rad))) /
                 Rad);
}

double Declination(double lon) {
  return std::asin(std::sin(lon * Rad) * std::sin(Eps * Rad)) / Rad;
}

double RightAscension(double lon) {
  return Norm360(std::atan2(std::sin(lon * Rad) * std::cos(Eps * Rad), std::cos(lon * Rad)) / Rad);
}

// Has a value just for points that rise and set; beyond that the argument leaves -1..1 and acos
// gives NaN. Callers therefore keep the latitude inside 90 - 23.45 = 66.55 degrees.
double SemiDiurnalArc(double decl, double phi) {
  return std::acos(-std::tan(phi * Rad) * std::tan(decl * Rad)) / Rad;
}

// Placidus: the ecliptic point whose hour angle east of the meridian is the
// fraction of its semi-arcs that the cusp stands for, found by bisection.
double RefPlacidus(const Sky& sky, int cusp) {
  // Distance east of the meridian that the cusp must have. With a semi-arc of 90 degrees the four
  // results are 30, 60, 120 and 150, the Regiomontanus offsets.
  auto target = [&](double lon) {
    double sda = SemiDiurnalArc(Declination(lon), sky.phi);
    switch (cusp) {
      case 11:
        return sda / 3;
      case 12:
        return 2 * sda / 3;
      case 2:
        return sda + (180 - sda) / 3;
      default:
        return sda + 2 * (180 - sda) / 3;
    }
  };
  double mc = RefMidheaven(sky.theta);
  // Negative just past the Midheaven, where the distance is near 0, and positive close to the
  // opposite point, where it nears 180, so the root lies between the two.
  auto f = [&](double u) {
    double lon = mc + u;
    return Norm360(RightAscension(lon) - sky.theta) - target(lon);
  };
  // The small margins keep rounding at the Midheaven from turning a distance of 0 into almost 360,
  // which would spoil the sign at the lower end.
  double lo = 1e-9, hi = 180 - 1e-9;
  // 200 halvings go far beyond the precision of a double, so no test for convergence is needed.
  for (int i = 0; i < 200; ++i) {
    double mid = (lo + hi) / 2;
    (f(mid) < 0 ? lo : hi) = mid;
  }
  return Norm360(mc + (lo + hi) / 2);
}

// Koch: the points rising at the times that trisect the rise of the Midheaven's
// degree to its culmination (cusps 11, 12) and its fall to the lower meridian.
double RefKoch(const Sky& sky, int cusp) {
  double d = SemiDiurnalArc(Declination(RefMidheaven(sky.theta)), sky.phi);
  // At the equator d is 90, and the shifts are -60, -30, 30 and 60 degrees of ARMC; the Ascendant
  // of the shifted sky is the cusp.
  double shift = cusp == 11 ? -2 * d / 3 : cusp == 12 ? -d / 3 : cusp == 2 ? d / 3 : 2 * d / 3;
  return RefAscendant(sky.theta + shift, sky.phi);
}

// Cusps 1 and 10 come from the angles in the systems compared here, and 4 to 9 lie opposite
// others, which a test below checks.
const int QuadrantCusps[] = {11, 12, 2, 3};

}  // namespace

TEST(Houses, AnglesAndQuadrantSystemsAgreeWithSphericalGeometry) {
  struct System {
    std::uint8_t system;
    const char* name;
    std::function<double(const Sky&, int)> reference;
    long tolerance;  // centisec
  } systems[] = {
      {HouseRegiomontanus, "Regiomontanus",
       [](const Sky& s, int c) {
         return RefRegiomontanus(s, c == 11 ? 30 : c == 12 ? 60 : c == 2 ? 120 : 150);
       },
       20},
      {HouseCampanus, "Campanus",
       [](const Sky& s, int c) {
         return RefCampanus(s, c == 11 ? 60 : c == 12 ? 30 : c == 2 ? -30 : -60);
       },
       20},
      {HousePlacidus, "Placidus", RefPlacidus, 2},
      {HouseKoch, "Koch", RefKoch, 20},
  };
  // Both hemispheres, stopping short of 66.55 degrees, where the Placidus and Koch references
  // still have a value.
  for (double lat : {-60.0, -47.3, -20.0, 0.5, 10.0, 40.7, 46.95, 52.5, 60.0, 65.0}) {
    for (double armc = 0.5; armc < 360; armc += 23.7) {
      Sky sky{armc, lat};
      for (const System& s : systems) {
        CuspArray c = Compute(armc, lat, s.system);
        long mc = std::lround(RefMidheaven(armc) * CsPerDeg);
        long asc = std::lround(RefAscendant(armc, lat) * CsPerDeg);
        EXPECT_LE(std::labs(Diff(c[CuspMidheaven], mc)), 2) << "MC " << armc << " " << lat;
        EXPECT_LE(std::labs(Diff(c[CuspAscendant], asc)), 2) << "ASC " << armc << " " << lat;
        for (int cusp : QuadrantCusps) {
          long ref = std::lround(s.reference(sky, cusp) * CsPerDeg);
          EXPECT_LE(std::labs(Diff(c[static_cast<std::size_t>(cusp)], ref)), s.tolerance)
              << s.name << " cusp " << cusp << " armc " << armc << " lat " << lat;
        }
      }
    }
  }
}

// Births in the north: Oslo, Helsinki, Reykjavik, Fairbanks, Oulu and up to the
// polar circle, where the refinement needs many steps.
TEST(Houses, PlacidusConvergesOnTheTrisectedSemiArcsUpToThePolarCircle) {
  const double lats[] = {50.0, 55.0, 58.0, 59.91, 60.17, 62.0, 64.15, 64.84, 65.01, 65.5, 66.0};
  for (double lat : lats) {
    for (double sign : {1.0, -1.0}) {
      for (double armc = 0.25; armc < 360; armc += 4.75) {
        Sky sky{armc, sign * lat};
        CuspArray c = Compute(armc, sign * lat, HousePlacidus);
        for (int cusp : QuadrantCusps) {
          long ref = std::lround(RefPlacidus(sky, cusp) * CsPerDeg);
          EXPECT_LE(std::labs(Diff(c[static_cast<std::size_t>(cusp)], ref)), 2)
              << "cusp " << cusp << " armc " << armc << " lat " << sign * lat;
        }
      }
    }
  }
}

TEST(Houses, OppositeCuspsAndShiftedSkyIdentities) {
  for (std::uint8_t system = 0; system <= 5; ++system) {
    for (double lat : {-55.0, -12.0, 0.0, 33.3, 51.5, 62.0}) {
      for (double armc = 3.1; armc < 180; armc += 17.3) {
        CuspArray c = Compute(armc, lat, system);
        // Half a turn of the sky together with the mirrored latitude swaps the zenith for the
        // point below, so each entry must move by 180 degrees.
        CuspArray s = Compute(armc + 180, -lat, system);
        for (std::size_t i = 1; i <= 6; ++i)
          EXPECT_EQ(c[i + 6], (c[i] + Circle / 2) % Circle) << int(system) << " " << i;
        for (std::size_t i = 1; i <= 14; ++i)
          EXPECT_LE(std::labs(Diff(s[i], c[i] + Circle / 2)), 3)
              << "system " << int(system) << " cusp " << i << " armc " << armc << " lat " << lat;
      }
    }
  }
}

TEST(Houses, QuadrantSystemsCoincideAtTheEquator) {
  for (double armc = 1.3; armc < 360; armc += 11.1) {
    // At latitude 0 the prime vertical is the celestial equator and semi-arcs are 90 degrees, so
    // the four ways of dividing the sky give the same points.
    CuspArray regio = Compute(armc, 0, HouseRegiomontanus);
    for (std::uint8_t system : {HousePlacidus, HouseKoch, HouseCampanus}) {
      CuspArray c = Compute(armc, 0, system);
      for (std::size_t i = 1; i <= 14; ++i)
        EXPECT_LE(std::labs(Diff(c[i], regio[i])), 2) << int(system) << " " << i << " " << armc;
    }
  }
}

TEST(Houses, EqualAndVehlowCountFromTheAscendant) {
  CuspArray equal = Compute(123.4, 47.0, HouseEqual);
  CuspArray vehlow = Compute(123.4, 47.0, HouseVehlow);
  CuspArray placidus = Compute(123.4, 47.0, HousePlacidus);
  const centisec asc = placidus[CuspAscendant];
  EXPECT_EQ(equal[CuspAscendant], asc);
  EXPECT_EQ(equal[1], asc);
  EXPECT_EQ(equal[10], (asc + 27 * 3600000) % Circle);  // not the Midheaven
  EXPECT_EQ(equal[CuspMidheaven], placidus[CuspMidheaven]);
  EXPECT_EQ(vehlow[CuspAscendant], asc);
  // 5400000 is 15 degrees: the Ascendant sits in the middle of the first house. Circle is added
  // before the remainder because an Ascendant below 15 degrees would give a negative number.
  EXPECT_EQ(vehlow[1], (asc - 5400000 + Circle) % Circle);
  for (std::size_t i = 2; i <= 12; ++i) {
    EXPECT_EQ(equal[i], (asc + static_cast<centisec>(i - 1) * 10800000) % Circle);
    EXPECT_EQ(vehlow[i], (vehlow[1] + static_cast<centisec>(i - 1) * 10800000) % Circle);
  }
  EXPECT_EQ(vehlow[CuspMidheaven], placidus[CuspMidheaven]);
}

TEST(Houses, EdgeCasesOfTheMidheavenAndTheCusps) {
  CuspArray zero{}, one{};
  // An ARMC of 0 must give the same whole array as one of a hundredth of an arc second.
  Houses(0, 0, Obliquity, HousePlacidus, 2, zero);
  Houses(1, 0, Obliquity, HousePlacidus, 2, one);
  EXPECT_EQ(zero, one);

  CuspArray c{};
  // 90 and 270 degrees, where the tangent has no value; there the Midheaven has the same longitude
  // as the ARMC. One unit past 90 it must stay in the second quadrant and not jump to the opposite
  // side.
  Houses(32400000, 4700000 * 10, Obliquity, HouseRegiomontanus, 2, c);
  EXPECT_EQ(c[CuspMidheaven], 32400000);
  Houses(97200000, 4700000 * 10, Obliquity, HouseRegiomontanus, 2, c);
  EXPECT_EQ(c[CuspMidheaven], 97200000);
  Houses(32400001, 4700000 * 10, Obliquity, HouseRegiomontanus, 2, c);
  EXPECT_GT(c[CuspMidheaven], 32400000);
  EXPECT_LT(c[CuspMidheaven], 64800000);

  // ARMC + 30 degrees exactly 180 degrees: cusp 11 exactly there.
  Houses(54000000, 17000000, Obliquity, HousePlacidus, 2, c);
  EXPECT_EQ(c[11], 64800000);
}

TEST(Houses, PolarCircleFallsBackForPlacidusAndKoch) {
  for (std::uint8_t system : {HousePlacidus, HouseKoch}) {
    // 23958000 is 66.55 degrees, exactly 90 less the obliquity, and already counts as polar, north
    // or south.
    for (centisec lat : {23958000, -23958000, 25000000, 32400000}) {
      CuspArray c{};
      Houses(40000000, lat, Obliquity, system, 2, c);
      EXPECT_EQ(c[2], c[CuspAscendant]);
      EXPECT_EQ(c[3], c[CuspAscendant]);
      EXPECT_EQ(c[11], c[CuspMidheaven]);
      EXPECT_EQ(c[12], c[CuspMidheaven]);
    }
    // Just inside the circle the cusps are computed.
    CuspArray c{};
    Houses(40000000, 23957999, Obliquity, system, 2, c);
    EXPECT_NE(c[2], c[CuspAscendant]);
  }
}

TEST(Houses, UnknownSystemKeepsTheIntermediateCusps) {
  CuspArray c{};
  c[2] = 111;
  c[3] = 222;
  c[11] = 333;
  c[12] = 444;
  // System 9 is not known, so 2, 3, 11 and 12 keep what the caller put in. The opposite cusps are
  // still derived from them: 8 from 2 and 6 from 12.
  Houses(50000000, 17000000, Obliquity, 9, 2, c);
  EXPECT_EQ(c[2], 111);
  EXPECT_EQ(c[11], 333);
  EXPECT_EQ(c[8], 111 + 64800000);
  EXPECT_EQ(c[6], 444 + 64800000);
}

TEST(Houses, ExtremeInputsGiveCuspsOnTheCircle) {
  // Includes the poles, latitudes beyond them and INT32_MIN, whose negation does not fit 32 bits.
  const centisec lats[] = {32400000, -32400000, 36000000, INT32_MAX, INT32_MIN, 32399999};
  const centisec armcs[] = {0, 1, 32400000, 64800000, 129600000, -5, INT32_MAX, INT32_MIN};
  for (std::uint8_t system = 0; system <= 5; ++system)
    for (centisec lat : lats)
      for (centisec armc : armcs) {
        CuspArray c{};
        Houses(armc, lat, Obliquity, system, 2, c);
        for (std::size_t i = 1; i <= 14; ++i) {
          EXPECT_GE(c[i], 0) << int(system) << " " << lat << " " << armc << " " << i;
          EXPECT_LE(c[i], Circle) << int(system) << " " << lat << " " << armc << " " << i;
        }
      }
}

TEST(Houses, SecondRefinementBringsPlacidusCloser) {
  double worstOne = 0, worstTwo = 0;
  for (double armc = 5; armc < 360; armc += 35)
    for (int cusp : QuadrantCusps) {
      Sky sky{armc, 60};
      long ref = std::lround(RefPlacidus(sky, cusp) * CsPerDeg);
      auto i = static_cast<std::size_t>(cusp);
      // The worst error over the whole set is compared, not each cusp, since a single cusp may
      // gain nothing from the second step.
      worstOne =
          std::max(worstOne, double(std::labs(Diff(Compute(armc, 60, HousePlacidus, 1)[i], ref))));
      worstTwo =
          std::max(worstTwo, double(std::labs(Diff(Compute(armc, 60, HousePlacidus, 2)[i], ref))));
    }
  EXPECT_LT(worstTwo, worstOne);
}
