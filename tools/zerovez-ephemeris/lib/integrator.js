'use strict';
// Gragg-Bulirsch-Stoer integrator for y' = f(t, y): modified midpoint steps
// with polynomial extrapolation to zero step size; a step that does not
// converge within the sequence is split in two.

const SEQ = [2, 4, 6, 8, 10, 12, 14, 16, 18, 20];

function midpoint(f, t, y, H, n) {
  const h = H / n;
  let z0 = y.slice();
  let d = f(t, z0);
  let z1 = z0.map((v, k) => v + h * d[k]);
  for (let m = 1; m < n; m++) {
    d = f(t + m * h, z1);
    const z2 = z0.map((v, k) => v + 2 * h * d[k]);
    z0 = z1;
    z1 = z2;
  }
  d = f(t + H, z1);
  return z1.map((v, k) => 0.5 * (v + z0[k] + h * d[k]));
}

// One extrapolated step; scale[k] is the tolerated error of component k.
function bsStep(f, t, y, H, scale) {
  const table = [];
  for (let j = 0; j < SEQ.length; j++) {
    table[j] = midpoint(f, t, y, H, SEQ[j]);
    for (let k = j - 1; k >= 0; k--) {
      const ratio = (SEQ[j] / SEQ[k]) ** 2 - 1;
      table[k] = table[k + 1].map((v, c) => v + (v - table[k][c]) / ratio);
    }
    if (j >= 3) {
      let err = 0;
      for (let c = 0; c < y.length; c++) err = Math.max(err, Math.abs(table[0][c] - table[1][c]) / scale[c]);
      if (err < 1) return table[0];
    }
  }
  return null;
}

// Advances y from t by H, splitting the step as needed.
function advance(f, t, y, H, scale, depth = 0) {
  const out = bsStep(f, t, y, H, scale);
  if (out) return out;
  if (depth > 20) throw new Error('integration does not converge at t = ' + t);
  const mid = advance(f, t, y, H / 2, scale, depth + 1);
  return advance(f, t + H / 2, mid, H / 2, scale, depth + 1);
}

module.exports = { advance };
