/*
 * Turns the centisec positions of a data set into signs, elements and houses, and converts between
 * angle units. Sign and house lookups reduce longitudes to one circle first. Conversions to Real6
 * compute in long double and narrow through double on return.
 */
#include "model/charthelpers.h"

#include "model/conversions.h"

#include <cmath>
#include <limits>

namespace model {
namespace {

constexpr centisec SignWidth = 10800000;
constexpr long double Pi = 3.141592653589793L;
constexpr long double TwoPi = 6.283185307179586L;

Real6 ToReal6(long double x) { return static_cast<double>(x); }

}  // namespace

int SignOfLongitude(centisec lon) { return ReduceToCircle(lon) / SignWidth; }

int SignOf(int planet, const Horoscope& h) { return SignOfLongitude(h.Lon.at(planet)); }

int CuspSign(int cusp, const Horoscope& h) { return SignOfLongitude(h.Cusp.at(cusp)); }

int ElementOf(int planet, const Horoscope& h) { return SignOf(planet, h) % 4; }

int HouseOf(int planet, const Horoscope& h) {
  const centisec l = ReduceToCircle(h.Lon.at(planet));
  auto cusp = [&h](int i) { return ReduceToCircle(h.Cusp[i]); };
  // The cusps wrap past 0 degrees, so the walk starts at the smallest one, k. With cusp 1 at 350
  // and cusp 2 at 20 degrees, k is 2: a planet at 10 lies below it and gets house 1, and one at
  // 355 runs on until j is back at k, which is house 1 too.
  int k = 1;
  for (int i = 2; i <= 12; ++i)
    if (cusp(i) < cusp(k)) k = i;
  if (l < cusp(k)) return k == 1 ? 12 : k - 1;
  int j = k == 12 ? 1 : k + 1;
  while (l > cusp(j) && j != k) j = j == 12 ? 1 : j + 1;
  return j == 1 ? 12 : j - 1;
}

Real6 CentisecToDeg(std::int32_t v) { return ToReal6(v / 360000.0L); }

std::int32_t DegToCentisec(Real6 x) {
  const long double v = RoundHalfEven(static_cast<double>(x) * 360000.0L);
  // Clamped before the cast, because converting an out-of-range floating value to an integer is
  // undefined.
  if (v >= std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  if (v <= std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

Real6 DegInSign(Real6 x) {
  long double v = static_cast<double>(x);
  if (v >= 30) v = std::fmod(v, 30.0L);  // the repeated subtraction, in one step
  return ToReal6(v);
}

Real6 CentisecToRad(std::int32_t v) {
  return ToReal6(static_cast<double>(CentisecToDeg(v)) * Pi / 180);
}

Real6 NormRad(Real6 x) {
  const long double v = static_cast<double>(x);
  // For x = -1, v / 2 / Pi is about -0.159, FloorReal gives -1, and the result is -1 + 2 pi, about
  // 5.283.
  return ToReal6(v - FloorReal(static_cast<double>(v / 2 / Pi)) * TwoPi);
}

}  // namespace model
