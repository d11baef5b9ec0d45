// Greedy harmonic fit. At each step the candidate term whose columns take the
// largest share of the current residuals (summed over the fitted quantities,
// each with its weight) is added, and all chosen terms are refitted jointly
// together with a low polynomial in time that absorbs secular drift. A single
// least-squares fit over every candidate at once is ill-conditioned near
// resonances; the greedy order avoids that.

// Solves the symmetric positive definite system a x = b (a is n x n, row major).
function solve(a, b, n) {
  const l = new Float64Array(n * n);
  for (let i = 0; i < n; i++) {
    for (let j = 0; j <= i; j++) {
      let s = a[i * n + j];
      for (let k = 0; k < j; k++) s -= l[i * n + k] * l[j * n + k];
      if (i === j) {
        l[i * n + i] = Math.sqrt(Math.max(s, 1e-300));
      } else {
        l[i * n + j] = s / l[j * n + j];
      }
    }
  }
  const y = new Float64Array(n);
  for (let i = 0; i < n; i++) {
    let s = b[i];
    for (let k = 0; k < i; k++) s -= l[i * n + k] * y[k];
    y[i] = s / l[i * n + i];
  }
  const x = new Float64Array(n);
  for (let i = n - 1; i >= 0; i--) {
    let s = y[i];
    for (let k = i + 1; k < n; k++) s -= l[k * n + i] * x[k];
    x[i] = s / l[i * n + i];
  }
  return x;
}

function dot(a, b, w) {
  let s = 0;
  if (w) {
    for (let i = 0; i < a.length; i++) s += a[i] * b[i] * w[i];
  } else {
    for (let i = 0; i < a.length; i++) s += a[i] * b[i];
  }
  return s;
}

// One fitted quantity: samples y, optional sample weights w, a weight in the
// selection measure, and a function giving a candidate's columns.
class Quantity {
  constructor({ y, w, weight, columns, polyColumns }) {
    this.y = Float64Array.from(y);
    this.w = w ? Float64Array.from(w) : null;
    this.weight = weight;
    this.columns = columns;
    this.cols = [];
    this.owner = [];
    for (const c of polyColumns) this.addColumn(c, -1);
    this.refit();
  }

  addColumn(c, owner) {
    this.cols.push(c);
    this.owner.push(owner);
  }

  refit() {
    const n = this.cols.length;
    const a = new Float64Array(n * n);
    const b = new Float64Array(n);
    for (let i = 0; i < n; i++) {
      b[i] = dot(this.cols[i], this.y, this.w);
      for (let j = 0; j <= i; j++) {
        const v = this.gramCache(i, j);
        a[i * n + j] = v;
        a[j * n + i] = v;
      }
    }
    this.coef = solve(a, b, n);
    this.res = Float64Array.from(this.y);
    for (let i = 0; i < n; i++) {
      const c = this.cols[i];
      const k = this.coef[i];
      for (let s = 0; s < c.length; s++) this.res[s] -= k * c[s];
    }
  }

  gramCache(i, j) {
    if (!this.gram) this.gram = new Map();
    const key = i * 100000 + j;
    let v = this.gram.get(key);
    if (v === undefined) {
      v = dot(this.cols[i], this.cols[j], this.w);
      this.gram.set(key, v);
    }
    return v;
  }

  // Share of the residual's weighted square that the columns would take.
  gain(cols) {
    if (cols.length === 1) {
      const c = cols[0];
      const cc = dot(c, c, this.w);
      if (cc <= 0) return 0;
      const r = dot(c, this.res, this.w);
      return r * r / cc;
    }
    const [c, s] = cols;
    const a11 = dot(c, c, this.w);
    const a12 = dot(c, s, this.w);
    const a22 = dot(s, s, this.w);
    const b1 = dot(c, this.res, this.w);
    const b2 = dot(s, this.res, this.w);
    const det = a11 * a22 - a12 * a12;
    if (det <= 1e-12 * a11 * a22) return 0;
    const x1 = (b1 * a22 - b2 * a12) / det;
    const x2 = (a11 * b2 - a12 * b1) / det;
    return x1 * b1 + x2 * b2;
  }

  rms() {
    let s = 0;
    let ws = 0;
    for (let i = 0; i < this.res.length; i++) {
      const w = this.w ? this.w[i] : 1;
      s += w * this.res[i] * this.res[i];
      ws += w;
    }
    return Math.sqrt(s / ws);
  }

  // Coefficients of the columns owned by one term.
  coefficientsOf(term) {
    const out = [];
    for (let i = 0; i < this.cols.length; i++) if (this.owner[i] === term) out.push(this.coef[i]);
    return out;
  }
}

// candidates: array of opaque terms; quantities: array of quantity specs whose
// `columns(term)` give a term's sample columns. allowed(term, chosen) may veto
// a candidate. Returns the chosen terms in order and the fitted quantities.
export function greedyFit({ candidates, quantities, count, allowed, polyColumns, log }) {
  const qs = quantities.map((q) => new Quantity({ ...q, polyColumns }));
  const chosen = [];
  const remaining = new Set(candidates.keys());
  while (chosen.length < count && remaining.size > 0) {
    let best = -1;
    let bestGain = -1;
    for (const ci of remaining) {
      const term = candidates[ci];
      if (allowed && !allowed(term, chosen, count - chosen.length)) continue;
      let g = 0;
      for (const q of qs) if (q.weight > 0) g += q.weight * q.gain(q.columns(term));
      if (g > bestGain) {
        bestGain = g;
        best = ci;
      }
    }
    if (best < 0) break;
    remaining.delete(best);
    const term = candidates[best];
    chosen.push(term);
    for (const q of qs) {
      for (const c of q.columns(term)) q.addColumn(c, term);
      q.refit();
    }
    if (log) log(chosen.length, term, qs.map((q) => q.rms()));
  }
  return { chosen, quantities: qs };
}

// Polynomial columns 1, u, u^2, ... in u = scaled time in [-1, 1].
export function polynomialColumns(u, degree) {
  const out = [];
  for (let d = 0; d <= degree; d++) out.push(Float64Array.from(u, (x) => x ** d));
  return out;
}

// Deterministic uniform numbers in [0, 1) (mulberry32).
export function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6D2B79F5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
