/*
 * Converts between IEEE doubles and a 6-byte real with an exponent byte, a sign bit and 39
 * fraction bits. Storing rounds and clamps to the smaller format; loading is exact.
 */
#include "model/real6.h"

#include <bit>
#include <cmath>

namespace model {

namespace {

// A value is 1.fraction * 2^(exponent - 129), and exponent byte 0 means zero. For 15.0 = 1.875 *
// 2^3 the exponent byte is 132 and Bytes[5] is 0x70.
constexpr int ExponentBias = 129;
constexpr int FractionBits = 39;
constexpr std::uint64_t FractionMask = (std::uint64_t{1} << FractionBits) - 1;

// The sign takes bit 39, the top bit of Bytes[5]; the fraction lies below it, low byte first.
void Store(Real6& r, int exponent, std::uint64_t fraction, bool negative) {
  std::uint64_t m = fraction | (negative ? std::uint64_t{1} << FractionBits : 0);
  r.Bytes[0] = static_cast<std::uint8_t>(exponent);
  for (int i = 1; i < 6; ++i) {
    r.Bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(m & 0xFF);
    m >>= 8;
  }
}

}  // namespace

Real6::Real6(double x) {
  if (std::isnan(x) || x == 0.0) return;
  const bool negative = std::signbit(x);
  if (std::isinf(x)) {
    Store(*this, 255, FractionMask, negative);
    return;
  }
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const int doubleExponent = static_cast<int>((bits >> 52) & 0x7FF);
  if (doubleExponent == 0) return;  // subnormal doubles lie far below the smallest 6-byte real
  const std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int exponent = doubleExponent - 1023 + ExponentBias;
  // 52 fraction bits to 39, to nearest, ties to even.
  std::uint64_t fraction = mantissa >> 13;
  const std::uint64_t rest = mantissa & 0x1FFF;
  // The 13 dropped bits span 0x2000, so 0x1000 is an exact tie and rounds up only an odd fraction.
  if (rest > 0x1000 || (rest == 0x1000 && (fraction & 1))) ++fraction;
  // Rounding up an all-ones fraction carries into the next power of two.
  if (fraction > FractionMask) {
    fraction = 0;
    ++exponent;
  }
  if (exponent < 1) return;
  // Too large a magnitude saturates at the largest finite value, as infinity does.
  if (exponent > 255) {
    exponent = 255;
    fraction = FractionMask;
  }
  Store(*this, exponent, fraction, negative);
}

Real6::operator double() const {
  if (Bytes[0] == 0) return 0.0;
  std::uint64_t m = 0;
  for (int i = 5; i >= 1; --i) m = (m << 8) | Bytes[static_cast<std::size_t>(i)];
  const bool negative = (m >> FractionBits) & 1;
  const std::uint64_t significand = (m & FractionMask) | (std::uint64_t{1} << FractionBits);
  // The 40-bit significand fits a double's 53 bits, so nothing is lost.
  const double v =
      std::ldexp(static_cast<double>(significand), Bytes[0] - ExponentBias - FractionBits);
  return negative ? -v : v;
}

Real6 Real6::FromBytes(const std::array<std::uint8_t, 6>& bytes) {
  Real6 r;
  r.Bytes = bytes;
  return r;
}

double RoundToReal6(double x) { return static_cast<double>(Real6(x)); }

}  // namespace model
