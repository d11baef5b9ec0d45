#include "model/houses.h"

#include "zerovez/kosmalib.h"

#include <cmath>
#include <cstdlib>

namespace model {

namespace {

constexpr std::int64_t Circle = 129600000;
constexpr std::int64_t Deg180 = 64800000;
constexpr std::int64_t Deg90 = 32400000;
constexpr std::int64_t Deg30 = 10800000;
constexpr double RadPerCs = 4.84813681109536e-08;
constexpr double CsPerRad = 20626480.6247096;

// D2L on a value that is finite and inside 32 bits; anything else gives 0.
std::int64_t Round(double v) {
  if (!std::isfinite(v) || std::fabs(v) > 2.0e9) return 0;
  return D2L(v);
}

std::int64_t NormCentisec(std::int64_t x) {
  x %= Circle;
  return x < 0 ? x + Circle : x;
}

double SinCs(std::int64_t x) { return std::sin(static_cast<double>(x) * RadPerCs); }

double CosCs(std::int64_t x) { return std::cos(static_cast<double>(x) * RadPerCs); }

double TanReal(double r) { return std::sin(r) / std::cos(r); }

double TanCs(std::int64_t x) { return TanReal(static_cast<double>(x) * RadPerCs); }

std::int64_t ArcTanCs(double v) { return Round(std::atan(v) * CsPerRad); }

std::int64_t ArcSinCs(double v) { return Round(std::atan(v / std::sqrt(1 - v * v)) * CsPerRad); }

struct Ecliptic {
  double sinE;
  double cosE;
};

// Ecliptic longitude in [0, 180 degrees) of the point with right-ascension
// argument x on the circle of the given pole.
std::int64_t AscendantFormula(std::int64_t x, std::int64_t pole, const Ecliptic& e) {
  std::int64_t r = ArcTanCs(SinCs(x) / (CosCs(x) * e.cosE - TanCs(pole) * e.sinE));
  return r < 0 ? r + Deg180 : r;
}

std::int64_t AscendantOf(std::int64_t x, std::int64_t pole, const Ecliptic& e) {
  x = NormCentisec(x);
  switch (x / Deg90) {
    case 0:
      return AscendantFormula(x, pole, e);
    case 1:
      return Deg180 - AscendantFormula(Deg180 - x, -pole, e);
    case 2:
      return AscendantFormula(x - Deg180, -pole, e) + Deg180;
    default:
      return Circle - AscendantFormula(Circle - x, pole, e);
  }
}

std::int64_t Midheaven(std::int64_t armc, double cosE) {
  std::int64_t mc = (armc == Deg90 || armc == 3 * Deg90) ? Deg90 : ArcTanCs(TanCs(armc) / cosE);
  if (armc > Deg90 && armc <= 3 * Deg90) mc += Deg180;
  return NormCentisec(mc);
}

// One refinement step of a Placidus cusp in full precision, radians: the
// declination of the cusp lon gives its ascensional difference, whose share
// factor (1/3 or 2/3) gives the pole of the circle through the cusp; the cusp is
// where that circle meets the ecliptic at right-ascension argument x.
double PlacidusStep(double x, double lon, double factor, double tanL, const Ecliptic& e) {
  const double tanD = std::tan(std::asin(std::sin(lon) * e.sinE));
  // At declination 0 the pole takes its limit factor * tanL.
  const double tanPole =
      std::fabs(tanD) < 1e-12 ? factor * tanL : std::sin(std::asin(tanL * tanD) * factor) / tanD;
  return std::atan2(std::sin(x), std::cos(x) * e.cosE - tanPole * e.sinE);
}

// The refinement converges on the point whose hour angle is the cusp's share of
// its semi-arc, slowly near the polar circle (two steps leave it over half a
// degree off at 66 degrees of latitude). Rounded to centiseconds at every step it
// would stop a few centiseconds short there or step between neighbours, so it
// goes on in full precision.
constexpr int PlacidusSteps = 50;

// Placidus cusp at right-ascension offset from the ARMC, with the first pole and
// the factor of its trisection (k1 or k2). Accuracy 2 and above refines until a
// step moves the cusp by less than a centisecond; a cusp that the second step
// left standing is kept as it is.
std::int64_t PlacidusCusp(std::int64_t armc, std::int64_t offset, std::int64_t firstPole,
                          double factor, double tanL, std::int16_t accuracy, const Ecliptic& e) {
  std::int64_t x = NormCentisec(armc + offset);
  if (x % Deg180 == 0) return x;
  auto tanDecl = [&](std::int64_t lon) { return TanCs(ArcSinCs(SinCs(lon) * e.sinE)); };
  double tanD = tanDecl(AscendantOf(x, firstPole, e));
  if (std::fabs(tanD) < 1e-10) return x;
  auto step = [&](double t) {
    std::int64_t pole = ArcTanCs(std::sin(static_cast<double>(ArcSinCs(tanL * t)) * factor) / t);
    return AscendantOf(x, pole, e);
  };
  std::int64_t cusp = step(tanD);
  if (accuracy <= 1) return cusp;
  cusp = step(tanDecl(cusp));
  if (NormCentisec(step(tanDecl(cusp)) - cusp) == 0) return cusp;

  const double xRad = static_cast<double>(x) * RadPerCs;
  const double share = factor / RadPerCs;
  double lon = static_cast<double>(cusp) * RadPerCs;
  for (int i = 0; i < PlacidusSteps; ++i) {
    const double next = PlacidusStep(xRad, lon, share, tanL, e);
    const double moved = std::remainder(next - lon, 2 * std::acos(-1.0)) * CsPerRad;
    lon = next;
    if (std::fabs(moved) < 1) break;
  }
  return NormCentisec(Round(lon * CsPerRad));
}

}  // namespace

void Houses(centisec armcIn, centisec latIn, centisec eclIn, std::uint8_t system,
            std::int16_t accuracy, CuspArray& cusp) {
  std::int64_t armc = armcIn;
  if (armc < 0 || armc > Circle) armc = NormCentisec(armc);
  std::int64_t lat = latIn;
  if (lat > Deg90) lat = Deg90;
  if (lat < -Deg90) lat = -Deg90;
  const std::int64_t ecl = eclIn;

  const double k1 = RadPerCs / 3;
  const double k2 = 2 * k1;
  const Ecliptic e{SinCs(ecl), CosCs(ecl)};
  const double tanE = TanCs(ecl);
  const double tanL = TanCs(lat);

  if (armc == 0 && lat == 0) armc = 1;
  const std::int64_t mc = Midheaven(armc, e.cosE);
  const std::int64_t asc = AscendantOf(armc + Deg90, lat, e);
  std::array<std::int64_t, 15> c{};
  for (std::size_t i = 0; i < c.size(); ++i) c[i] = cusp[i];
  c[13] = asc;
  c[1] = asc;
  c[14] = mc;
  c[10] = mc;

  const bool polar = std::llabs(lat) >= Deg90 - ecl;
  switch (system) {
    case HouseRegiomontanus: {
      std::int64_t p1 = ArcTanCs(tanL * 0.5);
      std::int64_t p2 = ArcTanCs(CosCs(Deg30) * tanL);
      c[11] = AscendantOf(armc + Deg30, p1, e);
      c[12] = AscendantOf(armc + 2 * Deg30, p2, e);
      c[2] = AscendantOf(armc + 4 * Deg30, p2, e);
      c[3] = AscendantOf(armc + 5 * Deg30, p1, e);
      break;
    }
    case HouseCampanus: {
      const double sqrt3 = std::sqrt(3.0);
      std::int64_t p1 = ArcSinCs(SinCs(lat) / 2);
      std::int64_t p2 = ArcSinCs(sqrt3 / 2 * SinCs(lat));
      std::int64_t a1 = ArcTanCs(sqrt3 / CosCs(lat));
      std::int64_t a2 = ArcTanCs((1 / sqrt3) / CosCs(lat));
      c[11] = AscendantOf(armc + Deg90 - a1, p1, e);
      c[12] = AscendantOf(armc + Deg90 - a2, p2, e);
      c[2] = AscendantOf(armc + Deg90 + a2, p2, e);
      c[3] = AscendantOf(armc + Deg90 + a1, p1, e);
      break;
    }
    case HouseVehlow:
      c[1] = NormCentisec(asc - Deg30 / 2);
      for (std::int64_t i = 2; i <= 12; ++i)
        c[static_cast<std::size_t>(i)] = NormCentisec(c[1] + (i - 1) * Deg30);
      break;
    case HouseEqual:
      for (std::int64_t i = 2; i <= 12; ++i)
        c[static_cast<std::size_t>(i)] = NormCentisec(asc + (i - 1) * Deg30);
      break;
    case HouseKoch:
    case HousePlacidus:
      if (polar) {
        c[2] = c[3] = asc;
        c[11] = c[12] = mc;
      } else if (system == HouseKoch) {
        double s = SinCs(mc) * e.sinE / CosCs(lat);
        std::int64_t a = ArcSinCs(s);
        std::int64_t b = ArcTanCs(tanL / CosCs(a));
        std::int64_t d = ArcSinCs(SinCs(b) * s);
        std::int64_t x = Round(static_cast<double>(d) / 3);
        c[11] = AscendantOf(armc + Deg30 - 2 * x, lat, e);
        c[12] = AscendantOf(armc + 2 * Deg30 - x, lat, e);
        c[2] = AscendantOf(armc + 4 * Deg30 + x, lat, e);
        c[3] = AscendantOf(armc + 5 * Deg30 + 2 * x, lat, e);
      } else {
        std::int64_t ad = ArcSinCs(tanL * tanE);
        std::int64_t pole1 = ArcTanCs(std::sin(static_cast<double>(ad) * k1) / tanE);
        std::int64_t pole2 = ArcTanCs(std::sin(static_cast<double>(ad) * k2) / tanE);
        c[11] = PlacidusCusp(armc, Deg30, pole1, k1, tanL, accuracy, e);
        c[12] = PlacidusCusp(armc, 2 * Deg30, pole2, k2, tanL, accuracy, e);
        c[2] = PlacidusCusp(armc, 4 * Deg30, pole2, k2, tanL, accuracy, e);
        c[3] = PlacidusCusp(armc, 5 * Deg30, pole1, k1, tanL, accuracy, e);
      }
      break;
    default:
      break;
  }

  for (std::size_t i = 4; i <= 6; ++i) c[i] = NormCentisec(c[i + 6] + Deg180);
  for (std::size_t i = 7; i <= 9; ++i) c[i] = NormCentisec(c[i - 6] + Deg180);
  for (std::size_t i = 0; i < c.size(); ++i) cusp[i] = static_cast<centisec>(c[i]);
}

}  // namespace model
