'use strict';
// Chiron's ephemeris files: the element sets checked against each other, the
// fitted orbit integrated over the files' span, and its uncertainty measured
// by integrating alongside it the orbits displaced by the square root of the
// fit's covariance.

const chiron = require('./chiron');
const kepler = require('./kepler');
const frames = require('./frames');
const ephefile = require('./ephefile');
const interp = require('./interp');
const integrator = require('./integrator');

function fmtEl(d) {
  return chiron.KEYS.map((k) => `${k} ${d[k].toExponential(2)}`).join(', ');
}

// The integrator on a pure two-body orbit of Chiron's size, 500 years back,
// against Kepler's solution.
function checkIntegrator(log) {
  const gm = chiron.K2;
  const el = chiron.SET1.el;
  const f = (t, s) => {
    const r3 = Math.pow(s[0] * s[0] + s[1] * s[1] + s[2] * s[2], 1.5);
    return [s[3], s[4], s[5], (-gm * s[0]) / r3, (-gm * s[1]) / r3, (-gm * s[2]) / r3];
  };
  let s = kepler.elementsToState(el, gm);
  const days = 2283 * 80;
  for (let t = 0; t > -days; t -= 80) s = integrator.advance(f, t, s, -80, chiron.SCALE);
  const n = (Math.sqrt(gm / (el.a * el.a * el.a)) * 180) / Math.PI;
  const want = kepler.elementsToState({ ...el, M: kepler.norm360(el.M - n * days) }, gm);
  const err = Math.hypot(s[0] - want[0], s[1] - want[1], s[2] - want[2]);
  log(`integrator on a two-body orbit over ${days} days: position error ${err.toExponential(1)} AU`);
  if (err > 1e-8) throw new Error('integrator check failed');
}

function checkSets(log) {
  const s1 = chiron.startState(chiron.SET1.el);
  const s2 = chiron.startState(chiron.SET2.el);
  const at2 = kepler.stateToElements(chiron.propagate(chiron.SET1.jd, s1, chiron.SET2.jd), chiron.K2);
  log('first set carried to the second epoch, minus the second set: ' + fmtEl(chiron.elementDiff(at2, chiron.SET2.el)));
  const at1 = kepler.stateToElements(chiron.propagate(chiron.SET2.jd, s2, chiron.SET1.jd), chiron.K2);
  log('second set carried to the first epoch, minus the first set: ' + fmtEl(chiron.elementDiff(at1, chiron.SET1.el)));
  for (const tp of chiron.PERIHELIA.concat([chiron.PERIHELION_CHECK])) {
    const d1 = chiron.perihelionNear(chiron.SET1.jd, s1, tp) - tp;
    const d2 = chiron.perihelionNear(chiron.SET2.jd, s2, tp) - tp;
    log(`perihelion published at JD ${tp}: first set ${d1.toFixed(2)} d, second set ${d2.toFixed(2)} d from it`);
  }
}

// Positions (J2000 ecliptic) every 40 days (the record moments and the
// moments halfway between, which check the interpolation) from jdFirst to
// jdLast, of the orbits that start from the element sets els (integrated
// together).
function integrateRecords(els, jdFirst, jdLast, log) {
  const out = els.map(() => new Map());
  const closest = chiron.GIANTS.map(() => ({ d: Infinity, jd: 0 }));
  const step = ephefile.STEP / 2;
  const s0 = els.map((el) => chiron.startState(el)).flat();
  const t0 = chiron.SET1.jd;
  const firstAfter = jdFirst + Math.ceil((t0 - jdFirst) / step) * step;
  for (const dir of [-1, 1]) {
    let t = dir < 0 ? firstAfter : firstAfter - step;
    let s = chiron.propagate(t0, s0, t);
    for (;;) {
      out.forEach((m, k) => m.set(t, s.slice(6 * k, 6 * k + 3)));
      chiron.giantPositions(t).forEach((p, k) => {
        const d = Math.hypot(p[0] - s[0], p[1] - s[1], p[2] - s[2]);
        if (d < closest[k].d) closest[k] = { d, jd: t };
      });
      const next = t + dir * step;
      if (next < jdFirst || next > jdLast) break;
      s = chiron.propagate(t, s, next);
      t = next;
    }
  }
  chiron.GIANTS.forEach((g, k) => log(`closest approach to ${g.name}: ${closest[k].d.toFixed(3)} AU at JD ${closest[k].jd}`));
  return out;
}

