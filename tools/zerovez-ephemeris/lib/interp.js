'use strict';
// Reads the files back the way the planet library does: six records around the
// moment and Everett interpolation of order 5 (Jupiter, Saturn) or 3.

const ephefile = require('./ephefile');

function wrap180(d) {
  if (d > 180) return [d - 360, 360];
  if (d < -180) return [d + 360, -360];
  return [d, 0];
}

function inpolq(n, o, p, x) {
  const q = 1 - p;
  const q2 = q * q, p2 = p * p;
  const q3 = (q * (q + 1) * (q - 1)) / 6, p3 = (p * (p + 1) * (p - 1)) / 6;
  const u = (3 * p2 - 1) / 6, u0 = (3 * q2 - 1) / 6;
  const q4 = q2 * q2, p4 = p2 * p2;
  const u1 = (5 * p4 - 15 * p2 + 4) / 120, u2 = (5 * q4 - 15 * q2 + 4) / 120;
  const q5 = ((q + 2) * q3 * (q - 2)) / 20, p5 = ((p + 2) * p3 * (p - 2)) / 20;
  const dm1 = wrap180(x[n] - x[n - 1])[0];
  const [d0, offset] = wrap180(x[n + 1] - x[n]);
  const dp1 = wrap180(x[n + 2] - x[n + 1])[0];
  const d20 = d0 - dm1, d2p1 = dp1 - d0;
  let v = (x[n] + offset) * q + q3 * d20 + x[n + 1] * p + p3 * d2p1;
  let dv = u * d2p1 + d0 - u0 * d20;
  if (o > 3) {
    const dm2 = wrap180(x[n - 1] - x[n - 2])[0];
    const dp2 = wrap180(x[n + 3] - x[n + 2])[0];
    const d2m1 = dm1 - dm2, d2p2 = dp2 - dp1;
    const d30 = d20 - d2m1, d3p1 = d2p1 - d20, d3p2 = d2p2 - d2p1;
    const d4p1 = d3p1 - d30, d4p2 = d3p2 - d3p1;
    v += p5 * d4p2 + q5 * d4p1;
    dv += u1 * d4p2 - u2 * d4p1;
  }
  return [v, dv];
}

// Heliocentric longitude (deg), radius and height (AU) of body index b of a
// family at JD jd, with the rates per day.
function interpolate(dir, prefix, bodies, b, order, jd) {
  const j0 = Math.floor((jd - 0.5) / 80) * 80 + 0.5;
  const p = (jd - j0) / 80;
  const l = [], r = [], z = [];
  for (let i = 0; i < 6; i++) {
    const rec = ephefile.readRecord(dir, prefix, bodies, j0 + 80 * i - 160)[b];
    l.push(rec[0]);
    r.push(rec[1]);
    z.push(rec[2]);
  }
  const [al, alp] = inpolq(2, order, p, l);
  const [ar, arp] = inpolq(2, order, p, r);
  const [az, azp] = inpolq(2, order, p, z);
  return { l: al, r: ar, z: az, lp: alp / 80, rp: arp / 80, zp: azp / 80 };
}

module.exports = { inpolq, interpolate };
