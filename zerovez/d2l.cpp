// Rounding of a real to centiseconds, half away from zero.
#include "zerovez/zerovez.h"

#include <cmath>

ZV_EXPORT INT4 D2L(REAL8 x)
{
    if (x >= 0)
        return static_cast<INT4>(std::trunc(x + 0.5));
    return -static_cast<INT4>(std::trunc(0.5 - x));
}
