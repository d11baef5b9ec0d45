'use strict';
// Decodes the written files as the library reads them and compares them with
// the references they came from.

const interp = require('./interp');
const outer = require('./outer');

const ORDER = [5, 5, 3, 3, 3];

function lcg(seed) {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 4294967296;
  };
}

function verifyOuter(dir, files) {
  const rnd = lcg(12345);
  const lo = files[0] * 100000 + 160.5;
  const hi = (files[1] + 1) * 100000 - 240.5;
  const worst = outer.OUTER.map(() => ({ dl: 0, dr: 0, dz: 0, dv: 0 }));
  const samples = 3000;
  for (let k = 0; k < samples; k++) {
    const jd = lo + (hi - lo) * rnd();
    outer.OUTER.forEach((name, b) => {
      const got = interp.interpolate(dir, 'LRZ5_', 5, b, ORDER[b], jd);
      const ref = outer.outerPosition(name, jd);
      let dl = got.l - (ref.lon * 180) / Math.PI;
      dl -= 360 * Math.round(dl / 360);
      const w = worst[b];
      w.dl = Math.max(w.dl, Math.abs(dl) * 3600);
      w.dr = Math.max(w.dr, Math.abs(got.r - ref.r));
      w.dz = Math.max(w.dz, Math.abs(got.z - ref.r * Math.sin(ref.lat)));
      // the error seen from the Earth at the nearest approach, arc seconds
      w.dv = Math.max(w.dv, (Math.hypot(dl * Math.PI / 180 * ref.r, got.r - ref.r, got.z - ref.r * Math.sin(ref.lat)) / (ref.r - 1.02)) * 206264.8);
    });
  }
  let ok = true;
  outer.OUTER.forEach((name, b) => {
    const w = worst[b];
    console.log(`${name}: max longitude ${w.dl.toFixed(4)}", radius ${w.dr.toExponential(2)} AU, height ${w.dz.toExponential(2)} AU, seen from the Earth ${w.dv.toFixed(4)}"`);
    if (w.dv > 0.1) ok = false;
  });
  if (!ok) throw new Error('outer planet files differ from their references');
  console.log('outer planet files verified at', samples, 'moments');
}

module.exports = { verifyOuter, lcg };

// The reference table against a second, coarser source: astronomy-engine's
// apparent geocentric longitudes (light time and aberration in, true equinox
// of date). Its truncated series agree to some 25"; for the Sun, where a
// missing aberration would show as 20", to about 2".
function verifyReference(file) {
  const A = require('astronomy-engine');
  const frames = require('./frames');
  const names = ['Sun', 'Moon', 'Mercury', 'Venus', 'Mars', 'Jupiter', 'Saturn', 'Uranus', 'Neptune', 'Pluto'];
  const worst = names.map(() => 0);
  const rows = require('fs').readFileSync(file, 'utf8').split('\n').filter((l) => l.startsWith('{'));
  for (const line of rows) {
    const v = line.match(/-?\d+\.\d+/g).map(Number);
    const t = frames.timeTT(v[0]);
    names.forEach((name, b) => {
      const lon = name === 'Moon' ? A.EclipticGeoMoon(t).lon : A.Ecliptic(A.GeoVector(name, t, true)).elon;
      let d = (lon - v[1 + b]) * 3600;
      d -= 1296000 * Math.round(d / 1296000);
      worst[b] = Math.max(worst[b], Math.abs(d));
    });
  }
  console.log('reference against astronomy-engine, max difference: ' + names.map((n, b) => `${n} ${worst[b].toFixed(1)}"`).join(', '));
  if (worst[0] > 5 || worst.some((w) => w > 40)) throw new Error('reference positions disagree with astronomy-engine');
}

module.exports.verifyReference = verifyReference;
