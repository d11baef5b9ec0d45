// The Moon's series: the residual between ELP/MPP02 (mean ecliptic and
// equinox of date) and the lunar theory without its series, fitted with rows
// (i0, i1, i2, i3) of the arguments l, l', F, D carrying a longitude and a
// latitude-argument amplitude on the sine (with the factors E and G2) and a
// parallax amplitude on the cosine.

import { greedyFit, polynomialColumns } from './fit.js';
import { helup, moonFrame, moonFactor, moonArg, doMoon, DEG, RAD, JD_AD_ZERO } from './theory.js';
import { moonOfDate, KM_PER_AU } from './reference.js';

export const COUNT = 93;

// Given rows; the first two open the table and the last one closes it.
export const TELLING = [
  { i0: 0, i1: 0, i2: 0, i3: 4, lng: 13.902, lat: 14.06, par: 0.2607 },
  { i0: 0, i1: 0, i2: 0, i3: 2, lng: 2369.912, lat: 2373.36, par: 28.2333 },
  { i0: 1, i1: 0, i2: 0, i3: 0, lng: 22639.5, lat: 22609.1, par: 186.5398 },
  { i0: 1, i1: 0, i2: 0, i3: -2, lng: -4586.465, lat: -4578.13, par: 34.3117 },
  { i0: 2, i1: 0, i2: 0, i3: 0, lng: 769.016, lat: 767.96, par: 10.1657 },
  { i0: 0, i1: 1, i2: 0, i3: 0, lng: -668.146, lat: -126.98, par: -0.3997 },
  { i0: 0, i1: 0, i2: 2, i3: 0, lng: -411.608, lat: -0.2, par: -0.0124 },
  { i0: 2, i1: -1, i2: 0, i3: -1, lng: -0.352, lat: -0.37, par: -0.0028 },
];
const LEADING = 2;

// Weights of longitude, latitude argument and parallax in choosing the rows.
// The longitude matters most; an error in the latitude argument moves the
// Moon by only about sin i (0.09) of itself, in latitude.
const WEIGHT = { lng: 1, lat: 0.1, par: 1 };

const key = (r) => `${r.i0}:${r.i1}:${r.i2}:${r.i3}`;

function wrapArcsec(x) {
  return x - 1296000 * Math.round(x / 1296000);
}

// Argument of latitude A (radians) that gives the reference latitude, and the
// weight of the sample in the latitude fit (the latitude's sensitivity to A,
// squared; 0 where A cannot be found reliably).
function latitudeArgument(f, latDeg, a0) {
  const target = latDeg * 3600;
  let A = a0;
  for (let n = 0; n < 20; n++) {
    const fx = f.ca * f.g * Math.sin(A) + f.cb * Math.sin(3 * A) + f.cd * f.N - target;
    const d = f.ca * f.g * Math.cos(A) + 3 * f.cb * Math.cos(3 * A);
    if (Math.abs(d) < 0.05 * f.ca) return { A, w: 0 };
    const step = fx / d;
    A -= step;
    if (Math.abs(step) < 1e-13) break;
  }
  const fx = f.ca * f.g * Math.sin(A) + f.cb * Math.sin(3 * A) + f.cd * f.N - target;
  if (Math.abs(fx) > 1e-6 || Math.abs(A - a0) > 3 * DEG) return { A, w: 0 };
  const c = Math.cos(A);
  return { A, w: c * c };
}

export function residuals(dates) {
  return dates.map((jd) => {
    const state = helup(jd - JD_AD_ZERO);
    const f = moonFrame(state);
    const ref = moonOfDate(jd);
    const dl = wrapArcsec((ref.lon * RAD - (f.lg + (f.dlm + f.W) / 3600)) * 3600);
    const { A, w } = latitudeArgument(f, ref.lat * RAD, f.F + dl / 3600 * DEG);
    const ds = wrapArcsec((A - f.F) * RAD * 3600);
    const dp = 8.794 * KM_PER_AU / ref.r - 3422.451;
    return { jd, f, dl, ds, ws: w, dp };
  });
}

function canonical(r) {
  const first = [r.i0, r.i1, r.i2, r.i3].find((x) => x !== 0);
  return first < 0 ? { i0: -r.i0, i1: -r.i1, i2: -r.i2, i3: -r.i3 } : { ...r };
}

function candidates(exclude) {
  const seen = new Set(exclude);
  const out = [];
  for (let i0 = -4; i0 <= 4; i0++) {
    for (let i1 = -3; i1 <= 3; i1++) {
      for (let i2 = -4; i2 <= 4; i2 += 2) {
        for (let i3 = -6; i3 <= 6; i3++) {
          if (!i0 && !i1 && !i2 && !i3) continue;
          const c = canonical({ i0, i1, i2, i3 });
          if (c.i1 < -2 || c.i1 > 3 || c.i2 < -2 || c.i2 > 4) continue;
          const k = key(c);
          if (seen.has(k)) continue;
          seen.add(k);
          out.push(c);
        }
      }
    }
  }
  return out;
}

