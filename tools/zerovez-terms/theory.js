// The planet library's analytic theory without its tables of periodic terms:
// mean elements, the Kepler ellipse, the long-period and the fixed terms, and
// the Moon's construction around its series. Written to match the C++ code
// step by step, so that a residual against a reference is what the tables
// must carry.

export const DEG = 0.0174532925199433;
export const RAD = 57.2957795130823;
export const JD_AD_ZERO = 2433282.0;

export function mod8360(x) {
  if (x >= 0 && x < 360) return x;
  return x - Math.floor(x / 360) * 360;
}

export function smod8360(x) {
  if (x >= 360) return x - 360;
  if (x < 0) return x + 360;
  return x;
}

// Mean elements, body order Earth, Moon, Mercury, Venus, Mars.
const pd = [
  { axis: 1.00000023, period: 365.25636042, epoch: -18262.0, lg0: 99.696678, lg1: 0.9856473354, lg2: 1.089, lg3: 0,
    pe0: 101.220833, pe1: 6189.03, pe2: 1.63, pe3: 0.012, ex0: 0.01675104, ex1: -4.18e-05, ex2: -1.26e-07,
    kn0: 0, kn1: 0, kn2: 0, kn3: 0, in0: 0, in1: 0, in2: 0 },
  { axis: 0.0025955307, period: 27.321661, epoch: -18262.0, lg0: 270.4337361, lg1: 13.1763965445281, lg2: -5.86, lg3: 0.0068,
    pe0: 334.329556, pe1: 14648522.52, pe2: -37.17, pe3: -0.045, ex0: 0.054900489, ex1: 0, ex2: 0,
    kn0: 259.183275, kn1: -6962911.23, kn2: 7.48, kn3: 0.008, in0: 5.145388889, in1: 0, in2: 0 },
  { axis: 0.3870986, period: 87.969252, epoch: -18262.0, lg0: 178.179078, lg1: 4.0923770233, lg2: 1.084, lg3: 0,
    pe0: 75.89969722, pe1: 5599.76, pe2: 1.061, pe3: 0, ex0: 0.20561421, ex1: 2.046e-05, ex2: -3e-08,
    kn0: 47.145944444, kn1: 4266.75, kn2: 0.626, kn3: 0, in0: 7.0028805555, in1: 6.699, in2: -0.066 },
  { axis: 0.72333162, period: 224.700726, epoch: -18262.0, lg0: 342.767053, lg1: 1.6021687039, lg2: 1.1148, lg3: 0,
    pe0: 130.16383333, pe1: 5068.93, pe2: -3.515, pe3: 0, ex0: 0.00682069, ex1: -4.774e-05, ex2: 9.1e-08,
    kn0: 75.7796472223, kn1: 3239.46, kn2: 1.476, kn3: 0, in0: 3.3936305555, in1: 3.621, in2: 0.0035 },
  { axis: 1.523691462, period: 686.9296097, epoch: -18262.0, lg0: 293.74762778, lg1: 0.524071163814, lg2: 1.1184, lg3: 0,
    pe0: 334.21820278, pe1: 6626.73, pe2: 0.4675, pe3: -0.0043, ex0: 0.0933129, ex1: 9.2064e-05, ex2: -7.7e-08,
    kn0: 48.786441667, kn1: 2775.57, kn2: -0.005, kn3: -0.0192, in0: 1.85033333, in1: -2.43, in2: 0.0454 },
];

// Mean anomalies of the perturbers: degrees at JD 2396758.0, degrees per Julian year.
const sd = [
  [114.5, 585.17493], [109.856, 191.39977], [148.031, 30.34583], [284.716, 12.21794],
  [114.508, 585.17656], [-0.56, 359.99213], [148.03, 30.34743], [284.72, 12.2196],
  [248.07, 1494.726615], [359.44, 359.993595], [109.86, 191.402867], [148.02, 30.34893],
  [114.503, 585.173715], [359.444, 359.989285], [148.021, 30.34462], [284.716, 12.21669],
  [148.0315, 30.34906264], [284.7158, 12.22117085], [220.1695, 4.284931111], [291.8024, 2.184704167],
];

