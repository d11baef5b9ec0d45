// Delta T (ephemeris time minus universal time): the yearly table for
// 1637..2000, parabolas in centuries since 1800 outside it.
#include "zerovez/helconst.h"
#include "zerovez/zerovez.h"

#include <cmath>

const INT2 dt[DT_YEARS] = {
#include "zerovez/tables/deltat.inc"
};

ZV_EXPORT REAL8 DELTAT(REAL8 jd_ad)
{
    // Julian years since 1800; jd_ad + 18262 counts days from JD 2415020.0.
    const REAL8 yr = (jd_ad + 18262.0) / 365.25 + 100.0;
    const REAL8 cy = yr / 100.0;
    const INT4 iyr = static_cast<INT4>(std::floor(yr)) + 1800;
    REAL8 seconds;
    if (iyr >= 1637 && iyr < 2000) {
        const int i = iyr - 1637;
        seconds = (dt[i + 1] - dt[i]) * (yr - std::floor(yr)) * 0.01 + dt[i] * 0.01;
    } else if (iyr >= 2000) {
        seconds = 25.5 * cy * cy - 102.0 + 61.9;
    } else if (iyr >= 948) {
        seconds = 25.5 * cy * cy;
    } else {
        seconds = 320.0 * cy + 1361.7 + 44.3 * cy * cy;
    }
    return seconds / 86400.0;
}
