/*
 * Checks the conversion between double and the six-byte real both ways: exact bytes, precision,
 * ties and the ends of the range. The first byte is the exponent, 0x81 for values from 1 to below
 * 2, the top bit of the last byte is the sign, and 39 bits hold the fraction.
 */
#include "model/real6.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using model::Real6;

namespace {

using Bytes = std::array<std::uint8_t, 6>;

}  // namespace

// Bytes computed independently from the exact decimal values, rounded to nearest.
TEST(Real6, KnownValuesHaveTheirExactBytes) {
  // For example, -5 is -1.25 * 2^2: exponent 0x81 + 2 = 0x83, fraction .25 as 0x20, and the sign
  // bit makes that 0xA0. The stored column is the double that comes back, which can be compared
  // exactly because 39 fraction bits fit into a double.
  struct Case {
    double value;
    Bytes bytes;
    double stored;
  } cases[] = {
      {0.0, {0x00, 0, 0, 0, 0, 0}, 0.0},
      {1.0, {0x81, 0, 0, 0, 0, 0}, 1.0},
      {0.5, {0x80, 0, 0, 0, 0, 0}, 0.5},
      {-1.0, {0x81, 0, 0, 0, 0, 0x80}, -1.0},
      {1.5, {0x81, 0, 0, 0, 0, 0x40}, 1.5},
      {-5.0, {0x83, 0, 0, 0, 0, 0xA0}, -5.0},
      {360.0, {0x89, 0, 0, 0, 0, 0x34}, 360.0},
      {0.1, {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}, 0.10000000000002274},
      {23.99, {0x85, 0xB8, 0x1E, 0x85, 0xEB, 0x3F}, 23.989999999990687},
      {12.01, {0x84, 0x8F, 0xC2, 0xF5, 0x28, 0x40}, 12.009999999994761},
      {0.01, {0x7A, 0x71, 0x3D, 0x0A, 0xD7, 0x23}, 0.010000000000005116},
      {23.45, {0x85, 0x9A, 0x99, 0x99, 0x99, 0x3B}, 23.45000000001164},
      {129600000.0, {0x9B, 0x00, 0x00, 0x40, 0x31, 0x77}, 129600000.0},
  };
  for (const Case& c : cases) {
    Real6 r(c.value);
    EXPECT_EQ(r.Bytes, c.bytes) << c.value;
    EXPECT_EQ(static_cast<double>(r), c.stored) << c.value;
    EXPECT_EQ(static_cast<double>(Real6::FromBytes(c.bytes)), c.stored) << c.value;
  }
}

TEST(Real6, RoundTripIsExactForEveryStoredValueAndStable) {
  // Values spread over many magnitudes, both signs.
  for (double x = 1e-30; x < 1e30; x *= 1.7319) {
    // The factors keep the values between about 3e-31 and 8e30, well inside the range, so none
    // becomes zero or is held at the largest value.
    for (double v : {x, -x, x / 3, -x * 7.77}) {
      double once = model::RoundToReal6(v);
      EXPECT_EQ(model::RoundToReal6(once), once) << v;
      // Half a unit of a 39-bit fraction is 2^-40 of the leading power of two, and so at most
      // 2^-40 of the value itself.
      EXPECT_LE(std::fabs(once - v), std::fabs(v) * std::ldexp(1.0, -40)) << v;
      EXPECT_EQ(std::signbit(once), std::signbit(v)) << v;
    }
  }
}

TEST(Real6, RoundsHalvesToEvenFraction) {
  // 1 + 2^-40 lies halfway between 1 and 1 + 2^-39: to the even fraction, 1.
  EXPECT_EQ(model::RoundToReal6(1.0 + std::ldexp(1.0, -40)), 1.0);
  // 1 + 3 * 2^-40 lies halfway between odd 1 + 2^-39 and even 1 + 2^-38.
  EXPECT_EQ(model::RoundToReal6(1.0 + 3 * std::ldexp(1.0, -40)), 1.0 + std::ldexp(1.0, -38));
  // Just below 2 rounds up into the next exponent.
  Real6 r(2.0 - std::ldexp(1.0, -45));
  // The carry clears the fraction and raises the exponent from 0x81 to 0x82, which is exactly 2.
  EXPECT_EQ(r.Bytes, (Bytes{0x82, 0, 0, 0, 0, 0}));
}

TEST(Real6, OutOfRangeValuesStayDefined) {
  // This is exponent byte 0xFF with all fraction bits set; larger values and infinity stop here.
  // At the other end 2^-128 has exponent byte 1, and 2^-129 would need 0, which stands for zero.
  const double largest = std::ldexp(2.0 - std::ldexp(1.0, -39), 126);
  struct Case {
    double value;
    double expected;
  } cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), 0.0},
      {std::ldexp(1.0, -129), 0.0},
      {std::ldexp(1.0, -128), std::ldexp(1.0, -128)},
      {std::numeric_limits<double>::denorm_min(), 0.0},
      {1e300, largest},
      {-1e300, -largest},
      {std::numeric_limits<double>::infinity(), largest},
      {-0.0, 0.0},
  };
  for (const Case& c : cases) EXPECT_EQ(model::RoundToReal6(c.value), c.expected) << c.value;
}
