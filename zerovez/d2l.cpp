// Rounding of a real to centiseconds, half away from zero.
#include "zerovez/zerovez.h"

#include <cmath>

ZV_EXPORT INT4 D2L(REAL8 x) {
  // Beyond the 32-bit range the result is held to the nearer end; NaN has
  // no nearest integer and gives 0.
  return trunc_to<INT4>(x >= 0 ? std::trunc(x + 0.5) : -std::trunc(0.5 - x));
}