// Library body index of each planet number handled by the theory.
export const EARTH = 0, MOON = 1, MERCURY = 2, VENUS = 3, MARS = 4;

// State of one moment, as the library's HELUP leaves it.
export function helup(jdAd) {
  const el = [];
  for (let b = 0; b < 5; b++) {
    const d = pd[b];
    const td = jdAd - d.epoch;
    const ti = td / 36525;
    const ti2 = ti * ti;
    const tj1 = ti / 3600;
    const tj2 = ti * tj1;
    const tj3 = ti * tj2;
    const e = { tj: ti };
    e.lg = mod8360(d.lg0 + d.lg1 * td + d.lg2 * tj2 + d.lg3 * tj3);
    e.pe = mod8360(d.pe0 + d.pe1 * tj1 + d.pe2 * tj2 + d.pe3 * tj3);
    e.ex = d.ex0 + d.ex1 * ti + d.ex2 * ti2;
    e.kn = mod8360(d.kn0 + d.kn1 * tj1 + d.kn2 * tj2 + d.kn3 * tj3);
    e.in = d.in0 + d.in1 * tj1 + d.in2 * tj2;
    e.ma = smod8360(e.lg - e.pe);
    el.push(e);
  }
  const t = (jdAd + 36524.0) / 365.25;
  const sa = sd.map(([sd0, sd1]) => mod8360(sd0 + sd1 * t));
  return { jdAd, el, sa };
}

function fnu(t, ex, err) {
  const m = t * DEG;
  let e = m;
  const errRad = err * DEG;
  let delta = 1.0;
  while (Math.abs(delta) >= errRad) {
    delta = (ex * Math.sin(e) + m - e) / (1 - ex * Math.cos(e));
    e += delta;
  }
  return e;
}

// Heliocentric longitude (degrees) and radius (AU) of the Earth or an inner
// planet before the table is added; lk (arc seconds) and rk (1e-9 of log10 of
// the radius) are the fixed terms that the library adds with the table, and
// man the mean anomaly (degrees) the table's arguments use.
export function helWithoutTable(state, planet) {
  const e = state.el[planet];
  const d = pd[planet];
  const sini = Math.sin(e.in * DEG);
  const cosi = Math.cos(e.in * DEG);
  const q = Math.sqrt((1 + e.ex) / (1 - e.ex));
  let man = e.ma;
  const T = e.tj;
  const sind = (x) => Math.sin(x * DEG);
  if (planet === EARTH) {
    man += (0.266 * sind(119 * T + 31.8) + 6.4 * sind(20.2 * T + 231.19)
      + (1.882 - 0.016 * T) * sind(150.27 * T + 57.24)) / 3600;
  } else if (planet === MARS) {
    man += (0.606 * sind(119.051 * T + 212.87) + 52.49 * sind(19.771 * T + 47.48)
      + 0.319 * sind(773.444 * T + 116.88) + 0.13 * sind(163 * T + 74) + 0.28 * sind(40.8 * T + 300)
      - (13.5 * T + 37.05)) / 3600;
  }
  const E = fnu(man, e.ex, 3e-7);
  const cosE = Math.cos(E);
  const h = 1 - e.ex * cosE;
  const ar = d.axis * h;
  const nu = Math.abs(Math.PI - E) < 1e-10 ? E : 2 * Math.atan(q * Math.tan(E / 2));
  const v = smod8360(e.pe + nu * RAD - e.kn);
  let lon;
  if (sini === 0 || Math.abs(v - 90) < 1e-10 || Math.abs(v - 270) < 1e-10) {
    lon = v;
  } else {
    lon = Math.atan(Math.tan(v * DEG) * cosi) * RAD;
    if (v > 90 && v < 270) lon += 180;
  }
  const al = smod8360(e.kn + lon);
  const az = ar * Math.sin(v * DEG) * sini;

  let lk = 0;
  let rk = 0;
  if (planet === EARTH) {
    const moon = state.el[MOON];
    const D = smod8360(moon.lg - e.lg + 180) * DEG;
    const Mm = moon.ma * DEG;
    const Me = e.ma * DEG;
    const U = 2 * (e.lg - 180 - moon.kn) * DEG;
    const s = Math.sin;
    const c = Math.cos;
    lk = 6.454 * s(D) + 0.013 * s(3 * D) + 0.177 * s(D + Mm) - 0.424 * s(D - Mm) + 0.039 * s(3 * D - Mm)
      - 0.064 * s(D + Me) + 0.172 * s(D - Me) - 0.013 * s(D - Mm - Me) - 0.013 * s(U)
      + 0.202 * sind(893.3 * T + 315.6);
    rk = 13360 * c(D) + 30 * c(3 * D) + 370 * c(D + Mm) - 1330 * c(D - Mm) + 80 * c(3 * D - Mm)
      - 140 * c(D + Me) + 360 * c(D - Me) - 30 * c(D - Mm - Me) + 30 * c(U);
  } else if (planet === VENUS) {
    lk = (2.761 - 0.22 * T) * sind(150.27 * T + 237.24) + 0.269 * sind(119.05 * T + 212.2)
      - 0.208 * sind(1223.5 * T + 175.8);
  }
  return { al, ar, az, lk, rk, man };
}