function sineColumn(samples, r) {
  return Float64Array.from(samples, (s) => Math.sin(moonArg(s.f, r)) * moonFactor(s.f, r.i1, r.i2));
}

function cosineColumn(samples, r) {
  return Float64Array.from(samples, (s) => Math.cos(moonArg(s.f, r)));
}

// Rows l' = 3 and F = 4 occur once each.
function allowed(term, chosen, left) {
  const has3 = chosen.some((c) => c.i1 === 3);
  const has4 = chosen.some((c) => c.i2 === 4);
  if (term.i1 === 3 && has3) return false;
  if (term.i2 === 4 && has4) return false;
  const missing = (has3 ? 0 : 1) + (has4 ? 0 : 1);
  if (left <= missing) return (!has3 && term.i1 === 3) || (!has4 && term.i2 === 4);
  return true;
}

export function fitMoon(samples, { fixTelling, log }) {
  const t0 = (samples.reduce((a, s) => Math.min(a, s.jd), Infinity) + samples.reduce((a, s) => Math.max(a, s.jd), -Infinity)) / 2;
  const half = samples.reduce((a, s) => Math.max(a, Math.abs(s.jd - t0)), 0);
  const poly = polynomialColumns(samples.map((s) => (s.jd - t0) / half), 3);
  const yl = Float64Array.from(samples, (s) => s.dl);
  const ys = Float64Array.from(samples, (s) => s.ds);
  const yp = Float64Array.from(samples, (s) => s.dp);
  const exclude = [];
  if (fixTelling) {
    for (const r of TELLING) {
      const sn = sineColumn(samples, r);
      const cs = cosineColumn(samples, r);
      for (let x = 0; x < samples.length; x++) {
        yl[x] -= r.lng * sn[x];
        ys[x] -= r.lat * sn[x];
        yp[x] -= r.par * cs[x];
      }
      exclude.push(key(r));
    }
  }
  const sines = new Map();
  const cosines = new Map();
  const sine = (t) => {
    let v = sines.get(t);
    if (!v) sines.set(t, (v = [sineColumn(samples, t)]));
    return v;
  };
  const cosine = (t) => {
    let v = cosines.get(t);
    if (!v) cosines.set(t, (v = [cosineColumn(samples, t)]));
    return v;
  };
  const { chosen, quantities } = greedyFit({
    candidates: candidates(exclude),
    count: COUNT - (fixTelling ? TELLING.length : 0),
    polyColumns: poly,
    allowed,
    log,
    quantities: [
      { y: yl, weight: WEIGHT.lng, columns: sine },
      { y: ys, w: samples.map((s) => s.ws), weight: WEIGHT.lat, columns: sine },
      { y: yp, weight: WEIGHT.par, columns: cosine },
    ],
  });
  const [ql, qs, qp] = quantities;
  return chosen.map((t) => ({
    ...t, lng: ql.coefficientsOf(t)[0], lat: qs.coefficientsOf(t)[0], par: qp.coefficientsOf(t)[0],
  }));
}

export function roundRow(r) {
  const p = (x, d) => Math.round(x * 10 ** d) / 10 ** d;
  return { i0: r.i0, i1: r.i1, i2: r.i2, i3: r.i3, lng: p(r.lng, 3), lat: p(r.lat, 2), par: p(r.par, 4) };
}

// The given opening rows, the fitted rows in argument order, the given
// largest rows among them, and the given closing row.
export function buildTable(fitted) {
  const middle = [...TELLING.slice(LEADING, -1), ...fitted.map(roundRow)];
  middle.sort((a, b) => a.i0 - b.i0 || a.i1 - b.i1 || a.i2 - b.i2 || b.i3 - a.i3);
  return [...TELLING.slice(0, LEADING), ...middle, TELLING[TELLING.length - 1]];
}

// Error of the full lunar theory against the reference: longitude and
// latitude in arc seconds, distance in km.
export function moonError(table, dates) {
  let sl = 0;
  let ml = 0;
  let sb = 0;
  let mb = 0;
  let sr = 0;
  for (const jd of dates) {
    const state = helup(jd - JD_AD_ZERO);
    const m = doMoon(state, table);
    const ref = moonOfDate(jd);
    const dl = Math.abs(wrapArcsec((ref.lon * RAD - m.al) * 3600));
    const db = Math.abs((ref.lat * RAD - m.lat) * 3600);
    const dr = ref.r - m.ar * KM_PER_AU;
    sl += dl * dl;
    sb += db * db;
    sr += dr * dr;
    ml = Math.max(ml, dl);
    mb = Math.max(mb, db);
  }
  const n = dates.length;
  return { rms: Math.sqrt(sl / n), max: ml, latRms: Math.sqrt(sb / n), latMax: mb, distRmsKm: Math.sqrt(sr / n) };
}
