/* Scalar types of the planet library: every prototype is written in them. */
#ifndef ZEROVEZ_OURDEF_H
#define ZEROVEZ_OURDEF_H

#include <stdint.h>

typedef int16_t INT1; /* 16-bit, the platform int of the library's origin */
typedef int16_t INT2;
typedef uint16_t UINT2;
typedef int32_t INT4;
typedef uint32_t UINT4;
typedef int16_t BOOLEAN;
typedef float REAL4;
typedef double REAL8;

/* An angle in hundredths of an arc second: 360 degrees = 129600000. */
typedef int32_t centisec;

typedef REAL8* LPDOUBLE;
typedef REAL8* LPREAL8;
typedef centisec* LPCENTISEC;

#endif
