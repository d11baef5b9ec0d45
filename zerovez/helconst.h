/* Constant tables of the analytic theories: mean elements, obliquity,
 * perturbing mean anomalies, perturbation terms, the lunar series and the
 * distance ranges of the relative distance. */
#ifndef ZEROVEZ_HELCONST_H
#define ZEROVEZ_HELCONST_H

#include "zerovez/ourdef.h"

#include <cstddef>

/* Mean elements of one body; polynomials in days (lg1) and Julian centuries. */
struct eledata {
  REAL8 axis;               /* semi-major axis, AU */
  REAL8 period;             /* sidereal period, days */
  REAL8 epoch;              /* jd_ad of the element epoch */
  REAL8 lg0, lg1, lg2, lg3; /* mean longitude: deg, deg/day, "/cy^2, "/cy^3 */
  REAL8 pe0, pe1, pe2, pe3; /* perihelion: deg, "/cy, "/cy^2, "/cy^3 */
  REAL8 ex0, ex1, ex2;      /* eccentricity, per cy, per cy^2 */
  REAL8 kn0, kn1, kn2, kn3; /* node: deg, "/cy, "/cy^2, "/cy^3 */
  REAL8 in0, in1, in2;      /* inclination: deg, "/cy, "/cy^2 */
};

/* Mean anomaly of a perturbing planet: degrees at JD 2396758.0, degrees per
 * Julian year. */
struct sdat {
  REAL8 sd0, sd1;
};

/* One periodic perturbation term; a table ends with j == 99. */
struct kor {
  INT2 j;       /* multiple of the perturbing planet's mean anomaly sa[k] */
  INT2 i;       /* multiple of the perturbed body's mean anomaly */
  REAL8 lampl;  /* longitude amplitude, arc seconds */
  REAL8 lphase; /* longitude phase, degrees */
  INT4 rampl;   /* radius amplitude, 1e-9 of log10 of the radius */
  REAL8 rphase; /* radius phase, degrees */
  INT2 k;       /* index into sa */
};
constexpr INT2 KOR_END = 99;

/* One term of the lunar series: multiples of l, l', F, D; amplitudes in arc
 * seconds of longitude, argument of latitude and parallax. */
struct m45dat {
  INT2 i0, i1, i2, i3;
  REAL8 lng, lat, par;
};

/* Rows of the generated tables (tools/zerovez-terms writes them); each
 * perturbation table has one end row more. The sources check the counts. */
constexpr int EARTHKOR_ROWS = 86;
constexpr int MERCURYKOR_ROWS = 24;
constexpr int VENUSKOR_ROWS = 22;
constexpr int MARSKOR_ROWS = 62;
constexpr int M45_ROWS = 93;

struct rmimadat {
  REAL8 rmin, rmax; /* AU */
};

extern const eledata pd[5]; /* Earth, Moon, Mercury, Venus, Mars */
extern const REAL8 ekld[4]; /* obliquity: deg, "/cy, "/cy^2, "/cy^3 */
extern const sdat sd[20];
extern const kor earthkor[EARTHKOR_ROWS + 1];
extern const kor mercurykor[MERCURYKOR_ROWS + 1];
extern const kor venuskor[VENUSKOR_ROWS + 1];
extern const kor marskor[MARSKOR_ROWS + 1];
extern const m45dat m45[M45_ROWS];
extern const rmimadat rmima[13];

/* Delta T at the start of the years 1637 + i, 0.01 s (source deltat.cpp). */
constexpr int DT_YEARS = 364;
extern const INT2 dt[DT_YEARS];

#endif
