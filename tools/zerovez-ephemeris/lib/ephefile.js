'use strict';
// The ephemeris file format: one file per 100,000 days, a record every 80 days
// at JD n * 100000 + 80 r + 0.5 (1250 records a file), each body a triple of
// big-endian signed 32-bit integers: heliocentric longitude in 0.001", radius
// and height above the ecliptic in 1e-7 AU (mean ecliptic and equinox of date).

const fs = require('fs');
const path = require('path');

const RECORDS_PER_FILE = 1250;
const STEP = 80;
const DAYS_PER_FILE = 100000;

function fileName(prefix, n) {
  return n >= 0 ? prefix + n : prefix + 'M' + -n;
}

function recordJd(n, r) {
  return n * DAYS_PER_FILE + STEP * r + 0.5;
}

function toInt32(x, what) {
  const v = Math.round(x);
  if (!Number.isFinite(v) || v > 0x7fffffff || v < -0x80000000) throw new Error('value out of range: ' + what + ' ' + x);
  return v;
}

// Encodes one body's position { lon (rad), lat (rad), r (AU) } as its triple.
function encode(pos) {
  let lonDeg = (pos.lon * 180) / Math.PI;
  lonDeg %= 360;
  if (lonDeg < 0) lonDeg += 360;
  let lon = toInt32(lonDeg * 3600000, 'longitude');
  if (lon >= 1296000000) lon -= 1296000000;
  return [lon, toInt32(pos.r * 1e7, 'radius'), toInt32(pos.r * Math.sin(pos.lat) * 1e7, 'height')];
}

// Writes file n of a family; bodiesAt(jd) gives the positions of the family's
// bodies at the record's moment, in file order.
function writeFile(dir, prefix, n, bodiesAt) {
  let buf = null;
  let recSize = 0;
  for (let r = 0; r < RECORDS_PER_FILE; r++) {
    const triples = bodiesAt(recordJd(n, r)).map(encode).flat();
    if (!buf) {
      recSize = triples.length * 4;
      buf = Buffer.alloc(recSize * RECORDS_PER_FILE);
    }
    triples.forEach((v, i) => buf.writeInt32BE(v, r * recSize + i * 4));
  }
  const file = path.join(dir, fileName(prefix, n));
  fs.writeFileSync(file, buf);
  return file;
}

// Reads the record at JD jd (a tabulated moment) of a family: an array of
// [lon deg, r AU, z AU] per body.
const readCache = new Map();

function readRecord(dir, prefix, bodies, jd) {
  const J = Math.floor(jd);
  const n = Math.floor(J / DAYS_PER_FILE);
  const file = path.join(dir, fileName(prefix, n));
  if (!readCache.has(file)) readCache.set(file, fs.readFileSync(file));
  const buf = readCache.get(file);
  const recSize = bodies * 12;
  const off = Math.floor((J - n * DAYS_PER_FILE) / STEP) * recSize;
  const out = [];
  for (let b = 0; b < bodies; b++) {
    out.push([
      buf.readInt32BE(off + b * 12) / 3600000.0,
      buf.readInt32BE(off + b * 12 + 4) / 10000000.0,
      buf.readInt32BE(off + b * 12 + 8) / 10000000.0,
    ]);
  }
  return out;
}

module.exports = { RECORDS_PER_FILE, STEP, DAYS_PER_FILE, fileName, recordJd, encode, writeFile, readRecord };
