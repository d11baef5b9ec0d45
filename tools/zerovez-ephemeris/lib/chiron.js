'use strict';
// Chiron's orbit by numerical integration: heliocentric equations of motion in
// the ecliptic and equinox J2000, the Sun (with the masses of Mercury to Mars
// added to it) as the central body, Jupiter, Saturn, Uranus and Neptune as
// perturbers at their full VSOP87B positions, and the Bulirsch-Stoer
// integrator of integrator.js.
//
// Start values: the two published osculating element sets (heliocentric,
// ecliptic and equinox J2000) and the two perihelion dates. The orbit used is
// a least-squares fit of the state at the first epoch to all of them, each
// weighted by half a unit of its last published digit.

const vsop = require('./vsop87');
const kepler = require('./kepler');
const integrator = require('./integrator');

const K2 = 0.01720209895 * 0.01720209895; // Gaussian constant squared, AU^3/d^2
const INNER = 1 / 6023600 + 1 / 408523.71 + 1 / 328900.56 + 1 / 3098708; // mass ratios
const GM_CENTRAL = K2 * (1 + INNER);
const GIANTS = [
  { name: 'jupiter', gm: K2 / 1047.3486 },
  { name: 'saturn', gm: K2 / 3497.898 },
  { name: 'uranus', gm: K2 / 22902.98 },
  { name: 'neptune', gm: K2 / 19412.24 },
];

const SET1 = { jd: 2457400.5, el: { a: 13.637, e: 0.38271, i: 6.9447, node: 209.23, peri: 339.46, M: 142.18 } };
const SET1_SIGMA = { a: 0.0005, e: 0.000005, i: 0.00005, node: 0.005, peri: 0.005, M: 0.005 };
const SET2 = { jd: 2459396.5, el: { a: 13.7, e: 0.3772, i: 6.9299, node: 209.27, peri: 339.71, M: 180.7 } };
const SET2_SIGMA = { a: 0.005, e: 0.00005, i: 0.00005, node: 0.005, peri: 0.005, M: 0.005 };
// 1996 Feb 14. The published next passage, 2046 Aug 3, is not used: both
// element sets put it 365 days earlier (2045 Aug 3), so its year is taken as
// a slip; the tool prints the check.
const PERIHELIA = [2450127.5];
const PERIHELION_CHECK = 2468925.5;
const PERIHELION_SIGMA = 0.5;
const KEYS = ['a', 'e', 'i', 'node', 'peri', 'M'];

const SCALE = [1e-12, 1e-12, 1e-12, 1e-14, 1e-14, 1e-14];

function giantPositions(jde) {
  return GIANTS.map((g) => {
    const p = vsop.position(g.name, jde, 'B');
    const c = Math.cos(p.lat) * p.r;
    return [c * Math.cos(p.lon), c * Math.sin(p.lon), p.r * Math.sin(p.lat)];
  });
}

// Derivative of one or more Chiron states (6 components each) at time t.
function derivative(t, s) {
  const pos = giantPositions(t);
  const out = new Array(s.length);
  for (let o = 0; o < s.length; o += 6) {
    const x = s[o], y = s[o + 1], z = s[o + 2];
    const r3 = Math.pow(x * x + y * y + z * z, 1.5);
    let ax = (-GM_CENTRAL * x) / r3, ay = (-GM_CENTRAL * y) / r3, az = (-GM_CENTRAL * z) / r3;
    GIANTS.forEach((g, k) => {
      const [px, py, pz] = pos[k];
      const dx = px - x, dy = py - y, dz = pz - z;
      const d3 = Math.pow(dx * dx + dy * dy + dz * dz, 1.5);
      const p3 = Math.pow(px * px + py * py + pz * pz, 1.5);
      ax += g.gm * (dx / d3 - px / p3);
      ay += g.gm * (dy / d3 - py / p3);
      az += g.gm * (dz / d3 - pz / p3);
    });
    out[o] = s[o + 3];
    out[o + 1] = s[o + 4];
    out[o + 2] = s[o + 5];
    out[o + 3] = ax;
    out[o + 4] = ay;
    out[o + 5] = az;
  }
  return out;
}

function scaleFor(n) {
  return Array.from({ length: n }, (_, k) => SCALE[k % 6]);
}

// Integrates the states s0 from t0 to t1 in steps of at most 80 days.
function propagate(t0, s0, t1) {
  let t = t0, s = s0;
  while (t !== t1) {
    const h = Math.sign(t1 - t) * Math.min(80, Math.abs(t1 - t));
    s = integrator.advance(derivative, t, s, h, scaleFor(s.length));
    t = Math.abs(t1 - (t + h)) < 1e-9 ? t1 : t + h;
  }
  return s;
}

