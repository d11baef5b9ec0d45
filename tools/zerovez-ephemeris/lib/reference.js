'use strict';
// Reference positions for the accuracy test: apparent geocentric ecliptic
// longitudes, mean ecliptic of date, true equinox of date (nutation in
// longitude added), at dynamical time.
//
// In the sense the planet library computes them:
// - Sun and planets: light time and annual aberration both in. The position
//   is that of the body at t - tau seen from the Earth at t - tau (tau the
//   light time from the body to the Earth at t), which to first order is the
//   geometric position corrected for light time and aberration; the library's
//   correction, longitude minus distance * 0.0057683 * geocentric speed, is
//   the same quantity (for the Sun it is the 20.5" of aberration).
// - Moon: geometric (ELP/MPP02), no light time, as the library applies none.
// - Mean node: the mean ascending node of the lunar orbit (Meeus, after ELP)
//   plus the nutation in longitude, as the library adds it.
// Nutation: IAU 1980 series of astronomia.

const am = require('astronomia');
const vsop = require('./vsop87');
const outer = require('./outer');

const nutation = am.nutation.default || am.nutation;
const moonposition = am.moonposition.default || am.moonposition;
const elp = am.elp.default || am.elp;

const C_AU_DAY = 173.1446326846693; // speed of light, AU per day
const PRECESSION = 5029.0966 / 3600 / 36525; // general precession, degrees per day
const PLANET_NAMES = [null, null, 'mercury', 'venus', 'mars', 'jupiter', 'saturn', 'uranus', 'neptune', 'pluto'];

let moon = null;

function rect(p) {
  const c = Math.cos(p.lat) * p.r;
  return [c * Math.cos(p.lon), c * Math.sin(p.lon), p.r * Math.sin(p.lat)];
}

function helio(name, jde) {
  if (name === 'pluto' || outer.OUTER.includes(name)) return rect(outer.outerPosition(name, jde));
  return rect(vsop.position(name, jde, 'D'));
}

function lonDeg(v) {
  const l = (Math.atan2(v[1], v[0]) * 180) / Math.PI;
  return l < 0 ? l + 360 : l;
}

// Geocentric longitude (degrees, mean equinox of date) of a body with light
// time and aberration; planet null is the Sun.
function apparentGeometric(planet, jde) {
  const earthNow = helio('earth', jde);
  let tau = 0;
  let v = null;
  for (let k = 0; k < 6; k++) {
    const p = planet ? helio(planet, jde - tau) : [0, 0, 0];
    const d = Math.hypot(p[0] - earthNow[0], p[1] - earthNow[1], p[2] - earthNow[2]);
    tau = d / C_AU_DAY;
    const e = helio('earth', jde - tau);
    v = [p[0] - e[0], p[1] - e[1], p[2] - e[2]];
  }
  return lonDeg(v) + PRECESSION * tau;
}

function norm(x) {
  x %= 360;
  return x < 0 ? x + 360 : x;
}

// Longitudes of bodies 0 to 9 and the mean node at dynamical time jde.
function referenceLongitudes(jde) {
  if (!moon) moon = new elp.Moon(require('astronomia/data/elpMppDeFull').default);
  const dpsi = (nutation.nutation(jde)[0] * 180) / Math.PI;
  const out = [];
  for (let b = 0; b <= 9; b++) {
    let l;
    if (b === 1) l = (moon.position(jde).lon * 180) / Math.PI;
    else l = apparentGeometric(PLANET_NAMES[b], jde);
    out.push(norm(l + dpsi));
  }
  out.push(norm((moonposition.node(jde) * 180) / Math.PI + dpsi));
  return out;
}

module.exports = { referenceLongitudes };
