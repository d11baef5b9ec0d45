// Writes model/tests/horoscope_cases.inc: for each birth of the table below, the
// moment in universal time, the geocentric apparent longitudes and daily speeds
// of the Sun, Moon, Mercury to Pluto and the mean node, the local sidereal time,
// and the Ascendant, Midheaven and Placidus cusps 11, 12, 2, 3.
//
// Positions come from astronomy-engine (light time and aberration, true ecliptic
// and equinox of date), taken at the universal time of the birth: the engine
// adds its own delta T, so the table does not lean on the planet library's.
// Speeds are central differences over one day. The mean node is Meeus's polynomial (Astronomical
// Algorithms, 2nd ed., 47.7). The sidereal time is astronomy-engine's apparent
// Greenwich sidereal time plus the longitude; the cusps follow from their
// geometric definitions with the program's fixed obliquity of 23.45 degrees.
//
// Run: npm ci && node generate.js > ../../model/tests/horoscope_cases.inc
'use strict';
const A = require('astronomy-engine');

const D = Math.PI / 180;
const Obliquity = 23.45 * D;

// Clock time and the offset in minutes that the birth's time kind and zone
// meridian give (universal time = clock time - offset); dates of the Julian
// calendar are given with their Gregorian equivalent for the computation.
const cases = [
  { name: 'Normal time, Ulm 1879', kind: 1, greg: 1, date: [1879, 3, 14], clock: [11, 30],
    meridian: 10, lon: 9.983333, lat: 48.4, offset: 40, gregDate: [1879, 3, 14] },
  { name: 'Summer time, Zurich 1990', kind: 2, greg: 1, date: [1990, 7, 15], clock: [14, 30],
    meridian: 15, lon: 8.541667, lat: 47.376944, offset: 120, gregDate: [1990, 7, 15] },
  { name: 'War time, London 1944', kind: 3, greg: 1, date: [1944, 6, 6], clock: [9, 0],
    meridian: 0, lon: -0.127778, lat: 51.507222, offset: 120, gregDate: [1944, 6, 6] },
  { name: 'GMT clock, Buenos Aires 1985', kind: 4, greg: 1, date: [1985, 11, 20], clock: [3, 15],
    meridian: -45, lon: -58.381667, lat: -34.603611, offset: 0, gregDate: [1985, 11, 20] },
  // 1 March 1900 of the Julian calendar is 14 March 1900 of the Gregorian one;
  // the local morning lies after the Julian leap day 29 February 1900.
  { name: 'Julian calendar, St Petersburg 1900', kind: 1, greg: 0, date: [1900, 3, 1],
    clock: [9, 0], meridian: 30, lon: 30.335, lat: 59.934167, offset: 120,
    gregDate: [1900, 3, 14] },
];

const bodies = [A.Body.Sun, A.Body.Moon, A.Body.Mercury, A.Body.Venus, A.Body.Mars,
  A.Body.Jupiter, A.Body.Saturn, A.Body.Uranus, A.Body.Neptune, A.Body.Pluto];

function norm360(x) { return ((x % 360) + 360) % 360; }
function diff(a, b) { let d = norm360(a - b); return d >= 180 ? d - 360 : d; }

// utDays: universal time in days since J2000.
function longitude(body, utDays) {
  return A.Ecliptic(A.GeoVector(body, A.MakeTime(utDays), true)).elon;
}

function meanNode(utDays) {
  const T = A.MakeTime(utDays).tt / 36525;
  return norm360(125.0445479 - 1934.1362891 * T + 0.0020754 * T * T + T * T * T / 467441 -
                 T * T * T * T / 60616000);
}

// Ecliptic longitude of the point with right ascension ra on the ecliptic.
function eclipticOfRa(ra) {
  return norm360(Math.atan2(Math.sin(ra * D), Math.cos(ra * D) * Math.cos(Obliquity)) / D);
}

function declinationOf(lambda) {
  return Math.asin(Math.sin(lambda * D) * Math.sin(Obliquity)) / D;
}

// Diurnal semi-arc in degrees of a point of declination dec at latitude lat.
function semiArc(dec, lat) {
  return Math.acos(-Math.tan(lat * D) * Math.tan(dec * D)) / D;
}

// Placidus cusp: the ecliptic point whose right ascension lies raOf(semi-arc)
// from the Midheaven's, solved by iteration on the point's own declination.
function placidus(ramc, lat, raOf) {
  let lambda = eclipticOfRa(ramc);
  for (let i = 0; i < 200; i++)
    lambda = eclipticOfRa(ramc + raOf(semiArc(declinationOf(lambda), lat)));
  return lambda;
}

function cusps(lstHours, lat) {
  const ramc = lstHours * 15;
  const r = ramc * D;
  const asc = norm360(Math.atan2(Math.cos(r), -(Math.sin(r) * Math.cos(Obliquity) +
                                                 Math.tan(lat * D) * Math.sin(Obliquity))) / D);
  const mc = eclipticOfRa(ramc);
  return {
    asc, mc,
    c11: placidus(ramc, lat, (sda) => sda / 3),
    c12: placidus(ramc, lat, (sda) => 2 * sda / 3),
    c2: placidus(ramc, lat, (sda) => 180 - 2 * (180 - sda) / 3),
    c3: placidus(ramc, lat, (sda) => 180 - (180 - sda) / 3),
  };
}

const f = (x, n) => x.toFixed(n);
const out = [];
out.push('// Written by tools/horoscope-cases/generate.js from astronomy-engine 2.1.19;');
out.push('// see there for the method. Degrees, hours and degrees per day.');
for (const c of cases) {
  const [y, m, d] = c.gregDate;
  const ut = new Date(Date.UTC(y, m - 1, d, c.clock[0], c.clock[1]) - c.offset * 60000);
  if (y < 1970) { /* Date.UTC handles these years in the proleptic Gregorian calendar */ }
  const utTime = A.MakeTime(ut);
  const jdUt = utTime.ut + 2451545.0;
  const utDays = utTime.ut;
  const lons = [], speeds = [];
  for (const b of bodies) {
    lons.push(longitude(b, utDays));
    speeds.push(diff(longitude(b, utDays + 0.5), longitude(b, utDays - 0.5)));
  }
  lons.push(meanNode(utDays));
  speeds.push(diff(meanNode(utDays + 0.5), meanNode(utDays - 0.5)));
  const lst = norm360((A.SiderealTime(utTime) + c.lon / 15) * 15) / 15;
  const h = cusps(lst, c.lat);
  out.push(`// ${c.name}: ${ut.toISOString()} UT`);
  out.push(`{"${c.name}", ${c.kind}, ${c.greg}, {${c.date.join(', ')}}, {${c.clock.join(', ')}}, ` +
           `${c.meridian}, ${c.lon}, ${c.lat},`);
  out.push(` ${f(jdUt, 8)}, ${f(lst, 8)},`);
  out.push(` {${lons.map((x) => f(x, 6)).join(', ')}},`);
  out.push(` {${speeds.map((x) => f(x, 6)).join(', ')}},`);
  out.push(` {${[h.asc, h.mc, h.c11, h.c12, h.c2, h.c3].map((x) => f(x, 6)).join(', ')}}},`);
}
process.stdout.write(out.join('\n') + '\n');
