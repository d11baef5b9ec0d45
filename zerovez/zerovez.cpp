// The calculation routines of the planet library: small angle services,
// mean elements, heliocentric theories of the Earth and the inner planets,
// the lunar theory, the ephemeris-file reader of the outer planets and
// Chiron, geocentric positions and the calculation service.
#include "zerovez/zerovez.h"

#include "zerovez/helconst.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

// Computes positions of the Sun, Moon, planets and nodes for one moment at a time. HELUP fills the
// shared elements, obliquity and nutation for that moment; inner_hel and DO_MOON read them without
// checking the time, so HELUP must run first. CALC does this, picks the route for the body, turns
// the result geocentric if asked and adds light time and nutation. The outer planets and Chiron
// instead come from record windows read from files and interpolated by inpolq. CALCSERV and NACALC
// loop over CALC and convert its results to centiseconds.
elements el[5];
REAL8 meanekl = 0;
REAL8 ekl = 0;
REAL8 nut = 0;
REAL8 sa[20];
// The moment that el, sa, meanekl, ekl and nut were computed for. EMPTY_TIME marks that HELUP has
// not run yet.
REAL8 thelup = EMPTY_TIME;

// Field order is moment, longitude, radius, height and their three daily rates. The entry counts
// as valid when its first field equals the wanted moment.
rememberdat earthrem = {EMPTY_TIME, 0, 0, 0, 0, 0, 0};
// The rates stay zero here, since DO_MOON yields a position alone; CALC gets the Moon's speed from
// two positions.
rememberdat moonrem = {EMPTY_TIME, 0, 0, 0, 0, 0, 0};

// File names are appended to this text directly, so it has to end with a slash.
char ephe_path[128] = ZEROVEZ_EPHE_DIR;
UINT2 hLib = 0;

namespace {

constexpr REAL8 PI = 3.14159265358979323846;
constexpr REAL8 LIGHT_TIME = 0.0057683;    // days per AU
constexpr REAL8 MOON_SPEED = 12.0;         // default daily motion, degrees
constexpr REAL8 MEAN_NODE_SPEED = -0.053;  // degrees per day
constexpr REAL8 MOON_STEP = 0.0001;        // days, Moon's speed
constexpr REAL8 NODE_STEP = 0.005;         // days, true node

// Numbers of the reply text and the diagnostics, always in the C locale.
void append_int(std::string& s, long v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  s.append(buf, r.ptr);
}

void append_fixed8(std::string& s, REAL8 v) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 8);
  if (r.ec == std::errc())
    s.append(buf, r.ptr);
  else
    s.append("nan");
}

void append_general(std::string& s, REAL8 v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  s.append(buf, r.ptr);
}

void diagnostic(const std::string& text) { std::fputs(text.c_str(), stderr); }

// LIBMAIN runs when the library is loaded: it stores the instance handle and
// lets the load succeed.
UINT2 LIBMAIN(UINT2 hInstance, UINT2 /*wDataSeg*/, UINT2 /*wHeapSize*/, char* /*lpszCmdLine*/) {
  hLib = hInstance;
  return 1;
}

__attribute__((constructor)) void zerovez_loaded() { LIBMAIN(1, 0, 0, nullptr); }

}  // namespace

/* ---------------------------------------------------------------------- */
/* Small services                                                          */

ZV_EXPORT REAL8 FRACTION(REAL8 x) { return x - std::floor(x); }

ZV_EXPORT REAL8 SMOD8360(REAL8 x) {
  if (x >= 360.0) return x - 360.0;
  if (x < 0.0) return x + 360.0;
  return x;
}

ZV_EXPORT REAL8 MOD8360(REAL8 x) {
  if (x >= 0.0 && x < 360.0) return x;
  return x - std::floor(x / 360.0) * 360.0;
}

ZV_EXPORT REAL8 DIFF8360(REAL8 a, REAL8 b) {
  const REAL8 d = a - b;
  if (d >= 180.0) return d - 360.0;
  if (d < -180.0) return d + 360.0;
  return d;
}

ZV_EXPORT REAL8 TEST_NEAR_ZERO(REAL8 x) {
  if (std::fabs(x) >= 1e-16) return x;
  return x >= 0.0 ? 1e-16 : -1e-16;
}

ZV_EXPORT INT2 AFL2PLANET(INT2 afl) {
  if (afl >= '0' && afl <= '9') return static_cast<INT2>(afl - '0');
  switch (afl) {
    case 'n':
      return MEAN_NODE;
    case 'N':
      return TRUE_NODE;
    case 'c':
      return CHIRON;
    case 'A':
      return 33;
    case 'M':
      return 34;
    default:
      return -1;
  }
}

ZV_EXPORT void SET_EPHE_PATH(char* szPath) {
  // A text that does not fit keeps the previous directory.
  if (szPath == nullptr || std::strlen(szPath) >= sizeof ephe_path) return;
  if (std::strcmp(ephe_path, szPath) == 0) return;
  std::strcpy(ephe_path, szPath);
  // Files and windows read under the old directory no longer belong to it.
  forget_ephe_files();
}

ZV_EXPORT void GETZEROVEZVARS(LPREAL8 lpEkl, LPREAL8 lpNut) {
  *lpEkl = ekl;
  *lpNut = nut;
}

/* Apparent sidereal time at Greenwich in hours for universal time jd_ad. */
ZV_EXPORT REAL8 SIDTIME(REAL8 jd_ad, REAL8 ecl, REAL8 nuta) {
  const REAL8 tj = (jd_ad + 18262.0) / 36525.0;
  const REAL8 sec = 8640184.542 * tj + 23925.836 + 0.0929 * tj * tj;
  const REAL8 x =
      FRACTION(jd_ad - 0.5) + sec / 3600.0 / 24.0 + std::cos(ecl * DEGTORAD) * nuta / 360.0;
  return FRACTION(x) * 24.0;
}

/* ---------------------------------------------------------------------- */
/* Mean elements, obliquity and nutation                                   */

