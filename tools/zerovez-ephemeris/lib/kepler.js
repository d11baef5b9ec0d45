'use strict';
// Two-body relations: osculating elements to a state vector and back. Angles in
// degrees, lengths in AU, time in days.

const D2R = Math.PI / 180;

function solveKepler(M, e) {
  let E = e < 0.8 ? M : Math.PI;
  for (let k = 0; k < 50; k++) {
    const d = (E - e * Math.sin(E) - M) / (1 - e * Math.cos(E));
    E -= d;
    if (Math.abs(d) < 1e-15) break;
  }
  return E;
}

// el: { a, e, i, node, peri, M } (degrees); returns [x, y, z, vx, vy, vz].
function elementsToState(el, gm) {
  const E = solveKepler(el.M * D2R, el.e);
  const b = el.a * Math.sqrt(1 - el.e * el.e);
  const n = Math.sqrt(gm / (el.a * el.a * el.a));
  const r = el.a * (1 - el.e * Math.cos(E));
  const px = el.a * (Math.cos(E) - el.e), py = b * Math.sin(E);
  const vx = (-el.a * el.a * n * Math.sin(E)) / r, vy = (el.a * b * n * Math.cos(E)) / r;
  const [cw, sw] = [Math.cos(el.peri * D2R), Math.sin(el.peri * D2R)];
  const [cn, sn] = [Math.cos(el.node * D2R), Math.sin(el.node * D2R)];
  const [ci, si] = [Math.cos(el.i * D2R), Math.sin(el.i * D2R)];
  const P = [cw * cn - sw * sn * ci, cw * sn + sw * cn * ci, sw * si];
  const Q = [-sw * cn - cw * sn * ci, -sw * sn + cw * cn * ci, cw * si];
  return [0, 1, 2].map((k) => px * P[k] + py * Q[k]).concat([0, 1, 2].map((k) => vx * P[k] + vy * Q[k]));
}

function norm360(x) {
  x %= 360;
  return x < 0 ? x + 360 : x;
}

function stateToElements(s, gm) {
  const r = s.slice(0, 3), v = s.slice(3, 6);
  const rr = Math.hypot(...r), v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  const h = [r[1] * v[2] - r[2] * v[1], r[2] * v[0] - r[0] * v[2], r[0] * v[1] - r[1] * v[0]];
  const hh = Math.hypot(...h);
  const a = 1 / (2 / rr - v2 / gm);
  const rv = r[0] * v[0] + r[1] * v[1] + r[2] * v[2];
  const ev = [0, 1, 2].map((k) => ((v2 - gm / rr) * r[k] - rv * v[k]) / gm);
  const e = Math.hypot(...ev);
  const i = Math.acos(h[2] / hh) / D2R;
  const node = norm360(Math.atan2(h[0], -h[1]) / D2R);
  const nv = [Math.cos(node * D2R), Math.sin(node * D2R), 0];
  const hn = h.map((x) => x / hh);
  const m = [hn[1] * nv[2] - hn[2] * nv[1], hn[2] * nv[0] - hn[0] * nv[2], hn[0] * nv[1] - hn[1] * nv[0]];
  const dot = (p, q) => p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
  const peri = norm360(Math.atan2(dot(ev, m), dot(ev, nv)) / D2R);
  const nu = Math.atan2(dot(r, m), dot(r, nv)) - peri * D2R;
  const E = 2 * Math.atan(Math.sqrt((1 - e) / (1 + e)) * Math.tan(nu / 2));
  const M = norm360((E - e * Math.sin(E)) / D2R);
  return { a, e, i, node, peri, M };
}

module.exports = { solveKepler, elementsToState, stateToElements, norm360 };
