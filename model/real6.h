// The 6-byte real of records, orb tables and horoscope data sets: byte 0 the
// exponent (bias 129, 0 means zero), bytes 1..5 a little-endian 39-bit fraction
// with an implicit leading 1, the top bit of byte 5 the sign. 40 significant bits,
// magnitudes from 2^-128 (about 2.9e-39) to just under 2^127 (about 1.7e38).
#pragma once

#include <array>
#include <cstdint>

namespace model {

struct Real6 {
  std::array<std::uint8_t, 6> Bytes{};  // all zero: the value 0

  Real6() = default;
  // Rounds to the nearest 6-byte real, a half to the even fraction. Magnitudes
  // below 2^-128 and NaN give 0; larger than the largest 6-byte real give the
  // largest one with the sign kept.
  Real6(double x);          // NOLINT: converts implicitly, as the reals of a record do
  operator double() const;  // NOLINT: exact

  static Real6 FromBytes(const std::array<std::uint8_t, 6>& bytes);
};
static_assert(sizeof(Real6) == 6);

// x rounded to the nearest value a Real6 can hold.
double RoundToReal6(double x);

}  // namespace model
