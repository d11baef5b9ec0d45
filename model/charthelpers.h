// Reading a horoscope data set: the sign of a planet or cusp, the house of a
// planet, the element of its sign, and conversions between centisec, degrees and
// radians.
#pragma once

#include "model/horoscope.h"
#include "model/real6.h"

#include <cstdint>

namespace model {

// Signs 0..11 from Aries; elements 0 fire, 1 earth, 2 air, 3 water.
constexpr int ElementFire = 0;
constexpr int ElementEarth = 1;
constexpr int ElementAir = 2;
constexpr int ElementWater = 3;

// The sign 0..11 of a longitude, a full circle counting as 0 degrees.
int SignOfLongitude(centisec lon);

// The sign of planet 0..12 of h.
int SignOf(int planet, const Horoscope& h);

// The sign of cusp 1..14 of h (13 the Ascendant, 14 the Midheaven).
int CuspSign(int cusp, const Horoscope& h);

// The element of the sign of the planet: the sign mod 4.
int ElementOf(int planet, const Horoscope& h);

// The house 1..12 of planet 0..12. A planet exactly on a cusp counts to the house
// before it, except on the smallest cusp, where the house that begins there
// counts; beyond the largest cusp it counts to the house of the largest cusp.
int HouseOf(int planet, const Horoscope& h);

// v / 360000.
Real6 CentisecToDeg(std::int32_t v);

// x * 360000 rounded to the nearest integer, a half to the even neighbour (held
// to the 32-bit range).
std::int32_t DegToCentisec(Real6 x);

// x less 30 until below 30; values below 30, negative ones too, stay.
Real6 DegInSign(Real6 x);

Real6 CentisecToRad(std::int32_t v);

// x reduced into [0, 2 pi).
Real6 NormRad(Real6 x);

}  // namespace model
