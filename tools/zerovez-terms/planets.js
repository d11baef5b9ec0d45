// Periodic terms of the Earth, Mercury, Venus and Mars: the residual between
// VSOP87D and the theory without its table, fitted with terms
// lampl cos(lphase - (j sa[k] + i man)) in longitude and the same form in
// 1e-9 of log10 of the radius.

import { greedyFit, polynomialColumns, random } from './fit.js';
import { helup, helWithoutTable, helWithTable, DEG, RAD, JD_AD_ZERO } from './theory.js';
import { vsopPosition } from './reference.js';

// Radius units (1e-9 of log10) to the arc seconds of an equal displacement.
export const RADIUS_TO_ARCSEC = 1e-9 * Math.LN10 * 206264.806;

// Mean motions in degrees per year, to put the slower body's multiple first.
const MOTION = { earth: 359.99, mercury: 1494.73, venus: 585.17, mars: 191.40, jupiter: 30.35, saturn: 12.22 };
const PERTURBER = {
  0: 'venus', 1: 'mars', 2: 'jupiter', 3: 'saturn', 4: 'venus', 5: 'earth', 6: 'jupiter', 7: 'saturn',
  8: 'mercury', 9: 'earth', 10: 'mars', 11: 'jupiter', 12: 'venus', 13: 'earth', 14: 'jupiter', 15: 'saturn',
};

export const BODIES = [
  {
    name: 'earth', planet: 0, table: 'earthkor', count: 86, firstRowFixed: true, perturbers: [8, 0, 1, 2, 3],
    telling: [
      { j: -1, i: 1, lampl: 0.013, lphase: 243.0, rampl: 28, rphase: 335.0, k: 8 },
      { j: 1, i: -1, lampl: 7.208, lphase: 179.53, rampl: 7067, rphase: 89.55, k: 2 },
      { j: -2, i: 2, lampl: 5.526, lphase: 148.31, rampl: 6842, rphase: 58.32, k: 0 },
    ],
  },
  {
    name: 'mercury', planet: 2, table: 'mercurykor', count: 24, perturbers: [4, 5, 6, 7],
    telling: [{ j: 5, i: -2, lampl: 7.356, lphase: -12.22, rampl: 282, rphase: 255.43, k: 4 }],
  },
  {
    name: 'venus', planet: 3, table: 'venuskor', count: 22, perturbers: [8, 9, 10, 11],
    telling: [{ j: 2, i: -2, lampl: 11.261, lphase: 148.23, rampl: 9772, rphase: 58.21, k: 9 }],
  },
  {
    name: 'mars', planet: 4, table: 'marskor', count: 62, perturbers: [12, 13, 14, 15],
    telling: [
      { j: 1, i: -1, lampl: 25.384, lphase: 48.96, rampl: 23116, rphase: 318.87, k: 14 },
      { j: 2, i: -1, lampl: 21.869, lphase: 188.35, rampl: 16624, rphase: 98.33, k: 14 },
    ],
  },
];

// Range of the multiples j and i in the tables.
const MIN_MULTIPLE = -9;
const MAX_MULTIPLE = 17;

const JD1800 = 2378496.5;
const JD2200 = 2524593.5;

export function sampleDates(seed, n, from = JD1800, to = JD2200) {
  const rnd = random(seed);
  return Array.from({ length: n }, () => from + (to - from) * rnd());
}

function wrapArcsec(x) {
  return x - 1296000 * Math.round(x / 1296000);
}

// Residuals in longitude (arc seconds) and radius (1e-9 of log10) that the
// table must carry, with the arguments of every sample.
export function residuals(body, dates) {
  return dates.map((jd) => {
    const state = helup(jd - JD_AD_ZERO);
    const h = helWithoutTable(state, body.planet);
    const ref = vsopPosition(body.name, jd);
    const dl = wrapArcsec((ref.lon * RAD - h.al) * 3600 - h.lk);
    const dr = Math.log10(ref.r / h.ar) * 1e9 - h.rk;
    return { jd, dl, dr, man: h.man, sa: state.sa };
  });
}

// The sign of (j, i) that gives the slower body the positive multiple.
export function canonical(body, j, i, k) {
  const slowIsPerturber = MOTION[PERTURBER[k]] < MOTION[body.name];
  const lead = slowIsPerturber ? j : i;
  const other = slowIsPerturber ? i : j;
  const flip = lead < 0 || (lead === 0 && other < 0);
  return flip ? { j: -j, i: -i, flip } : { j, i, flip };
}

function argColumns(samples, term) {
  const n = samples.length;
  const c = new Float64Array(n);
  const s = new Float64Array(n);
  for (let x = 0; x < n; x++) {
    const a = (term.j * samples[x].sa[term.k] + term.i * samples[x].man) * DEG;
    c[x] = Math.cos(a);
    s[x] = Math.sin(a);
  }
  return [c, s];
}

function amplitudePhase(a, b) {
  // a cos(arg) + b sin(arg) = ampl cos(phase - arg)
  const ampl = Math.hypot(a, b);
  let phase = Math.atan2(b, a) * RAD;
  if (phase < 0) phase += 360;
  return { ampl, phase };
}

