/* Internal prototypes, state and constants of the planet library. Everything
 * here has hidden visibility in libzerovez.so; only the functions of
 * kosmalib.h marked ZV_EXPORT at their definition are exported. */
#ifndef ZEROVEZ_ZEROVEZ_H
#define ZEROVEZ_ZEROVEZ_H

#include "zerovez/kosmalib.h"

#include <cmath>
#include <cstdio>
#include <limits>

#define ZV_EXPORT extern "C" __attribute__((visibility("default")))

/* A real as an integer of type I without undefined behaviour: truncated
 * toward zero, held to the range of I; NaN gives 0. */
template <typename I>
I trunc_to(REAL8 x) {
  constexpr auto lo = static_cast<REAL8>(std::numeric_limits<I>::min());
  constexpr auto hi = static_cast<REAL8>(std::numeric_limits<I>::max());
  if (std::isnan(x)) return 0;
  if (x <= lo) return std::numeric_limits<I>::min();
  if (x >= hi) return std::numeric_limits<I>::max();
  return static_cast<I>(x);
}

/* Planet numbers. */
#define SUN 0
#define EARTH 0
#define MOON 1
#define MERCURY 2
#define VENUS 3
#define MARS 4
#define JUPITER 5
#define SATURN 6
#define URANUS 7
#define NEPTUNE 8
#define PLUTO 9
#define MEAN_NODE 10
#define TRUE_NODE 11
#define CHIRON 12
#define CALC_N 13 /* bodies 0..12 */

constexpr REAL8 DEGTORAD = 0.0174532925199433;
constexpr REAL8 RADTODEG = 57.2957795130823;
constexpr REAL8 EMPTY_TIME = 1.7e308; /* a cache time no moment matches */

/* Mean elements of one body at the moment of the last HELUP, degrees. */
struct elements {
  REAL8 tj; /* Julian centuries since the element epoch */
  REAL8 lg; /* mean longitude */
  REAL8 pe; /* longitude of perihelion or perigee */
  REAL8 ex; /* eccentricity */
  REAL8 kn; /* longitude of the ascending node */
  REAL8 in; /* inclination */
  REAL8 ma; /* mean anomaly */
};

/* A position and its daily rates at calculation_time (jd_ad). */
struct rememberdat {
  REAL8 calculation_time;
  REAL8 lng, rad, zet;
  REAL8 lngspeed, radspeed, zetspeed;
};

/* State written by HELUP (body order of pd: Earth, Moon, Mercury, Venus, Mars). */
extern elements el[5];
extern REAL8 meanekl; /* mean obliquity, degrees */
extern REAL8 ekl;     /* true obliquity, degrees */
extern REAL8 nut;     /* nutation in longitude, degrees */
extern REAL8 sa[20];  /* mean anomalies of the perturbing planets, degrees */
extern REAL8 thelup;  /* jd_ad of the last update */

/* Position caches of CALC. */
extern rememberdat earthrem;
extern rememberdat moonrem;

/* Ephemeris directory, used verbatim as the prefix of every file name. */
extern char ephe_path[128];
extern UINT2 hLib;

/* Kepler's equation by Newton's method: eccentric anomaly in radians for the
 * mean anomaly t (degrees), eccentricity ex and tolerance err (degrees). NaN
 * when ex lies outside [0, 1) or the iteration does not settle within
 * KEPLER_STEPS corrections. */
constexpr int KEPLER_STEPS = 50;
REAL8 fnu(REAL8 t, REAL8 ex, REAL8 err);

/* Whether the elements of the last HELUP lie where the theories hold: every
 * eccentricity in [0, 1) and the lunar series' factor of the Earth's
 * eccentricity positive. Beyond that span (about year -54700 to 25370) the
 * polynomials give no orbit. */
bool theory_answers();

struct kor;
/* Adds the periodic terms of table k to the longitude al (degrees) and the
 * radius ar (AU); lk (arc seconds) and rk (1e-9 of log10 r) start the sums;
 * man is the perturbed body's mean anomaly in degrees. */
void disturb(const kor* k, REAL8* al, REAL8* ar, REAL8 lk, REAL8 rk, REAL8 man);

/* Heliocentric position of planets 5..9 and 12 from the ephemeris files. */
INT2 outer_hel(INT2 planet, REAL8 jd_ad, REAL8* al, REAL8* ar, REAL8* az, REAL8* alp, REAL8* arp,
               REAL8* azp);
/* Closes both families' streams and empties both windows. */
void forget_ephe_files();
/* Point the family's stream at the record of the full Julian day jd. */
INT2 lrz_file_posit(REAL8 jd, FILE** lrzfpp);
INT2 chi_file_posit(REAL8 jd, FILE** lrzfpp);
/* Reverses the byte order of each 4-byte group of the first n bytes of p. */
void longreorder(unsigned char* p, int n);
/* Everett interpolation of x[n-2..n+3] at the fraction p between x[n] and
 * x[n+1], order o 5 or 3; value to axu, derivative per interval to adxu. */
INT2 inpolq(INT2 n, INT2 o, REAL8 p, const REAL8* x, REAL8* axu, REAL8* adxu);

/* Precession matrix from 1950.0 to the Julian day j. */
void getdc50(REAL8 j, REAL8 dceqdt50[3][3]);

/* Day of the week 0..6 of a full Julian day. */
INT2 day_of_week(REAL8 jd);

/* Relative distance 0..999 of planet p at distance r (AU). */
INT4 rel_geo(int p, REAL8 r);

#endif