namespace {

// Obliquity (mean and true) and nutation in longitude from the Moon's and
// the Earth's elements of this moment; tj1..tj3 are the Moon's centuries
// (divided by 3600) to the first, second and third power.
void obliquity_and_nutation(REAL8 ti, REAL8 tj1, REAL8 tj2, REAL8 tj3) {
  const elements& moon = el[MOON];
  const elements& earth = el[EARTH];
  const REAL8 N = moon.kn * DEGTORAD;
  const REAL8 L2 = 2.0 * moon.lg * DEGTORAD;
  const REAL8 M = moon.ma * DEGTORAD;
  const REAL8 S2 = 2.0 * earth.lg * DEGTORAD;
  const REAL8 G = earth.ma * DEGTORAD;

  meanekl = ekld[0] + ekld[1] * tj1 + ekld[2] * tj2 + ekld[3] * tj3;
  const REAL8 deps = 9.21 * std::cos(N) - 0.0904 * std::cos(2.0 * N) + 0.0183 * std::cos(L2 - N) +
                     0.0884 * std::cos(L2) + 0.0113 * std::cos(L2 + M) + 0.5522 * std::cos(S2) +
                     0.0216 * std::cos(S2 + G);
  ekl = deps / 3600.0 + meanekl;

  const REAL8 D2 = L2 - S2;
  const REAL8 dpsi = (-17.2327 - 0.01737 * ti) * std::sin(N) + 0.2088 * std::sin(2.0 * N) +
                     0.0675 * std::sin(M) - 0.0149 * std::sin(M - D2) - 0.0342 * std::sin(L2 - N) +
                     0.0114 * std::sin(L2 - M) - 0.2037 * std::sin(L2) - 0.0261 * std::sin(L2 + M) +
                     0.0124 * std::sin(S2 - N) + 0.0214 * std::sin(S2 - G) - 1.2729 * std::sin(S2) -
                     0.0497 * std::sin(S2 + G) + 0.1261 * std::sin(G);
  nut = dpsi / 3600.0;
}

}  // namespace

ZV_EXPORT void HELUP(REAL8 jd_ad) {
  if (jd_ad == thelup) return;
  for (int b = 0; b < 5; ++b) {
    const eledata& d = pd[b];
    elements& e = el[b];
    const REAL8 td = jd_ad - d.epoch;
    const REAL8 ti = td / 36525.0;
    e.tj = ti;
    const REAL8 ti2 = ti * ti;
    const REAL8 tj1 = ti / 3600.0;
    const REAL8 tj2 = ti * tj1;
    const REAL8 tj3 = ti * tj2;
    e.lg = MOD8360(d.lg0 + d.lg1 * td + d.lg2 * tj2 + d.lg3 * tj3);
    e.pe = MOD8360(d.pe0 + d.pe1 * tj1 + d.pe2 * tj2 + d.pe3 * tj3);
    e.ex = d.ex0 + d.ex1 * ti + d.ex2 * ti2;
    e.kn = MOD8360(d.kn0 + d.kn1 * tj1 + d.kn2 * tj2 + d.kn3 * tj3);
    e.in = d.in0 + d.in1 * tj1 + d.in2 * tj2;
    e.ma = SMOD8360(e.lg - e.pe);
    if (b == MOON) obliquity_and_nutation(ti, tj1, tj2, tj3);
  }
  const REAL8 t = (jd_ad - (-36524.0)) / 365.25;  // Julian years since 1850.0
  for (int k = 0; k < 20; ++k) sa[k] = MOD8360(sd[k].sd0 + sd[k].sd1 * t);
  thelup = jd_ad;
}

/* ---------------------------------------------------------------------- */
/* Heliocentric Earth and inner planets                                    */

REAL8 fnu(REAL8 t, REAL8 ex, REAL8 err) {
  const REAL8 M = t * DEGTORAD;
  // Past an eccentricity of 1 there is no ellipse and Newton's steps never settle.
  if (!(ex >= 0.0 && ex < 1.0) || !std::isfinite(M)) return std::nan("");
  REAL8 E = M;
  err = err * DEGTORAD;
  for (int step = 0; step < KEPLER_STEPS; ++step) {
    const REAL8 delta = (ex * std::sin(E) + M - E) / (1.0 - ex * std::cos(E));
    E = E + delta;
    if (std::fabs(delta) < err) return E;
  }
  return std::nan("");
}

namespace {

// The lunar series scales the terms of the Sun's anomaly by the Earth's
// eccentricity relative to 1900, 1 - 6.832e-8 t for t days since then.
REAL8 lunar_eccentricity_factor() { return 1.0 - 6.832e-08 * (el[MOON].tj * 36525.0); }

}  // namespace

bool theory_answers() {
  if (!std::isfinite(thelup)) return false;
  for (const elements& e : el)
    if (!(e.ex >= 0.0 && e.ex < 1.0)) return false;
  return lunar_eccentricity_factor() > 0.0;
}

void disturb(const kor* k, REAL8* al, REAL8* ar, REAL8 lk, REAL8 rk, REAL8 man) {
  for (; k->j != KOR_END; ++k) {
    const REAL8 arg = k->j * sa[k->k] + k->i * man;
    lk += k->lampl * std::cos((k->lphase - arg) * DEGTORAD);
    rk += k->rampl * std::cos((k->rphase - arg) * DEGTORAD);
  }
  *ar = *ar * std::pow(10.0, rk * 1e-9);
  *al = *al + lk / 3600.0;
}