// The table's sums, added as the library's disturb() does.
export function disturb(table, sa, man, lk, rk) {
  for (const row of table) {
    const arg = row.j * sa[row.k] + row.i * man;
    lk += row.lampl * Math.cos((row.lphase - arg) * DEG);
    rk += row.rampl * Math.cos((row.rphase - arg) * DEG);
  }
  return { lk, rk };
}

export function helWithTable(state, planet, table) {
  const h = helWithoutTable(state, planet);
  const { lk, rk } = disturb(table, state.sa, h.man, h.lk, h.rk);
  return { al: h.al + lk / 3600, ar: h.ar * Math.pow(10, rk * 1e-9), az: h.az };
}

const rev = (x) => Math.sin(6.283185307179588 * x);
const revc = (x) => Math.cos(6.283185307179588 * x);

// The Moon's arguments and everything of its construction but the series.
export function moonFrame(state) {
  const moon = state.el[MOON];
  const earth = state.el[EARTH];
  const t = moon.tj * 36525;
  const tb = t * 1e-12;
  const tc = t * t * 1e-16;
  const a1 = rev(0.53733431 - 10104982 * tb + 191 * tc);
  const a2 = rev(0.71995354 - 147094228 * tb + 43 * tc);
  const c2 = revc(0.71995354 - 147094228 * tb + 43 * tc);
  const a3 = rev(0.14222222 + 1536238 * tb);
  const a4 = rev(0.48398132 - 147269147 * tb + 43 * tc);
  const c4 = revc(0.48398132 - 147269147 * tb + 43 * tc);
  const a5 = rev(0.52453688 - 147162675 * tb + 43 * tc);
  const a6 = rev(0.84536324 - 11459387 * tb);
  const a7 = rev(0.23363774 + 1232723 * tb + 191 * tc);
  const a8 = rev(0.5875 + 9050118 * tb);
  const a9 = rev(0.61043085 - 67718733 * tb);
  const dlm = 0.84 * a3 + 0.31 * a7 + 14.27 * a1 + 7.261 * a2 + 0.282 * a4 + 0.237 * a6;
  const dpm = -2.1 * a3 - 2.076 * a2 - 0.84 * a4 - 0.593 * a6;
  const dkm = 0.63 * a3 + 95.96 * a2 + 15.58 * a4 + 1.86 * a5;
  const dls = -6.4 * a3 - 0.27 * a8 - 1.89 * a6 + 0.2 * a9;
  const g = 1.000002708 + 139.978 * (-4.318 * c2 - 0.698 * c4) / 3600 / 360;
  const l = (moon.ma + (dlm - dpm) / 3600) * DEG;
  const ls = (earth.ma + dls / 3600) * DEG;
  const F = (moon.lg - moon.kn + (dlm - dkm) / 3600) * DEG;
  const D = (moon.lg + 180 - earth.lg + (dlm - dls) / 3600) * DEG;
  const E = 1 - 6.832e-08 * t;
  const G2 = g * g;
  const W = 0.822 * rev(0.3248 - 0.0017125594 * t) + 0.307 * rev(0.14905 - 0.0034251187 * t)
    + 0.348 * rev(0.68266 - 0.0006873156 * t) + 0.662 * rev(0.65162 + 0.0365724168 * t)
    + 0.643 * rev(0.88098 - 0.0025069941 * t) + 1.137 * rev(0.85823 + 0.036448727 * t)
    + 0.436 * rev(0.71892 + 0.036217918 * t) + 0.327 * rev(0.97639 + 0.000173491 * t);
  const s = Math.sin;
  const c = Math.cos;
  const F2 = F - 2 * D;
  const F4 = F - 4 * D;
  const N = -526.069 * s(F2) - 3.352 * s(F4) + 44.297 * s(l + F2) - 6.0 * s(l + F4) + 20.599 * s(F - l)
    - 30.598 * s(F2 - l) - 24.649 * s(F - 2 * l) - 2.0 * s(F2 - 2 * l) - 22.571 * s(ls + F2)
    + 10.985 * s(F2 - ls);
  const C = -0.725 * c(D) + 0.601 * c(2 * D) + 0.394 * c(3 * D) - 0.445 * c(4 * D + l) + 0.455 * c(D + l)
    + 5.679 * c(2 * l - 2 * D) - 1.3 * c(3 * l) - 1.302 * c(ls) - 0.416 * c(ls - 4 * D)
    - 0.74 * c(2 * ls - 2 * D) + 0.787 * c(l + ls + 2 * D) + 0.461 * c(l + ls) + 2.056 * c(l + ls - 2 * D)
    - 0.471 * c(l + ls - 4 * D) - 0.443 * c(ls - l + 2 * D) + 0.679 * c(ls - l) - 1.54 * c(ls - l - 2 * D);
  const ca = 18519.7 + C;
  const cb = -0.000336992 * ca * g * g * g;
  const cd = ca / 18519.7;
  return { lg: moon.lg, l, ls, F, D, E, G2, g, dlm, W, N, ca, cb, cd };
}

// Factor on the sine of one row, as the series applies it.
export function moonFactor(f, i1, i2) {
  let x = 1;
  if (i1 !== 0) x *= f.E;
  if (i1 === 2 || i1 === -2) x *= f.E;
  if (i2 !== 0) x *= f.G2;
  return x;
}

export function moonArg(f, r) {
  return r.i0 * f.l + r.i1 * f.ls + r.i2 * f.F + r.i3 * f.D;
}

// Longitude (degrees), latitude (degrees) and distance (AU) from the series.
export function doMoon(state, table) {
  const f = moonFrame(state);
  let L = 0;
  let S = 0;
  let P = 0;
  for (const r of table) {
    const arg = moonArg(f, r);
    const s = Math.sin(arg) * moonFactor(f, r.i1, r.i2);
    L += r.lng * s;
    S += r.lat * s;
    P += r.par * Math.cos(arg);
  }
  const al = smod8360(f.lg + (f.dlm + L + f.W) / 3600);
  const A = f.F + S / 3600 * DEG;
  const B = (f.ca * f.g * Math.sin(A) + f.cb * Math.sin(3 * A) + f.cd * f.N) / 3600;
  const ar = 8.794 / (3422.451 + P);
  return { al, lat: B, ar };
}
