'use strict';
// Chiron's ephemeris files: the element sets checked against each other, the
// fitted orbit integrated over the files' span, and its uncertainty measured
// by integrating the orbit displaced by one standard deviation along the
// fit's least determined direction.

const chiron = require('./chiron');
const kepler = require('./kepler');
const frames = require('./frames');
const ephefile = require('./ephefile');

function fmtEl(d) {
  return chiron.KEYS.map((k) => `${k} ${d[k].toExponential(2)}`).join(', ');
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

// Positions (J2000 ecliptic) at every record moment from jdFirst to jdLast.
function integrateRecords(el, jdFirst, jdLast, log) {
  const out = new Map();
  const closest = chiron.GIANTS.map(() => ({ d: Infinity, jd: 0 }));
  const step = ephefile.STEP;
  const s0 = chiron.startState(el);
  const t0 = chiron.SET1.jd;
  const firstAfter = jdFirst + Math.ceil((t0 - jdFirst) / step) * step;
  for (const dir of [-1, 1]) {
    let t = dir < 0 ? firstAfter : firstAfter - step;
    let s = chiron.propagate(t0, s0, t);
    for (;;) {
      out.set(t, s.slice(0, 3));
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
  if (log) {
    chiron.GIANTS.forEach((g, k) => log(`closest approach to ${g.name}: ${closest[k].d.toFixed(3)} AU at JD ${closest[k].jd}`));
  }
  return out;
}

// Unit-variance direction of the largest variance of a covariance matrix.
function largestAxis(cov) {
  let v = cov.map(() => 1);
  let lambda = 0;
  for (let k = 0; k < 200; k++) {
    const w = cov.map((row) => row.reduce((s, x, j) => s + x * v[j], 0));
    lambda = Math.hypot(...w);
    v = w.map((x) => x / lambda);
  }
  return v.map((x) => x * Math.sqrt(lambda));
}

function helioLon(v) {
  return (Math.atan2(v[1], v[0]) * 180) / Math.PI;
}

function writeChiron(dir, files, log) {
  checkSets(log);
  const fit = chiron.fitOrbit(log);
  log('fitted elements at JD ' + chiron.SET1.jd + ': ' + chiron.KEYS.map((k) => `${k} ${fit.el[k].toFixed(7)}`).join(', '));
  const jdFirst = ephefile.recordJd(files[0], 0);
  const jdLast = ephefile.recordJd(files[1], ephefile.RECORDS_PER_FILE - 1);
  const positions = integrateRecords(fit.el, jdFirst, jdLast, log);

  const axis = largestAxis(fit.cov);
  const shifted = { ...fit.el };
  chiron.KEYS.forEach((k, c) => (shifted[k] += axis[c]));
  log('one standard deviation along the least determined direction: ' + chiron.KEYS.map((k, c) => `${k} ${axis[c].toExponential(2)}`).join(', '));
  const other = integrateRecords(shifted, jdFirst, jdLast, null);
  const perFile = new Map();
  for (const [jd, p] of positions) {
    const q = other.get(jd);
    let d = helioLon(q) - helioLon(p);
    d -= 360 * Math.round(d / 360);
    const n = Math.floor(jd / ephefile.DAYS_PER_FILE);
    perFile.set(n, Math.max(perFile.get(n) || 0, Math.abs(d) * 3600));
  }
  for (const [n, d] of [...perFile].sort((a, b) => a[0] - b[0])) {
    log(`file ${n}: heliocentric longitude uncertainty (1 sigma) up to ${d.toFixed(1)}"`);
  }

  for (let n = files[0]; n <= files[1]; n++) {
    ephefile.writeFile(dir, 'CHI_', n, (jd) => [frames.eclJ2000ToDate(positions.get(jd), jd)]);
    log('wrote CHI_' + n);
  }
  return positions;
}

module.exports = { writeChiron };