namespace {

REAL8 sind(REAL8 x) { return std::sin(x * DEGTORAD); }

// Long-period terms on the mean anomaly, arc seconds.
REAL8 earth_long_period(REAL8 T) {
  return 0.266 * sind(119.0 * T + 31.8) + 6.4 * sind(20.2 * T + 231.19) +
         (1.882 - 0.016 * T) * sind(150.27 * T + 57.24);
}

REAL8 mars_long_period(REAL8 T) {
  return 0.606 * sind(119.051 * T + 212.87) + 52.49 * sind(19.771 * T + 47.48) +
         0.319 * sind(773.444 * T + 116.88) + 0.13 * sind(163.0 * T + 74.0) +
         0.28 * sind(40.8 * T + 300.0) - (13.5 * T + 37.05);
}

// The Moon's pull on the Earth: longitude (arc seconds) and radius (1e-9 of
// log10 r) start values of the Earth's perturbation sums.
void earth_moon_terms(REAL8 T, REAL8* lk, REAL8* rk) {
  const elements& moon = el[MOON];
  const elements& earth = el[EARTH];
  const REAL8 D = SMOD8360(moon.lg - earth.lg + 180.0) * DEGTORAD;
  const REAL8 Mm = moon.ma * DEGTORAD;
  const REAL8 Me = earth.ma * DEGTORAD;
  const REAL8 U = 2.0 * (earth.lg - 180.0 - moon.kn) * DEGTORAD;
  *lk = 6.454 * std::sin(D) + 0.013 * std::sin(3.0 * D) + 0.177 * std::sin(D + Mm) -
        0.424 * std::sin(D - Mm) + 0.039 * std::sin(3.0 * D - Mm) - 0.064 * std::sin(D + Me) +
        0.172 * std::sin(D - Me) - 0.013 * std::sin(D - Mm - Me) - 0.013 * std::sin(U) +
        0.202 * sind(893.3 * T + 315.6);
  *rk = 13360.0 * std::cos(D) + 30.0 * std::cos(3.0 * D) + 370.0 * std::cos(D + Mm) -
        1330.0 * std::cos(D - Mm) + 80.0 * std::cos(3.0 * D - Mm) - 140.0 * std::cos(D + Me) +
        360.0 * std::cos(D - Me) - 30.0 * std::cos(D - Mm - Me) + 30.0 * std::cos(U);
}

REAL8 venus_long_period(REAL8 T) {
  return (2.761 - 0.22 * T) * sind(150.27 * T + 237.24) + 0.269 * sind(119.05 * T + 212.2) -
         0.208 * sind(1223.5 * T + 175.8);
}

// Kepler ellipse and perturbations of planet 0, 2, 3 or 4 from the elements
// of the last HELUP; -1 when they give no ellipse.
INT2 inner_hel(INT2 planet, REAL8* al, REAL8* ar, REAL8* az, REAL8* alp, REAL8* arp, REAL8* azp) {
  const elements& e = el[planet];
  const eledata& d = pd[planet];
  const REAL8 sini = std::sin(e.in * DEGTORAD);
  const REAL8 cosi = std::cos(e.in * DEGTORAD);
  const REAL8 q = std::sqrt((1.0 + e.ex) / (1.0 - e.ex));
  REAL8 man = e.ma;
  const REAL8 T = e.tj;
  if (planet == EARTH)
    man += earth_long_period(T) / 3600.0;
  else if (planet == MARS)
    man += mars_long_period(T) / 3600.0;

  const REAL8 E = fnu(man, e.ex, 3e-7);
  if (!std::isfinite(E)) return -1;
  const REAL8 cosE = std::cos(E);
  const REAL8 h = 1.0 - e.ex * cosE;
  *ar = d.axis * h;

  const bool aphelion = std::fabs(PI - E) < 1e-10;
  const REAL8 nu = aphelion ? E : 2.0 * std::atan(q * std::tan(E / 2.0));
  const REAL8 v = SMOD8360(e.pe + nu * RADTODEG - e.kn);

  REAL8 lon;
  if (sini == 0.0 || std::fabs(v - 90.0) < 1e-10 || std::fabs(v - 270.0) < 1e-10) {
    lon = v;
  } else {
    lon = std::atan(std::tan(v * DEGTORAD) * cosi) * RADTODEG;
    if (v > 90.0 && v < 270.0) lon += 180.0;
  }
  *al = SMOD8360(e.kn + lon);

  const REAL8 sinv = std::sin(v * DEGTORAD);
  const REAL8 cosv = std::cos(v * DEGTORAD);
  *az = *ar * sinv * sini;
  const REAL8 b = std::asin(sinv * sini);
  const REAL8 c = cosv / std::cos(b) * sini;

  const REAL8 n = 360.0 / d.period / h;  // rate of E, degrees per day
  const REAL8 nudot = aphelion ? n / q : (std::cos(nu) + 1.0) * n * q / (1.0 + cosE);
  *arp = std::sin(E) * d.axis * (n * DEGTORAD) * e.ex;
  *azp = *arp * sinv * sini + *ar * (nudot * DEGTORAD) * cosv * sini;
  *alp = nudot / cosi * (1.0 - c * c);

  switch (planet) {
    case EARTH: {
      REAL8 lk, rk;
      earth_moon_terms(T, &lk, &rk);
      disturb(earthkor, al, ar, lk, rk, man);
      break;
    }
    case MERCURY:
      disturb(mercurykor, al, ar, 0.0, 0.0, man);
      break;
    case VENUS:
      disturb(venuskor, al, ar, venus_long_period(T), 0.0, man);
      break;
    case MARS:
      disturb(marskor, al, ar, 0.0, 0.0, man);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

ZV_EXPORT INT2 HEL(INT2 planet, REAL8 jd_ad, LPREAL8 al, LPREAL8 ar, LPREAL8 az, LPREAL8 alp,
                   LPREAL8 arp, LPREAL8 azp) {
  if (planet < 0 || planet == MOON) return -1;
  if (planet <= MARS) return inner_hel(planet, al, ar, az, alp, arp, azp);
  return outer_hel(planet, jd_ad, al, ar, az, alp, arp, azp);
}

/* ---------------------------------------------------------------------- */
/* Moon                                                                    */

namespace {

constexpr REAL8 TWO_PI = 6.283185307179588;

// The lunar arguments below are written in turns; this makes them radians.
REAL8 rev(REAL8 x) { return TWO_PI * x; }

}  // namespace

ZV_EXPORT INT2 DO_MOON(LPREAL8 al, LPREAL8 ar, LPREAL8 az) {
  const elements& moon = el[MOON];
  const elements& earth = el[EARTH];

  const REAL8 t = moon.tj * 36525.0;  // days since JD 2415020.0
  const REAL8 tb = t * 1e-12;
  const REAL8 tc = t * t * 1e-16;

  const REAL8 a1 = std::sin(rev(0.53733431 - 10104982.0 * tb + 191.0 * tc));
  const REAL8 arg2 = rev(0.71995354 - 147094228.0 * tb + 43.0 * tc);
  const REAL8 a2 = std::sin(arg2);
  const REAL8 c2 = std::cos(arg2);
  const REAL8 a3 = std::sin(rev(0.14222222 + 1536238.0 * tb));
  const REAL8 arg4 = rev(0.48398132 - 147269147.0 * tb + 43.0 * tc);
  const REAL8 a4 = std::sin(arg4);
  const REAL8 c4 = std::cos(arg4);
  const REAL8 a5 = std::sin(rev(0.52453688 - 147162675.0 * tb + 43.0 * tc));
  const REAL8 a6 = std::sin(rev(0.84536324 - 11459387.0 * tb));
  const REAL8 a7 = std::sin(rev(0.23363774 + 1232723.0 * tb + 191.0 * tc));
  const REAL8 a8 = std::sin(rev(0.5875 + 9050118.0 * tb));
  const REAL8 a9 = std::sin(rev(0.61043085 - 67718733.0 * tb));

  // Corrections to the mean elements, arc seconds.
  const REAL8 dlm = 0.84 * a3 + 0.31 * a7 + 14.27 * a1 + 7.261 * a2 + 0.282 * a4 + 0.237 * a6;
  const REAL8 dpm = -2.1 * a3 - 2.076 * a2 - 0.84 * a4 - 0.593 * a6;
  const REAL8 dkm = 0.63 * a3 + 95.96 * a2 + 15.58 * a4 + 1.86 * a5;
  const REAL8 dls = -6.4 * a3 - 0.27 * a8 - 1.89 * a6 + 0.2 * a9;
  const REAL8 g = 1.000002708 + 139.978 * (-4.318 * c2 - 0.698 * c4) / 3600.0 / 360.0;

  // Fundamental arguments, radians.
  const REAL8 l = (moon.ma + (dlm - dpm) / 3600.0) * DEGTORAD;
  const REAL8 ls = (earth.ma + dls / 3600.0) * DEGTORAD;
  const REAL8 F = (moon.lg - moon.kn + (dlm - dkm) / 3600.0) * DEGTORAD;
  const REAL8 D = (moon.lg + 180.0 - earth.lg + (dlm - dls) / 3600.0) * DEGTORAD;

  const REAL8 E = lunar_eccentricity_factor();
  const REAL8 G2 = g * g;

  REAL8 L = 0.0, S = 0.0, P = 0.0;
  for (const m45dat& m : m45) {
    const REAL8 arg = m.i0 * l + m.i1 * ls + m.i2 * F + m.i3 * D;
    REAL8 s = std::sin(arg);
    if (m.i1 != 0) {
      s *= E;
      if (m.i1 == 2 || m.i1 == -2) s *= E;
    }
    if (m.i2 != 0) s *= G2;
    L += m.lng * s;
    S += m.lat * s;
    P += m.par * std::cos(arg);
  }

  // Long-period terms in longitude, arc seconds (t in days).
  const REAL8 W = 0.822 * std::sin(rev(0.3248 - 0.0017125594 * t)) +
                  0.307 * std::sin(rev(0.14905 - 0.0034251187 * t)) +
                  0.348 * std::sin(rev(0.68266 - 0.0006873156 * t)) +
                  0.662 * std::sin(rev(0.65162 + 0.0365724168 * t)) +
                  0.643 * std::sin(rev(0.88098 - 0.0025069941 * t)) +
                  1.137 * std::sin(rev(0.85823 + 0.036448727 * t)) +
                  0.436 * std::sin(rev(0.71892 + 0.036217918 * t)) +
                  0.327 * std::sin(rev(0.97639 + 0.000173491 * t));

  *al = SMOD8360(moon.lg + (dlm + L + W) / 3600.0);

  const REAL8 F2 = F - 2.0 * D;
  const REAL8 F4 = F - 4.0 * D;
  const REAL8 N = -526.069 * std::sin(F2) - 3.352 * std::sin(F4) + 44.297 * std::sin(l + F2) -
                  6.0 * std::sin(l + F4) + 20.599 * std::sin(F - l) - 30.598 * std::sin(F2 - l) -
                  24.649 * std::sin(F - 2.0 * l) - 2.0 * std::sin(F2 - 2.0 * l) -
                  22.571 * std::sin(ls + F2) + 10.985 * std::sin(F2 - ls);

  const REAL8 C = -0.725 * std::cos(D) + 0.601 * std::cos(2.0 * D) + 0.394 * std::cos(3.0 * D) -
                  0.445 * std::cos(4.0 * D + l) + 0.455 * std::cos(D + l) +
                  5.679 * std::cos(2.0 * l - 2.0 * D) - 1.3 * std::cos(3.0 * l) -
                  1.302 * std::cos(ls) - 0.416 * std::cos(ls - 4.0 * D) -
                  0.74 * std::cos(2.0 * ls - 2.0 * D) + 0.787 * std::cos(l + ls + 2.0 * D) +
                  0.461 * std::cos(l + ls) + 2.056 * std::cos(l + ls - 2.0 * D) -
                  0.471 * std::cos(l + ls - 4.0 * D) - 0.443 * std::cos(ls - l + 2.0 * D) +
                  0.679 * std::cos(ls - l) - 1.54 * std::cos(ls - l - 2.0 * D);

  const REAL8 A = F + S / 3600.0 * DEGTORAD;
  const REAL8 ca = 18519.7 + C;
  const REAL8 cb = -0.000336992 * ca * g * g * g;
  const REAL8 cd = ca / 18519.7;
  const REAL8 B = (ca * g * std::sin(A) + cb * std::sin(3.0 * A) + cd * N) / 3600.0;

  const REAL8 p = 3422.451 + P;  // horizontal parallax, arc seconds
  *ar = 8.794 / p;
  *az = std::sin(B * DEGTORAD) * *ar;
  return 0;
}

/* ---------------------------------------------------------------------- */
/* Ephemeris files of the outer planets and Chiron                         */
/*
 * One file per 100000 days: ephe_path + "LRZ5_" + n (Jupiter..Pluto) and
 * ephe_path + "CHI_" + n (Chiron), n = floor(J / 100000) for the integer
 * Julian day J, written "M" + |n| when n is negative; no extension.
 * Record r of file n is the moment n * 100000 + 80 r + 0.5. Per body three
 * signed 32-bit big-endian integers: heliocentric ecliptic longitude in
 * 0.001 arc second, radius vector and height above the ecliptic in 1e-7 AU.
 * Outer-planet records hold the five bodies in order (60 bytes), Chiron
 * records one body (12 bytes).
 */

namespace {

constexpr int EPHE_SPAN = 100000;  // days per file
constexpr int EPHE_STEP = 80;      // days between records
constexpr int WINDOW = 6;          // records around the moment
constexpr int OUTER_BODIES = 5;
constexpr INT4 OPENING = -10000;            // file number while a file is being opened
constexpr long FULL_TURN = 360L * 3600000;  // longitude unit: 0.001 arc second

struct ephe_family {
  const char* routine;  // name in the diagnostics
  const char* prefix;
  int bodies;  // triples per record
  FILE* fp = nullptr;
  INT4 open_nr = 0;
};

ephe_family outer_family = {"lrz_file_posit", "LRZ5_", OUTER_BODIES};
ephe_family chiron_family = {"chi_file_posit", "CHI_", 1};

// Indexed by record, body counted from Jupiter, and then longitude, radius and height, in the
// integer units of the file.
INT4 icoord[WINDOW][OUTER_BODIES][3];
INT4 chicoord[WINDOW][3];
// Base moment of the records in the window. As long as a request has the same base, no file is
// touched.
REAL8 last_j0_outer = EMPTY_TIME;
REAL8 last_j0_chiron = EMPTY_TIME;

std::string ephe_file_name(const char* prefix, INT4 n) {
  std::string name = ephe_path;
  name += prefix;
  if (n < 0) {
    name += 'M';
    append_int(name, -static_cast<long>(n));
  } else {
    append_int(name, n);
  }
  return name;
}

constexpr int NOT_REGULAR = -2;

// A descriptor of the file for reading, -1 when it cannot be opened, or
// NOT_REGULAR for a directory, a named pipe or a device. The open does not
// wait: a named pipe would block it until a writer came.
int open_regular(const std::string& name) {
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return NOT_REGULAR;
  }
  return fd;
}

// Opens the file of the family that holds the full Julian day jd, unless it
// is open already, and seeks to that moment's record.
INT2 file_posit(ephe_family& fam, REAL8 jd, FILE** lrzfpp) {
  // A day that no 32-bit day number holds, or none at all, has no file.
  if (!(jd >= -2147483648.0 && jd < 2147483648.0)) {
    std::string text = std::string(fam.routine) + ": no file for JD ";
    append_general(text, jd);
    diagnostic(text + "\n");
    return -1;
  }
  const auto J = static_cast<INT4>(std::floor(jd));
  INT4 n = J / EPHE_SPAN;
  if (J < 0 && J % EPHE_SPAN != 0) --n;  // floor division
  const long recsize = fam.bodies * 3 * 4;
  // n * EPHE_SPAN overflows 32 bits at the lowest day numbers.
  const long day_in_file = J - static_cast<long>(n) * EPHE_SPAN;
  const long posit = day_in_file / EPHE_STEP * recsize;
  const std::string name = ephe_file_name(fam.prefix, n);

  if (*lrzfpp == nullptr || n != fam.open_nr) {
    fam.open_nr = OPENING;
    if (*lrzfpp != nullptr) std::fclose(*lrzfpp);
    *lrzfpp = nullptr;
    const int fd = open_regular(name);
    if (fd == NOT_REGULAR) {
      diagnostic(std::string(fam.routine) + ": file " + name + " is not a regular file\n");
      return -1;
    }
    if (fd >= 0) *lrzfpp = fdopen(fd, "rb");
    if (*lrzfpp == nullptr) {
      if (fd >= 0) close(fd);
      diagnostic(std::string(fam.routine) + ": file " + name + " does not exist\n");
      return -1;
    }
    fam.open_nr = n;
  }
  if (std::fseek(*lrzfpp, posit, SEEK_SET) != 0) {
    std::string text = std::string(fam.routine) + ": fseek error " + name + " posit ";
    append_int(text, posit);
    diagnostic(text + "\n");
    return -1;
  }
  return 0;
}

// Reads one record of the family at the current position into out (host
// integers). A record cut short by the end of the file, or one that holds no
// position, is a failure.
INT2 read_record(ephe_family& fam, FILE* fp, INT4* out) {
  unsigned char raw[OUTER_BODIES * 3 * 4];
  const int nbytes = fam.bodies * 3 * 4;
  if (std::fread(raw, 1, static_cast<size_t>(nbytes), fp) != static_cast<size_t>(nbytes)) {
    std::string text = std::string(fam.routine) + ": short record in " +
                       ephe_file_name(fam.prefix, fam.open_nr) + "\n";
    diagnostic(text);
    return -1;
  }
  if constexpr (std::endian::native == std::endian::little) longreorder(raw, nbytes);
  std::memcpy(out, raw, static_cast<size_t>(nbytes));
  // A damaged record must not pass for a position: a longitude within one
  // turn, a radius above zero and a height no greater than the radius.
  for (int b = 0; b < fam.bodies; ++b) {
    const long lon = out[3 * b], rad = out[3 * b + 1], zet = out[3 * b + 2];
    if (lon < 0 || lon > FULL_TURN || rad <= 0 || std::labs(zet) > rad) {
      diagnostic(std::string(fam.routine) + ": damaged record in " +
                 ephe_file_name(fam.prefix, fam.open_nr) + "\n");
      return -1;
    }
  }
  return 0;
}

// Refills the window of a family for j0 (records j0 - 160 .. j0 + 240). The
// window is replaced only when all six records were read, so a failure
// leaves the previous window and its j0 intact.
INT2 refill_window(ephe_family& fam, REAL8 j0, INT4* window, REAL8* last_j0) {
  const int per_record = fam.bodies * 3;
  INT4 fresh[WINDOW * OUTER_BODIES * 3];
  for (int i = 0; i < WINDOW; ++i) {
    const REAL8 ji = j0 + EPHE_STEP * i - 2 * EPHE_STEP;
    const INT2 rc = fam.bodies == 1 ? chi_file_posit(ji, &fam.fp) : lrz_file_posit(ji, &fam.fp);
    if (rc != 0 || read_record(fam, fam.fp, fresh + i * per_record) != 0) return -1;
  }
  std::memcpy(window, fresh, sizeof(INT4) * static_cast<size_t>(WINDOW * per_record));
  *last_j0 = j0;
  return 0;
}

}  // namespace

void forget_ephe_files() {
  for (ephe_family* fam : {&outer_family, &chiron_family}) {
    if (fam->fp != nullptr) std::fclose(fam->fp);
    fam->fp = nullptr;
    fam->open_nr = 0;
  }
  last_j0_outer = EMPTY_TIME;
  last_j0_chiron = EMPTY_TIME;
}

INT2 lrz_file_posit(REAL8 jd, FILE** lrzfpp) { return file_posit(outer_family, jd, lrzfpp); }

INT2 chi_file_posit(REAL8 jd, FILE** lrzfpp) { return file_posit(chiron_family, jd, lrzfpp); }

void longreorder(unsigned char* p, int n) {
  for (int i = 0; i + 3 < n; i += 4) {
    std::swap(p[i], p[i + 3]);
    std::swap(p[i + 1], p[i + 2]);
  }
}

namespace {

// Everett coefficients, cached by the fraction they belong to.
struct everett {
  REAL8 lastp = 9999.0;
  REAL8 q, q3, p3, u, u0, u1, u2, q5, p5;
};
everett ev;

// A first difference brought into [-180, 180].
REAL8 wrap_diff(REAL8 d, REAL8* offset = nullptr) {
  if (d > 180.0) {
    if (offset) *offset = 360.0;
    return d - 360.0;
  }
  if (d < -180.0) {
    if (offset) *offset = -360.0;
    return d + 360.0;
  }
  return d;
}

}  // namespace

INT2 inpolq(INT2 n, INT2 o, REAL8 p, const REAL8* x, REAL8* axu, REAL8* adxu) {
  if (p != ev.lastp) {
    const REAL8 q = 1.0 - p;
    const REAL8 q2 = q * q;
    const REAL8 p2 = p * p;
    const REAL8 q4 = q2 * q2;
    const REAL8 p4 = p2 * p2;
    ev.q = q;
    ev.q3 = q * (q + 1.0) * (q - 1.0) / 6.0;
    ev.p3 = p * (p + 1.0) * (p - 1.0) / 6.0;
    ev.u = (3.0 * p2 - 1.0) / 6.0;
    ev.u0 = (3.0 * q2 - 1.0) / 6.0;
    ev.u1 = (5.0 * p4 - 15.0 * p2 + 4.0) / 120.0;
    ev.u2 = (5.0 * q4 - 15.0 * q2 + 4.0) / 120.0;
    ev.q5 = (q + 2.0) * ev.q3 * (q - 2.0) / 20.0;
    ev.p5 = (p + 2.0) * ev.p3 * (p - 2.0) / 20.0;
    ev.lastp = p;
  }
  REAL8 offset = 0.0;
  const REAL8 dm1 = wrap_diff(x[n] - x[n - 1]);
  const REAL8 d0 = wrap_diff(x[n + 1] - x[n], &offset);
  const REAL8 dp1 = wrap_diff(x[n + 2] - x[n + 1]);
  const REAL8 d20 = d0 - dm1;
  const REAL8 d2p1 = dp1 - d0;
  *axu = (x[n] + offset) * ev.q + ev.q3 * d20 + x[n + 1] * p + ev.p3 * d2p1;
  *adxu = ev.u * d2p1 + d0 - ev.u0 * d20;
  if (o > 3) {
    const REAL8 dm2 = wrap_diff(x[n - 1] - x[n - 2]);
    const REAL8 dp2 = wrap_diff(x[n + 3] - x[n + 2]);
    const REAL8 d2m1 = dm1 - dm2;
    const REAL8 d2p2 = dp2 - dp1;
    const REAL8 d30 = d20 - d2m1;
    const REAL8 d3p1 = d2p1 - d20;
    const REAL8 d3p2 = d2p2 - d2p1;
    const REAL8 d4p1 = d3p1 - d30;
    const REAL8 d4p2 = d3p2 - d3p1;
    *axu += ev.p5 * d4p2 + ev.q5 * d4p1;
    *adxu += ev.u1 * d4p2 - ev.u2 * d4p1;
  }
  return 0;
}

INT2 outer_hel(INT2 planet, REAL8 jd_ad, REAL8* al, REAL8* ar, REAL8* az, REAL8* alp, REAL8* arp,
               REAL8* azp) {
  const bool chiron = planet == CHIRON;
  if (!chiron && (planet < JUPITER || planet > PLUTO)) return -1;
  const REAL8 jd = jd_ad + JdAdOffset;
  const REAL8 j0 = std::floor((jd - 0.5) / EPHE_STEP) * EPHE_STEP + 0.5;
  const REAL8 p = (jd - j0) / EPHE_STEP;

  if (chiron) {
    if (j0 != last_j0_chiron &&
        refill_window(chiron_family, j0, &chicoord[0][0], &last_j0_chiron) != 0)
      return -1;
  } else if (j0 != last_j0_outer &&
             refill_window(outer_family, j0, &icoord[0][0][0], &last_j0_outer) != 0) {
    return -1;
  }

  REAL8 l[WINDOW], r[WINDOW], z[WINDOW];
  for (int i = 0; i < WINDOW; ++i) {
    const INT4* c = chiron ? chicoord[i] : icoord[i][planet - JUPITER];
    l[i] = c[0] / 3600000.0;
    r[i] = c[1] / 10000000.0;
    z[i] = c[2] / 10000000.0;
  }
  const INT2 o = (planet == JUPITER || planet == SATURN) ? 5 : 3;
  inpolq(2, o, p, l, al, alp);
  *alp /= EPHE_STEP;
  inpolq(2, o, p, r, ar, arp);
  *arp /= EPHE_STEP;
  inpolq(2, o, p, z, az, azp);
  *azp /= EPHE_STEP;
  return 0;
}

/* ---------------------------------------------------------------------- */
/* Geocentric positions                                                    */

ZV_EXPORT void TOGEO(REAL8 lngearth, REAL8 radearth, REAL8 lng, REAL8 rad, REAL8 zet,
                     LPREAL8 alnggeo, LPREAL8 aradgeo) {
  const REAL8 r1 = std::sqrt(rad * rad - zet * zet);
  const REAL8 x = r1 * std::cos(lng * DEGTORAD) - radearth * std::cos(lngearth * DEGTORAD);
  const REAL8 y = r1 * std::sin(lng * DEGTORAD) - radearth * std::sin(lngearth * DEGTORAD);
  *aradgeo = std::sqrt(x * x + y * y + zet * zet);
  *alnggeo = SMOD8360(std::atan2(y, TEST_NEAR_ZERO(x)) * RADTODEG);
}

namespace {

struct position {
  REAL8 lng, rad, lat, speed;
};

void moon_at(REAL8 jd_ad, REAL8* l, REAL8* r, REAL8* z) {
  HELUP(jd_ad);
  DO_MOON(l, r, z);
}

// The true node from the planes through three Moon positions 0.005 day apart.
position true_node(REAL8 jd_ad) {
  REAL8 ln, rn, zn, lv, rv, zv;
  moon_at(jd_ad + NODE_STEP, &ln, &rn, &zn);
  moon_at(jd_ad - NODE_STEP, &lv, &rv, &zv);
  HELUP(jd_ad);
  if (moonrem.calculation_time != jd_ad) {
    DO_MOON(&moonrem.lng, &moonrem.rad, &moonrem.zet);
    moonrem.calculation_time = jd_ad;
  }
  const REAL8 l1 = moonrem.lng, r1 = moonrem.rad, z1 = moonrem.zet;

  rn = std::sqrt(rn * rn - zn * zn);
  rv = std::sqrt(rv * rv - zv * zv);
  const REAL8 r0 = std::sqrt(r1 * r1 - z1 * z1);
  const REAL8 xn = rn * std::cos(ln * DEGTORAD), yn = rn * std::sin(ln * DEGTORAD);
  const REAL8 xv = rv * std::cos(lv * DEGTORAD), yv = rv * std::sin(lv * DEGTORAD);
  const REAL8 x0 = r0 * std::cos(l1 * DEGTORAD), y0 = r0 * std::sin(l1 * DEGTORAD);

  REAL8 x = TEST_NEAR_ZERO(x0 * yn - xn * y0);
  REAL8 s = (y0 * zn - z1 * yn) / x;
  REAL8 c = TEST_NEAR_ZERO((x0 * zn - z1 * xn) / x);
  const REAL8 knn = SMOD8360(std::atan2(s, c) * RADTODEG);

  x = TEST_NEAR_ZERO(y0 * xv - x0 * yv);
  s = (yv * z1 - zv * y0) / x;
  c = TEST_NEAR_ZERO((xv * z1 - zv * x0) / x);
  const REAL8 knv = SMOD8360(std::atan2(s, c) * RADTODEG);

  const REAL8 d = DIFF8360(knn, knv);
  return {SMOD8360(knv + d / 2.0), pd[MOON].axis, 0.0, d / NODE_STEP};
}

// The Earth's heliocentric position at jd_ad, computed once per moment; -1
// when there is none.
INT2 update_earth(REAL8 jd_ad) {
  if (earthrem.calculation_time == jd_ad) return 0;
  if (inner_hel(EARTH, &earthrem.lng, &earthrem.rad, &earthrem.zet, &earthrem.lngspeed,
                &earthrem.radspeed, &earthrem.zetspeed) != 0)
    return -1;
  earthrem.calculation_time = jd_ad;
  return 0;
}

bool finite(const position& p) {
  return std::isfinite(p.lng) && std::isfinite(p.rad) && std::isfinite(p.lat) &&
         std::isfinite(p.speed);
}

}  // namespace

ZV_EXPORT INT2 CALC(INT2 planet, REAL8 jd_ad, INT2 flag, LPREAL8 alng, LPREAL8 arad, LPREAL8 alat,
                    LPREAL8 alngspeed) {
  const bool helio = (flag & CALC_HELIO) != 0;
  const bool apparent = (flag & CALC_NOABERR) == 0;
  const bool nutate = (flag & CALC_NONUT) == 0;
  const bool speed = (flag & CALC_SPEED) != 0;

  HELUP(jd_ad);
  if (!theory_answers()) return -1;
  if (planet == -1) return 0;
  if (planet < 0 || planet >= CALC_N) return -1;

  position pos{};
  if (planet == MEAN_NODE) {
    pos = {SMOD8360(el[MOON].kn), pd[MOON].axis, 0.0, MEAN_NODE_SPEED};
  } else if (planet == TRUE_NODE) {
    pos = true_node(jd_ad);
  } else {
    if ((planet != MOON || helio) && update_earth(jd_ad) != 0) return -1;
    const rememberdat& E = earthrem;
    if (planet == EARTH) {
      pos = {E.lng, E.rad, E.zet, E.lngspeed};
      if (!helio) {
        pos.lng = SMOD8360(pos.lng + 180.0);
        pos.lat = -pos.lat;
      }
    } else if (planet == MOON) {
      REAL8 z;
      DO_MOON(&pos.lng, &pos.rad, &z);
      moonrem = {jd_ad, pos.lng, pos.rad, z, 0, 0, 0};
      pos.speed = MOON_SPEED;
      REAL8 l2 = 0, r2 = 0, z2 = 0;
      if (helio || speed) {
        moon_at(jd_ad + MOON_STEP, &l2, &r2, &z2);
        HELUP(jd_ad);
      }
      if (helio) {
        TOGEO(E.lng, -E.rad, pos.lng, pos.rad, z, &pos.lng, &pos.rad);
        TOGEO(E.lng + MOON_STEP * E.lngspeed, -(E.rad + MOON_STEP * E.radspeed), l2, r2, z2, &l2,
              &r2);
      }
      if (helio || speed) pos.speed = DIFF8360(l2, pos.lng) / MOON_STEP;
      pos.lat = std::asin(z / pos.rad) * RADTODEG;
    } else {
      REAL8 lng, rad, zet, lngspeed, radspeed, zetspeed;
      if (HEL(planet, jd_ad, &lng, &rad, &zet, &lngspeed, &radspeed, &zetspeed) != 0) return -1;
      pos = {lng, rad, 0.0, lngspeed};
      if (!helio) {
        REAL8 l2, r2;
        TOGEO(E.lng, E.rad, lng, rad, zet, &pos.lng, &pos.rad);
        TOGEO(E.lng + E.lngspeed, E.rad + E.radspeed, lng + lngspeed, rad + radspeed,
              zet + zetspeed, &l2, &r2);
        pos.speed = DIFF8360(l2, pos.lng);
      }
      pos.lat = std::asin(zet / pos.rad) * RADTODEG;
    }
  }

  if (apparent && planet != MOON && planet != MEAN_NODE && planet != TRUE_NODE)
    pos.lng -= pos.rad * LIGHT_TIME * pos.speed;
  if (nutate) pos.lng += nut;
  pos.lng = SMOD8360(pos.lng);
  // A moment at the edge of the theories must not pass for a position.
  if (!finite(pos) || !(pos.lng >= 0.0 && pos.lng < 360.0)) return -1;
  *alng = pos.lng;
  *arad = pos.rad;
  *alat = pos.lat;
  *alngspeed = pos.speed;
  return 0;
}

void getdc50(REAL8 j, REAL8 m[3][3]) {
  const REAL8 t = (j - 2433282.423) / 36524.22;  // tropical centuries since 1950.0
  const REAL8 t2 = t * t;
  const REAL8 t3 = t2 * t;
  const REAL8 zeta = (0.6402633 * t + 8.39e-05 * t2 + 5e-06 * t3) * DEGTORAD;
  const REAL8 z = zeta + 0.0002197 * t2 * DEGTORAD;
  const REAL8 theta = (0.5567376 * t - 0.0001183 * t2 - 1.17e-05 * t3) * DEGTORAD;
  const REAL8 cz0 = std::cos(zeta), sz0 = std::sin(zeta);
  const REAL8 cz = std::cos(z), sz = std::sin(z);
  const REAL8 ct = std::cos(theta), st = std::sin(theta);
  m[0][0] = cz0 * ct * cz - sz0 * sz;
  m[0][1] = cz0 * ct * sz + cz * sz0;
  m[0][2] = cz0 * st;
  m[1][0] = -sz0 * ct * cz - cz0 * sz;
  m[1][1] = -sz0 * ct * sz + cz0 * cz;
  m[1][2] = -sz0 * st;
  m[2][0] = -st * cz;
  m[2][1] = -st * sz;
  m[2][2] = ct;
}

ZV_EXPORT void TO_MEAN_EKL(REAL8 jd, LPREAL8 xyz, LPREAL8 lrz) {
  REAL8 m[3][3];
  getdc50(jd, m);
  const REAL8 T = (jd - 2415020.0) / 36525.0;
  const REAL8 tj1 = T / 3600.0;
  const REAL8 tj2 = T * tj1;
  meanekl = 23.452294 - 46.845 * tj1 - 0.0059 * tj2 + 0.00181 * T * tj2;
  REAL8 e[3];
  for (int i = 0; i < 3; ++i) e[i] = xyz[0] * m[0][i] + xyz[1] * m[1][i] + xyz[2] * m[2][i];
  const REAL8 eps = meanekl * DEGTORAD;
  const REAL8 x = e[0];
  const REAL8 y = e[1] * std::cos(eps) + e[2] * std::sin(eps);
  const REAL8 z = -e[1] * std::sin(eps) + e[2] * std::cos(eps);
  lrz[1] = std::sqrt(x * x + y * y + z * z);
  lrz[0] = std::atan2(y, x) * RADTODEG;
  if (lrz[0] < 0.0) lrz[0] += 360.0;
  lrz[2] = z;
}

/* ---------------------------------------------------------------------- */
/* Calculation service                                                     */

INT4 rel_geo(int p, REAL8 r) {
  if (p == MEAN_NODE || p == TRUE_NODE) return 0;
  const rmimadat& mm = rmima[p];
  const REAL8 v = std::trunc((1.0 - (r - mm.rmin) / (mm.rmax - mm.rmin)) * 1000.0);
  if (!(v > 0.0)) return 0;
  if (v > 999.0) return 999;
  return static_cast<INT4>(v);
}

namespace {

// Hundredths of an arc second. A full circle is 129600000, well inside 32 bits.
REAL8 to_centisec(REAL8 degrees) { return degrees * 360000.0; }

}  // namespace

/*
 * The reply: id, jd_ad used (8 decimals), flag, planet mask, obliquity and
 * nutation in centiseconds; then per selected planet the longitudes, and as
 * the flag asks the speeds, latitudes (centiseconds), relative distances
 * (0..999) and distances (AU, 8 decimals), each value preceded by a comma.
 */
ZV_EXPORT INT2 CALCSERV(INT2 id, REAL8 jd_ad, INT2 flag, INT2 plalist, char* so) {
  if (plalist == 0) plalist = 0x1FFF;
  if ((flag & CALC_ET) == 0) jd_ad += DELTAT(jd_ad);

  INT4 lon[CALC_N], spe[CALC_N], lat[CALC_N], rgeo[CALC_N];
  REAL8 rau[CALC_N];
  const auto mask = static_cast<UINT2>(plalist);
  for (int p = 0; p < CALC_N; ++p) {
    if ((mask & (1u << p)) == 0) continue;
    REAL8 l, r, b, s;
    if (CALC(static_cast<INT2>(p), jd_ad, flag, &l, &r, &b, &s) != 0) {
      std::string text = "error at planet ";
      append_int(text, p);
      std::memcpy(so, text.c_str(), text.size() + 1);
      return -1;
    }
    lon[p] = D2L(to_centisec(l));
    spe[p] = D2L(to_centisec(s));
    lat[p] = D2L(to_centisec(b));
    rau[p] = r;
    rgeo[p] = (flag & CALC_RGEO) ? rel_geo(p, r) : 0;
  }

  std::string text;
  append_int(text, id);
  text += ',';
  append_fixed8(text, jd_ad);
  text += ',';
  append_int(text, flag);
  text += ',';
  append_int(text, plalist);
  text += ',';
  append_int(text, D2L(to_centisec(ekl)));
  text += ',';
  append_int(text, D2L(to_centisec(nut)));

  auto block = [&](const INT4* values) {
    for (int p = 0; p < CALC_N; ++p) {
      if (mask & (1u << p)) {
        text += ',';
        append_int(text, values[p]);
      }
    }
  };
  block(lon);
  if (flag & CALC_SPEED) block(spe);
  if (flag & CALC_LAT) block(lat);
  if (flag & CALC_RGEO) block(rgeo);
  if (flag & CALC_RAU) {
    for (int p = 0; p < CALC_N; ++p) {
      if (mask & (1u << p)) {
        text += ',';
        append_fixed8(text, rau[p]);
      }
    }
  }
  std::memcpy(so, text.c_str(), text.size() + 1);
  return 0;
}

ZV_EXPORT INT2 NACALC(REAL8 jd_ad, LPCENTISEC plon, LPCENTISEC pspe) {
  jd_ad += DELTAT(jd_ad);
  INT2 rc = 0;
  for (int p = 0; p < CALC_N; ++p) {
    REAL8 l, r, b, s;
    if (CALC(static_cast<INT2>(p), jd_ad, CALC_SPEED, &l, &r, &b, &s) == 0) {
      plon[p] = D2L(to_centisec(l));
      if (pspe != nullptr) pspe[p] = D2L(to_centisec(s));
    } else {
      plon[p] = -1;
      if (pspe != nullptr) pspe[p] = 0;
      rc = -1;
    }
  }
  return rc;
}