// Moment of the perihelion passage nearest tGuess (r . v = 0, r minimal).
function perihelionNear(t0, s0, tGuess) {
  let t = tGuess, s = propagate(t0, s0, tGuess);
  for (let k = 0; k < 30; k++) {
    const r = Math.hypot(s[0], s[1], s[2]);
    const g = s[0] * s[3] + s[1] * s[4] + s[2] * s[5];
    const dg = s[3] * s[3] + s[4] * s[4] + s[5] * s[5] - GM_CENTRAL / r;
    const dt = -g / dg;
    if (Math.abs(dt) < 1e-7) return t;
    s = propagate(t, s, t + dt);
    t += dt;
  }
  throw new Error('perihelion search does not converge');
}

function angleDiff(a, b) {
  let d = (a - b) % 360;
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

function elementDiff(got, want) {
  const out = {};
  for (const k of KEYS) out[k] = ['node', 'peri', 'M'].includes(k) ? angleDiff(got[k], want[k]) : got[k] - want[k];
  return out;
}

function startState(el) {
  return kepler.elementsToState(el, K2);
}

function residuals(el) {
  const s1 = startState(el);
  const res = [];
  const d1 = elementDiff(el, SET1.el);
  for (const k of KEYS) res.push(d1[k] / SET1_SIGMA[k]);
  const d2 = elementDiff(kepler.stateToElements(propagate(SET1.jd, s1, SET2.jd), K2), SET2.el);
  for (const k of KEYS) res.push(d2[k] / SET2_SIGMA[k]);
  for (const tp of PERIHELIA) res.push((perihelionNear(SET1.jd, s1, tp) - tp) / PERIHELION_SIGMA);
  return res;
}

function solve(A, b) {
  const n = b.length;
  const M = A.map((row, i) => row.concat([b[i]]));
  for (let c = 0; c < n; c++) {
    let p = c;
    for (let r = c + 1; r < n; r++) if (Math.abs(M[r][c]) > Math.abs(M[p][c])) p = r;
    [M[c], M[p]] = [M[p], M[c]];
    for (let r = 0; r < n; r++) {
      if (r === c) continue;
      const f = M[r][c] / M[c][c];
      for (let k = c; k <= n; k++) M[r][k] -= f * M[c][k];
    }
  }
  return M.map((row, i) => row[n] / row[i]);
}

function invert(A) {
  const n = A.length;
  return A.map((_, j) => solve(A, A.map((__, i) => (i === j ? 1 : 0)))).map((col, j, cols) => cols.map((c) => c[j]));
}

// Gauss-Newton fit of the first epoch's elements; returns the elements and
// their covariance (in units of the elements).
function fitOrbit(log) {
  let el = { ...SET1.el };
  let cov = null;
  for (let iter = 0; iter < 4; iter++) {
    const r0 = residuals(el);
    const J = r0.map(() => []);
    KEYS.forEach((k, c) => {
      const h = SET1_SIGMA[k] * 0.01;
      const r1 = residuals({ ...el, [k]: el[k] + h });
      r1.forEach((v, i) => (J[i][c] = (v - r0[i]) / h));
    });
    const JtJ = KEYS.map((_, a) => KEYS.map((__, b) => J.reduce((s, row) => s + row[a] * row[b], 0)));
    const Jtr = KEYS.map((_, a) => J.reduce((s, row, i) => s + row[a] * r0[i], 0));
    const step = solve(JtJ, Jtr.map((v) => -v));
    KEYS.forEach((k, c) => (el[k] += step[c]));
    cov = invert(JtJ);
    log(`fit step ${iter + 1}: chi2 ${r0.reduce((s, v) => s + v * v, 0).toFixed(3)}, residuals ${r0.map((v) => v.toFixed(2)).join(' ')}`);
  }
  const rf = residuals(el);
  log(`fit: chi2 ${rf.reduce((s, v) => s + v * v, 0).toFixed(3)}, residuals ${rf.map((v) => v.toFixed(2)).join(' ')}`);
  return { el, cov };
}

module.exports = {
  K2, GM_CENTRAL, GIANTS, SCALE, SET1, SET2, PERIHELIA, PERIHELION_CHECK, KEYS,
  giantPositions, derivative, propagate, perihelionNear, elementDiff, startState, fitOrbit,
};