function termKey(t) {
  return `${t.k}:${t.j}:${t.i}`;
}

// Fits one body's table. With `fixTelling` the telling rows enter with their
// given values and the fit chooses the rest; without, the fit runs free so
// that its values at the telling arguments check the method.
export function fitBody(body, samples, { fixTelling, log }) {
  const n = samples.length;
  const t0 = (JD1800 + JD2200) / 2;
  const half = (JD2200 - JD1800) / 2;
  const poly = polynomialColumns(samples.map((s) => (s.jd - t0) / half), 3);
  const yl = Float64Array.from(samples, (s) => s.dl);
  const yr = Float64Array.from(samples, (s) => s.dr);
  const fixedKeys = new Set();
  if (fixTelling) {
    for (const t of body.telling) {
      const { lk, rk } = fixedContribution([t], samples);
      for (let x = 0; x < n; x++) {
        yl[x] -= lk[x];
        yr[x] -= rk[x];
      }
      const c = canonical(body, t.j, t.i, t.k);
      fixedKeys.add(termKey({ k: t.k, j: c.j, i: c.i }));
    }
  }
  const candidates = [];
  for (const k of body.perturbers) {
    for (let j = 1; j <= 9; j++) {
      for (let i = -MAX_MULTIPLE; i <= MAX_MULTIPLE; i++) {
        const c = canonical(body, j, i, k);
        const term = { k, j: c.j, i: c.i };
        const inRange = [c.j, c.i].every((m) => m >= MIN_MULTIPLE && m <= MAX_MULTIPLE);
        if (inRange && !fixedKeys.has(termKey(term))) candidates.push(term);
      }
    }
  }
  const cache = new Map();
  const columns = (term) => {
    let v = cache.get(term);
    if (!v) {
      v = argColumns(samples, term);
      cache.set(term, v);
    }
    return v;
  };
  const count = body.count - (fixTelling ? body.telling.length : 0);
  const { chosen, quantities } = greedyFit({
    candidates,
    count,
    polyColumns: poly,
    log,
    quantities: [
      { y: yl, weight: 1, columns },
      { y: yr, weight: RADIUS_TO_ARCSEC * RADIUS_TO_ARCSEC, columns },
    ],
  });
  const [ql, qr] = quantities;
  return chosen.map((term) => {
    const [la, lb] = ql.coefficientsOf(term);
    const [ra, rb] = qr.coefficientsOf(term);
    const l = amplitudePhase(la, lb);
    const r = amplitudePhase(ra, rb);
    return { j: term.j, i: term.i, k: term.k, lampl: l.ampl, lphase: l.phase, rampl: r.ampl, rphase: r.phase };
  });
}

function fixedContribution(rows, samples) {
  const lk = new Float64Array(samples.length);
  const rk = new Float64Array(samples.length);
  for (const row of rows) {
    for (let x = 0; x < samples.length; x++) {
      const a = row.j * samples[x].sa[row.k] + row.i * samples[x].man;
      lk[x] += row.lampl * Math.cos((row.lphase - a) * DEG);
      rk[x] += row.rampl * Math.cos((row.rphase - a) * DEG);
    }
  }
  return { lk, rk };
}

// Rounds a fitted row to the table's precision.
export function roundRow(r) {
  const p2 = (x) => Math.round(x * 100) / 100;
  let lphase = p2(r.lphase);
  let rphase = p2(r.rphase);
  if (lphase >= 360) lphase -= 360;
  if (rphase >= 360) rphase -= 360;
  return { j: r.j, i: r.i, lampl: Math.round(r.lampl * 1000) / 1000, lphase, rampl: Math.round(r.rampl), rphase, k: r.k };
}

// Table rows: the given rows as they stand, the fitted ones rounded; grouped
// by perturber in the table's order, each group by j and then i (the Earth's
// given first row stays first).
export function buildTable(body, fitted) {
  const rows = [...body.telling.map((t) => ({ ...t }))];
  for (const r of fitted) rows.push(roundRow(r));
  const order = (r) => body.perturbers.indexOf(r.k);
  const first = body.firstRowFixed ? [rows.shift()] : [];
  rows.sort((a, b) => order(a) - order(b) || Math.abs(a.j) - Math.abs(b.j) || a.j - b.j || a.i - b.i);
  return [...first, ...rows];
}

// Error of the full theory with a table against VSOP87D, arc seconds.
export function heliocentricError(body, table, dates) {
  let s2 = 0;
  let max = 0;
  let sr = 0;
  for (const jd of dates) {
    const state = helup(jd - JD_AD_ZERO);
    const h = helWithTable(state, body.planet, table);
    const ref = vsopPosition(body.name, jd);
    const dl = Math.abs(wrapArcsec((ref.lon * RAD - h.al) * 3600));
    const dr = Math.log10(ref.r / h.ar) * 1e9;
    s2 += dl * dl;
    sr += dr * dr;
    if (dl > max) max = dl;
  }
  return { rms: Math.sqrt(s2 / dates.length), max, radiusRms: Math.sqrt(sr / dates.length) };
}
