// Calendar date and universal time to Julian day, in the Julian or the
// Gregorian calendar as the caller names it; the year counts a year 0.
#include "zerovez/zerovez.h"

#include <cmath>

ZV_EXPORT REAL8 JULDAY(INT2 month, INT2 day, INT2 year, REAL8 hour, INT2 gregflag) {
  REAL8 u = year;
  if (month < 3) u = u - 1;
  const REAL8 u0 = u + 4712.0;
  REAL8 u1 = month + 1.0;
  if (u1 < 4.0) u1 = u1 + 12.0;  // January and February are months 13 and 14
  REAL8 jd = std::floor(u0 * 365.25) + std::floor(30.6 * u1 + 0.000001) + day + hour / 24.0 - 63.5;
  if (gregflag) {
    REAL8 u2 = std::floor(std::fabs(u) / 100) - std::floor(std::fabs(u) / 400);
    if (u < 0.0) u2 = -u2;
    jd = jd - u2 + 2;
    if (u < 0.0 && u / 100 == std::floor(u / 100) && u / 400 != std::floor(u / 400)) jd = jd - 1;
  }
  return jd;
}

INT2 day_of_week(REAL8 jd) {
  const REAL8 r = std::fmod(std::floor(jd - JdAdOffset - 1.5), 7.0);
  return trunc_to<INT2>(r < 0 ? r + 7 : r);
}
