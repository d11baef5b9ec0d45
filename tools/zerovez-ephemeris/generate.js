'use strict';
// Writes the ephemeris files of the outer planets (LRZ5_n) and of Chiron
// (CHI_n) into zerovez/ephe/ and the reference positions of the accuracy test
// into zerovez/tests/, from independent references: VSOP87D (astronomia),
// ELP/MPP02 (astronomia), Pluto of astronomy-engine, and a numerical
// integration of Chiron's orbit.
//
// Regenerate every file byte for byte, from this folder:
//   npm ci && node generate.js
// Parts: node generate.js outer | chiron | reference | verify

const path = require('path');
const fs = require('fs');
const ephefile = require('./lib/ephefile');
const outer = require('./lib/outer');

const ROOT = path.resolve(__dirname, '..', '..');
const EPHE_DIR = path.join(ROOT, 'zerovez', 'ephe');
const OUTER_FILES = [17, 27];
const CHIRON_FILES = [20, 27];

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
  verify: () => require('./lib/verify').verifyOuter(EPHE_DIR, OUTER_FILES),
};

const which = process.argv.slice(2);
for (const name of which.length ? which : ['outer', 'chiron', 'reference', 'verify']) {
  if (!steps[name]) throw new Error('unknown step ' + name);
  steps[name]();
}
