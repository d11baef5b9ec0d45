/* The planet library's exported functions as the main program sees them.
 * The ordinal of each function stands in zerovez/ordinals.h. */
#ifndef ZEROVEZ_KOSMALIB_H
#define ZEROVEZ_KOSMALIB_H

#include "zerovez/ourdef.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Julian day minus this is the library's time argument jd_ad. */
#define JdAdOffset 2433282.0

/* Bits of the flag argument, joined with or. 0xF8, which is 8 + 16 + 32 + 64 + 128 = 248, asks for
   ephemeris time, speed, latitude and both distances. */
#define CALC_HELIO 1
#define CALC_NOABERR 2
#define CALC_NONUT 4
#define CALC_ET 8
#define CALC_SPEED 16
#define CALC_LAT 32
#define CALC_RGEO 64
#define CALC_RAU 128

INT2 NACALC(REAL8 jd_ad, LPCENTISEC plon, LPCENTISEC pspe);
/* The reply goes to so as text, and no length is passed, so the caller must provide room for the
   longest reply its mask and flag can give. */
INT2 CALCSERV(INT2 id, REAL8 jd_ad, INT2 flag, INT2 plalist, char* so);
void HELUP(REAL8 jd_ad);
void TOGEO(REAL8 lngearth, REAL8 radearth, REAL8 lng, REAL8 rad, REAL8 zet, LPREAL8 alnggeo,
           LPREAL8 aradgeo);
INT2 CALC(INT2 planet, REAL8 jd_ad, INT2 flag, LPREAL8 alng, LPREAL8 arad, LPREAL8 alat,
          LPREAL8 alngspeed);
INT2 HEL(INT2 planet, REAL8 jd_ad, LPREAL8 al, LPREAL8 ar, LPREAL8 az, LPREAL8 alp, LPREAL8 arp,
         LPREAL8 azp);
INT2 DO_MOON(LPREAL8 al, LPREAL8 ar, LPREAL8 az);
REAL8 FRACTION(REAL8 x);
REAL8 SIDTIME(REAL8 jd_ad, REAL8 ecl, REAL8 nuta);
REAL8 SMOD8360(REAL8 x);
REAL8 MOD8360(REAL8 x);
REAL8 DIFF8360(REAL8 a, REAL8 b);
REAL8 TEST_NEAR_ZERO(REAL8 x);
REAL8 DELTAT(REAL8 jd_ad);
void TO_MEAN_EKL(REAL8 jd, LPREAL8 xyz, LPREAL8 lrz);
void SET_EPHE_PATH(char* szPath);
/* Hands out values left by the last calculation, so read them before another call replaces them. */
void GETZEROVEZVARS(LPREAL8 lpEkl, LPREAL8 lpNut);
INT2 AFL2PLANET(INT2 afl);
INT4 D2L(REAL8 x);
/* REVJUL and JULDAY work in full Julian days; subtract JdAdOffset before passing a result on as
   jd_ad. */
void REVJUL(REAL8 jd, INT2 gregflag, INT2* jmon, INT2* jday, INT2* jyear, LPREAL8 jut);
REAL8 JULDAY(INT2 month, INT2 day, INT2 year, REAL8 hour, INT2 gregflag);

#ifdef __cplusplus
}
#endif

#endif
