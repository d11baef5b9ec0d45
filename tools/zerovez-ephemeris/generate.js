'use strict';
// Writes the ephemeris files of the outer planets (LRZ5_17 to LRZ5_27, JD
// 1,700,000 to 2,799,999) and of Chiron (CHI_21 to CHI_27, JD 2,100,000 to
// 2,799,999: 1037 to 2953) into zerovez/ephe/, and the reference positions of the accuracy
// test into zerovez/tests/reference_positions.inc.
//
// Sources, all independent of the planet library:
// - Jupiter to Neptune: the full VSOP87D series (astronomia), heliocentric,
//   mean ecliptic and equinox of date, evaluated at each record moment.
// - Pluto: astronomy-engine's heliocentric Pluto (J2000 equator), turned to
//   the J2000 ecliptic and precessed to the ecliptic and equinox of date
//   (lib/frames.js).
// - Chiron: a numerical integration of its orbit from the published
//   osculating elements (lib/chiron.js, lib/chironfiles.js); the tool prints
//   the check of the two element sets, the fit and the uncertainty reached.
// - Reference positions: VSOP87D, ELP/MPP02 and the Pluto above, in the
//   sense the library computes (lib/reference.js).
// Every file is decoded again the way the library reads it and compared with
// its source (lib/verify.js, lib/chironfiles.js).
//
// Regenerate every file byte for byte, from this folder (about 5 minutes):
//   npm ci && node generate.js
// One step alone: node generate.js outer | chiron | reference | verify

const path = require('path');
const fs = require('fs');
const ephefile = require('./lib/ephefile');
const outer = require('./lib/outer');

const ROOT = path.resolve(__dirname, '..', '..');
const EPHE_DIR = path.join(ROOT, 'zerovez', 'ephe');
const OUTER_FILES = [17, 27];
const CHIRON_FILES = [21, 27];

function writeOuter() {
  fs.mkdirSync(EPHE_DIR, { recursive: true });
  for (let n = OUTER_FILES[0]; n <= OUTER_FILES[1]; n++) {
    const f = ephefile.writeFile(EPHE_DIR, 'LRZ5_', n, outer.outerRecord);
    console.log('wrote', path.relative(ROOT, f));
  }
}

const steps = {
  outer: writeOuter,
  chiron: () => require('./lib/chironfiles').writeChiron(EPHE_DIR, CHIRON_FILES, console.log),
  reference: () => {
    const file = path.join(ROOT, 'zerovez', 'tests', 'reference_positions.inc');
    const rows = require('./lib/reftable').writeReference(file);
    console.log('wrote', path.relative(ROOT, file), 'with', rows, 'moments');
  },
  verify: () => {
    const verify = require('./lib/verify');
    verify.verifyOuter(EPHE_DIR, OUTER_FILES);
    verify.verifyReference(path.join(ROOT, 'zerovez', 'tests', 'reference_positions.inc'));
  },
};

const which = process.argv.slice(2);
for (const name of which.length ? which : ['outer', 'chiron', 'reference', 'verify']) {
  if (!steps[name]) throw new Error('unknown step ' + name);
  steps[name]();
}
