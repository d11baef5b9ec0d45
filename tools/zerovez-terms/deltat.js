// Delta T at the start of each year 1637 to 2000, in 0.01 s.
//
// Source: the polynomial expressions of Espenak and Meeus (NASA, 2006, from
// the values of Morrison and Stephenson 2004 and the observed series), as the
// npm package astronomy-engine implements them (DeltaT_EspenakMeeus),
// evaluated at January 1.0 of each Gregorian year. The half-yearly historic
// series that astronomia ships (USNO) is not used: before 1800 it departs
// from the course the table must follow (about 21 s in 1700, not 9 s).
//
// Anchors: the library's fixed rows, 9.00 s over 1692-1707, the minimum
// -6.64 s in 1893 and the steps of 0.50 s from 1990 (56.90 s) to 2000 (61.90 s).
// The difference between anchor and source is interpolated linearly between
// neighbouring anchors and added to the source, so that every anchor holds
// exactly and the course between anchors is the source's. The result is then
// checked against the course the table must follow.

import { DeltaT_EspenakMeeus } from 'astronomy-engine';

export const FIRST_YEAR = 1637;
export const LAST_YEAR = 2000;

const FIXED = new Map([
  [1637, 6780], [1700, 900], [1800, 1370], [1870, 161], [1900, -272],
  [1902, -2], [1949, 2871], [1950, 2915], [1999, 6140], [2000, 6190],
]);

function anchors() {
  const a = new Map(FIXED);
  for (let y = 1692; y <= 1707; y++) a.set(y, 900);
  a.set(1893, -664);
  for (let y = 1990; y <= 2000; y++) a.set(y, 5690 + 50 * (y - 1990));
  for (const [y, v] of FIXED) {
    if (a.get(y) !== v) throw new Error(`anchor ${y} contradicts a fixed row`);
  }
  return [...a.entries()].sort((p, q) => p[0] - q[0]);
}

// Julian day of January 1.0 of a Gregorian year.
function januaryFirst(year) {
  const u = year - 1;
  const jd = Math.floor((u + 4712) * 365.25) + Math.floor(30.6 * 14 + 0.000001) + 1 - 63.5;
  return jd - (Math.floor(u / 100) - Math.floor(u / 400)) + 2;
}

export function sourceSeconds(year) {
  return DeltaT_EspenakMeeus(januaryFirst(year) - 2451545.0);
}

export function deltaTTable() {
  const a = anchors();
  const out = [];
  for (let y = FIRST_YEAR; y <= LAST_YEAR; y++) {
    let k = 0;
    while (k < a.length - 1 && a[k + 1][0] <= y) k++;
    const [y0, v0] = a[k];
    let value;
    if (y === y0) {
      value = v0;
    } else {
      const [y1, v1] = a[k + 1];
      const c0 = v0 - 100 * sourceSeconds(y0);
      const c1 = v1 - 100 * sourceSeconds(y1);
      const c = c0 + (c1 - c0) * (y - y0) / (y1 - y0);
      value = Math.round(100 * sourceSeconds(y) + c);
    }
    out.push(value);
  }
  checkCourse(out);
  return out;
}

function checkCourse(dt) {
  const at = (y) => dt[y - FIRST_YEAR];
  const fail = (what) => {
    throw new Error(`delta T table: ${what}`);
  };
  if (dt.length !== LAST_YEAR - FIRST_YEAR + 1) fail('wrong length');
  for (const [y, v] of FIXED) if (at(y) !== v) fail(`row ${y}`);
  for (let y = FIRST_YEAR; y < 1692; y++) if (!(at(y + 1) < at(y))) fail(`no fall at ${y}`);
  for (let y = 1692; y <= 1707; y++) if (at(y) !== 900) fail(`not 9.00 s in ${y}`);
  for (let y = 1775; y <= 1791; y++) if (Math.abs(at(y) - 1700) > 100) fail(`not about 17 s in ${y}`);
  for (let y = 1872; y <= 1902; y++) if (!(at(y) < 0)) fail(`not negative in ${y}`);
  for (let y = FIRST_YEAR; y < 1872; y++) if (at(y) < 0) fail(`negative before 1872 (${y})`);
  for (let y = 1903; y <= LAST_YEAR; y++) if (at(y) < 0) fail(`negative after 1902 (${y})`);
  for (let y = FIRST_YEAR; y <= LAST_YEAR; y++) if (y !== 1893 && !(at(y) > at(1893))) fail(`minimum not in 1893 (${y})`);
  if (at(1893) !== -664) fail('minimum');
  for (let y = 1990; y < 2000; y++) if (at(y + 1) - at(y) !== 50) fail(`step ${y}`);
  for (const v of dt) if (!Number.isInteger(v) || v < -32768 || v > 32767) fail('not a 16-bit integer');
}
