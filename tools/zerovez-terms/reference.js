// Reference positions: VSOP87D (heliocentric, mean ecliptic and equinox of
// date) and ELP/MPP02 (geocentric Moon), both as the npm package astronomia
// ships them.

import vsopEarth from 'astronomia/data/vsop87Dearth';
import vsopMercury from 'astronomia/data/vsop87Dmercury';
import vsopVenus from 'astronomia/data/vsop87Dvenus';
import vsopMars from 'astronomia/data/vsop87Dmars';
import elpData from 'astronomia/data/elpMppDeFull';
import { elp } from 'astronomia';

const ARCSEC = Math.PI / 180 / 3600;
export const KM_PER_AU = 149597870.7;

// Series as plain arrays, dropping any term that holds no numbers.
function compile(data) {
  const out = {};
  for (const coord of ['L', 'B', 'R']) {
    out[coord] = Object.keys(data[coord]).sort((a, b) => a - b).map((power) =>
      data[coord][power].filter((t) => t.every((x) => typeof x === 'number' && Number.isFinite(x))));
  }
  return out;
}

const vsop = {
  earth: compile(vsopEarth),
  mercury: compile(vsopMercury),
  venus: compile(vsopVenus),
  mars: compile(vsopMars),
};

function series(powers, tau) {
  let sum = 0;
  let tp = 1;
  for (const terms of powers) {
    let s = 0;
    for (const [a, b, c] of terms) s += a * Math.cos(b + c * tau);
    sum += s * tp;
    tp *= tau;
  }
  return sum;
}

// Heliocentric longitude (radians, not reduced), latitude (radians), radius (AU).
export function vsopPosition(body, jde) {
  const tau = (jde - 2451545.0) / 365250;
  const s = vsop[body];
  return { lon: series(s.L, tau), lat: series(s.B, tau), r: series(s.R, tau) };
}

const moon = new elp.Moon(elpData);

// The Moon referred to the mean ecliptic and equinox of date: ELP/MPP02 on the
// J2000 ecliptic, turned by the ecliptic precession of Lieske et al. (1977),
// as in Meeus, Astronomical Algorithms, 21.5 and 21.7.
// Returns longitude and latitude in radians and the distance in km.
export function moonOfDate(jde) {
  const p = moon.positionXYZ(jde);
  const r = Math.hypot(p.x, p.y, p.z);
  const lam = Math.atan2(p.y, p.x);
  const bet = Math.asin(p.z / r);
  const t = (jde - 2451545.0) / 36525;
  const eta = (47.0029 - (0.03302 - 0.000060 * t) * t) * t * ARCSEC;
  const Pi = 174.876384 * Math.PI / 180 - (869.8089 - 0.03536 * t) * t * ARCSEC;
  const pA = (5029.0966 + (1.11113 - 0.000006 * t) * t) * t * ARCSEC;
  const A = Math.cos(eta) * Math.cos(bet) * Math.sin(Pi - lam) - Math.sin(eta) * Math.sin(bet);
  const B = Math.cos(bet) * Math.cos(Pi - lam);
  const C = Math.cos(eta) * Math.sin(bet) + Math.sin(eta) * Math.cos(bet) * Math.sin(Pi - lam);
  return { lon: pA + Pi - Math.atan2(A, B), lat: Math.asin(C), r };
}