// Columns of the Cholesky factor L of a covariance (C = L L^T): displacements
// whose effects, added in squares, give one standard deviation of any result.
function choleskyColumns(cov) {
  const n = cov.length;
  const L = cov.map(() => new Array(n).fill(0));
  for (let i = 0; i < n; i++) {
    for (let j = 0; j <= i; j++) {
      let s = cov[i][j];
      for (let k = 0; k < j; k++) s -= L[i][k] * L[j][k];
      L[i][j] = i === j ? Math.sqrt(s) : s / L[j][j];
    }
  }
  return L[0].map((_, c) => L.map((row) => row[c]));
}

function helioLon(v) {
  return (Math.atan2(v[1], v[0]) * 180) / Math.PI;
}

function writeChiron(dir, files, log) {
  checkIntegrator(log);
  checkSets(log);
  const fit = chiron.fitOrbit(log);
  log('fitted elements at JD ' + chiron.SET1.jd + ': ' + chiron.KEYS.map((k) => `${k} ${fit.el[k].toFixed(7)}`).join(', '));
  const jdFirst = ephefile.recordJd(files[0], 0);
  const jdLast = ephefile.recordJd(files[1], ephefile.RECORDS_PER_FILE - 1);
  const clones = choleskyColumns(fit.cov).map((col) => {
    const el = { ...fit.el };
    chiron.KEYS.forEach((k, c) => (el[k] += col[c]));
    return el;
  });
  const [positions, ...others] = integrateRecords([fit.el, ...clones], jdFirst, jdLast, log);
  // one standard deviation of the heliocentric longitude, arc seconds, at the
  // first record of every 50 Julian years from 1000 on
  const sigma = (jd) => {
    let sum2 = 0;
    for (const other of others) {
      let d = helioLon(other.get(jd)) - helioLon(positions.get(jd));
      d -= 360 * Math.round(d / 360);
      sum2 += d * d;
    }
    return Math.sqrt(sum2) * 3600;
  };
  const jd1000 = 2086307.5;
  for (let k = 0; ; k++) {
    const target = jd1000 + k * 50 * 365.25;
    if (target > jdLast) break;
    if (target < jdFirst) continue;
    const jd = jdFirst + Math.ceil((target - jdFirst) / ephefile.STEP) * ephefile.STEP;
    let worst = 0;
    for (let j = jd; j < jd + 50 * 365.25 && j <= jdLast; j += ephefile.STEP) worst = Math.max(worst, sigma(j));
    log(`${1000 + 50 * k} to ${1050 + 50 * k}: one standard deviation of the heliocentric longitude up to ${worst.toFixed(1)}"`);
  }

  for (let n = files[0]; n <= files[1]; n++) {
    ephefile.writeFile(dir, 'CHI_', n, (jd) => [frames.eclJ2000ToDate(positions.get(jd), jd)]);
    log('wrote CHI_' + n);
  }
  verifyChiron(dir, positions, jdFirst + 200, jdLast - 280, log);
}

// The files read back as the library reads them, at the moments halfway
// between records, against the integration.
function verifyChiron(dir, positions, lo, hi, log) {
  let worst = 0;
  for (const [jd, p] of positions) {
    if (jd < lo || jd > hi || (jd - 0.5) % ephefile.STEP === 0) continue;
    const got = interp.interpolate(dir, 'CHI_', 1, 0, 3, jd);
    const want = frames.eclJ2000ToDate(p, jd);
    let dl = got.l - (want.lon * 180) / Math.PI;
    dl -= 360 * Math.round(dl / 360);
    const err = Math.hypot((dl * Math.PI) / 180 * want.r, got.r - want.r, got.z - want.r * Math.sin(want.lat));
    worst = Math.max(worst, (err / (want.r - 1.02)) * 206264.8);
  }
  log(`Chiron files verified: interpolation error seen from the Earth at most ${worst.toFixed(3)}"`);
  if (worst > 0.5) throw new Error('Chiron files differ from the integration');
}

module.exports = { writeChiron, checkIntegrator };
