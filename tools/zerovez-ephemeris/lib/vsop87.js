'use strict';
// VSOP87 series evaluation (Bretagnon and Francou 1988) on the data tables of
// the astronomia package. Terms whose coefficients are missing (an empty
// entry in the L4 series of Uranus and Neptune) are dropped.

const data = require('astronomia/data').default;

const PLANETS = ['mercury', 'venus', 'earth', 'mars', 'jupiter', 'saturn', 'uranus', 'neptune'];

function compileSeries(series) {
  const powers = [];
  for (const key of Object.keys(series)) {
    const terms = series[key].filter((t) => [0, 1, 2].every((i) => Number.isFinite(t[i])));
    const a = Float64Array.from(terms, (t) => t[0]);
    const b = Float64Array.from(terms, (t) => t[1]);
    const c = Float64Array.from(terms, (t) => t[2]);
    powers[Number(key)] = { a, b, c };
  }
  return powers;
}

function evalSeries(powers, tau) {
  let result = 0;
  for (let k = powers.length - 1; k >= 0; k--) {
    const p = powers[k];
    let s = 0;
    if (p) {
      for (let n = 0; n < p.a.length; n++) s += p.a[n] * Math.cos(p.b[n] + p.c[n] * tau);
    }
    result = result * tau + s;
  }
  return result;
}

const cache = new Map();

// Series of one planet in version 'B' (ecliptic and equinox J2000) or 'D'
// (mean ecliptic and equinox of date); both heliocentric spherical.
function planet(name, version) {
  const key = version + name;
  if (!cache.has(key)) {
    const d = data['vsop87' + version + name];
    if (!d) throw new Error('no VSOP87' + version + ' data for ' + name);
    cache.set(key, { L: compileSeries(d.L), B: compileSeries(d.B), R: compileSeries(d.R) });
  }
  return cache.get(key);
}

// Heliocentric longitude (rad, [0, 2pi)), latitude (rad) and radius (AU) at the
// dynamical time jde.
function position(name, jde, version = 'D') {
  const s = planet(name, version);
  const tau = (jde - 2451545.0) / 365250.0;
  let l = evalSeries(s.L, tau) % (2 * Math.PI);
  if (l < 0) l += 2 * Math.PI;
  return { lon: l, lat: evalSeries(s.B, tau), r: evalSeries(s.R, tau) };
}

module.exports = { PLANETS, position };
