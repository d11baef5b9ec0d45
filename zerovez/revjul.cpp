// Julian day to calendar date and decimal hour, the inverse of JULDAY for
// the same calendar.
#include "zerovez/zerovez.h"

#include <cmath>

ZV_EXPORT void REVJUL(REAL8 jd, INT2 gregflag, INT2* jmon, INT2* jday, INT2* jyear, LPREAL8 jut) {
  REAL8 u0 = jd + 32082.5;
  if (gregflag) {
    REAL8 u1 = u0 + std::floor(u0 / 36525.0) - std::floor(u0 / 146100.0) - 38.0;
    if (jd >= 1830691.5) u1 = u1 + 1;
    u0 = u0 + std::floor(u1 / 36525.0) - std::floor(u1 / 146100.0) - 38.0;
  }
  const REAL8 u2 = std::floor(u0 + 123.0);
  const REAL8 u3 = std::floor((u2 - 122.2) / 365.25);
  const REAL8 u4 = std::floor((u2 - std::floor(365.25 * u3)) / 30.6001);
  // A year beyond 16 bits is held to the nearer end of the range.
  auto month = trunc_to<INT2>(u4 - 1.0);
  if (month > 12) month = static_cast<INT2>(month - 12);
  *jmon = month;
  *jday = trunc_to<INT2>(u2 - std::floor(365.25 * u3) - std::floor(30.6001 * u4));
  *jyear = trunc_to<INT2>(u3 + std::floor((u4 - 2.0) / 12.0) - 4800);
  *jut = (jd - std::floor(jd + 0.5) + 0.5) * 24.0;
}
