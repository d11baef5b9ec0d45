'use strict';
// Frame conversions: J2000 mean equator (astronomy-engine's EQJ) to the mean
// ecliptic and equinox of date. The ecliptic precession is Lieske's (1977),
// as astronomia implements it; it meets VSOP87D's own frame of date to about
// 0.01" over 1800-2200.

const A = require('astronomy-engine');
const am = require('astronomia');

const precess = am.precess.default || am.precess;
const coord = am.coord.default || am.coord;
const base = am.base.default || am.base;

const EQJ_ECL = A.Rotation_EQJ_ECL();

function timeTT(jde) {
  return A.AstroTime.FromTerrestrialTime(jde - 2451545.0);
}

// J2000 equatorial vector [x, y, z] (AU) to J2000 ecliptic.
function eqjToEcl(v) {
  const r = EQJ_ECL.rot;
  return [
    r[0][0] * v[0] + r[1][0] * v[1] + r[2][0] * v[2],
    r[0][1] * v[0] + r[1][1] * v[1] + r[2][1] * v[2],
    r[0][2] * v[0] + r[1][2] * v[1] + r[2][2] * v[2],
  ];
}

// J2000 ecliptic vector to longitude (rad), latitude (rad), radius of date jde.
function eclJ2000ToDate(v, jde) {
  const r = Math.hypot(v[0], v[1], v[2]);
  const from = new coord.Ecliptic(Math.atan2(v[1], v[0]), Math.asin(v[2] / r));
  const to = precess.eclipticPosition(from, 2000.0, base.JDEToJulianYear(jde));
  let lon = to.lon % (2 * Math.PI);
  if (lon < 0) lon += 2 * Math.PI;
  return { lon, lat: to.lat, r };
}

function eqjToDate(v, jde) {
  return eclJ2000ToDate(eqjToEcl(v), jde);
}

// Heliocentric position of a body of astronomy-engine at dynamical time jde,
// mean ecliptic and equinox of date.
function helioOfDate(body, jde) {
  const h = A.HelioVector(body, timeTT(jde));
  return eqjToDate([h.x, h.y, h.z], jde);
}

module.exports = { timeTT, eqjToEcl, eclJ2000ToDate, eqjToDate, helioOfDate };
