// Delta T (ephemeris time minus universal time): the yearly table for
// 1637..2000, parabolas in centuries since 1800 outside it.
#include "zerovez/helconst.h"
#include "zerovez/zerovez.h"

#include <cmath>

constexpr INT2 dt[DT_YEARS] = {
#include "zerovez/tables/deltat.inc"
};
// A table cut short ends in zeros; the last year meets the formula from 2000 on.
static_assert(dt[DT_YEARS - 1] == 6190, "deltat.inc: 364 years, 1637 to 2000");

ZV_EXPORT REAL8 DELTAT(REAL8 jd_ad) {
  // Julian years since 1800; jd_ad + 18262 counts days from JD 2415020.0.
  const REAL8 yr = (jd_ad + 18262.0) / 365.25 + 100.0;
  const REAL8 cy = yr / 100.0;
  // The calendar year stays a real: any moment picks a branch, NaN the last.
  const REAL8 year = std::floor(yr) + 1800;
  REAL8 seconds;
  if (year >= 1637 && year < 2000) {
    const int i = static_cast<int>(year) - 1637;
    seconds = (dt[i + 1] - dt[i]) * (yr - std::floor(yr)) * 0.01 + dt[i] * 0.01;
  } else if (year >= 2000) {
    seconds = 25.5 * cy * cy - 102.0 + 61.9;
  } else if (year >= 948) {
    seconds = 25.5 * cy * cy;
  } else {
    seconds = 320.0 * cy + 1361.7 + 44.3 * cy * cy;
  }
  return seconds / 86400.0;
}
