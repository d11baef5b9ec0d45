// Builds resources/fonts/veroz.ttf, the symbol font with the face name VEROZ,
// from the astrological symbols of DejaVu Sans. Run: npm install && node make-font.js
// (or --check to compare with the committed file). The output depends only on
// DejaVu Sans and opentype.js, so a run regenerates the font byte for byte.
//
// Character codes: signs Aries..Pisces at 'A'..'L'; Sun..Pluto at 'Q'..'Z'; the
// node at '<'; ascendant 'a', midheaven 'b'; the aspects conjunction,
// opposition, square, trine, semi-sextile, quincunx, sextile, semi-square,
// sesquiquadrate, biquintile, quintile at 33..43; the digits and the blank as in
// DejaVu Sans.
'use strict';

const fs = require('fs');
const path = require('path');
const opentype = require('opentype.js');

const SOURCE = process.env.DEJAVU_SANS || '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
const OUTPUT = path.join(__dirname, '..', '..', 'resources', 'fonts', 'veroz.ttf');
// A fixed creation time (2024-01-01 00:00 UTC) keeps the output reproducible.
const CREATED = Date.UTC(2024, 0, 1) / 1000;

const src = opentype.loadSync(SOURCE);
const STROKE = 150;  // width of the strokes we draw ourselves, font units

function sourcePath(codePoint) {
  const g = src.charToGlyph(String.fromCodePoint(codePoint));
  if (!g || g.index === 0) throw new Error('DejaVu Sans has no U+' + codePoint.toString(16));
  return g;
}

// Appends the outline of a source glyph, scaled by s and moved by (dx, dy).
function addGlyph(target, codePoint, s, dx, dy) {
  const g = sourcePath(codePoint);
  for (const c of g.path.commands) {
    const m = {type: c.type};
    for (const [kx, ky] of [['x', 'y'], ['x1', 'y1'], ['x2', 'y2']]) {
      if (c[kx] !== undefined) {
        m[kx] = Math.round(c[kx] * s + dx);
        m[ky] = Math.round(c[ky] * s + dy);
      }
    }
    target.commands.push(m);
  }
  return g.advanceWidth * s;
}

// A straight stroke from (x1, y1) to (x2, y2) as a closed, counter-clockwise quad.
function addStroke(target, x1, y1, x2, y2, width) {
  const len = Math.hypot(x2 - x1, y2 - y1);
  const nx = (-(y2 - y1) / len) * width / 2;
  const ny = ((x2 - x1) / len) * width / 2;
  const pts = [[x1 - nx, y1 - ny], [x2 - nx, y2 - ny], [x2 + nx, y2 + ny], [x1 + nx, y1 + ny]];
  target.moveTo(Math.round(pts[0][0]), Math.round(pts[0][1]));
  for (const p of pts.slice(1)) target.lineTo(Math.round(p[0]), Math.round(p[1]));
  target.close();
}

function copied(codePoint) {
  return (p) => addGlyph(p, codePoint, 1, 0, 0);
}

// Two letters side by side at 70 %, as the ascendant's "AC" and the midheaven's "MC".
function letters(a, b) {
  return (p) => {
    const s = 0.7;
    const w = addGlyph(p, a.codePointAt(0), s, 60, 0);
    return 60 + w + addGlyph(p, b.codePointAt(0), s, 60 + w, 0) + 60;
  };
}

// The sextile: three strokes through one centre, vertical and at 30 and 150 degrees.
function sextile(p) {
  const cx = 750, cy = 700, r = 620;
  for (const deg of [90, 30, 150]) {
    const a = deg * Math.PI / 180;
    addStroke(p, cx - r * Math.cos(a), cy - r * Math.sin(a), cx + r * Math.cos(a),
              cy + r * Math.sin(a), STROKE);
  }
  return 1500;
}

// The sesquiquadrate: a square standing on the corner of a semi-square angle.
function sesquiquadrate(p) {
  const w = addGlyph(p, 0x2220, 0.8, 0, 0);
  const x0 = 560, y0 = 760, side = 520;
  addStroke(p, x0, y0, x0 + side, y0, STROKE);
  addStroke(p, x0 + side, y0, x0 + side, y0 + side, STROKE);
  addStroke(p, x0 + side, y0 + side, x0, y0 + side, STROKE);
  addStroke(p, x0, y0 + side, x0, y0, STROKE);
  return Math.max(w, x0 + side + 200);
}

// The biquintile: "bQ" at 70 %.
function biquintile(p) { return letters('b', 'Q')(p); }

const glyphs = [
  // [character code, glyph name, builder]
  [32, 'space', (p) => sourcePath(0x20).advanceWidth],
  [33, 'conjunction', copied(0x260C)],
  [34, 'opposition', copied(0x260D)],
  [35, 'square', copied(0x25A1)],
  [36, 'trine', copied(0x25B3)],
  [37, 'semisextile', copied(0x22BB)],
  [38, 'quincunx', copied(0x22BC)],
  [39, 'sextile', sextile],
  [40, 'semisquare', copied(0x2220)],
  [41, 'sesquiquadrate', sesquiquadrate],
  [42, 'biquintile', biquintile],
  [43, 'quintile', copied(0x51)],
  [60, 'node', copied(0x260A)],
  [97, 'ascendant', letters('A', 'C')],
  [98, 'midheaven', letters('M', 'C')],
];
for (let d = 0; d <= 9; ++d) glyphs.push([48 + d, 'digit' + d, copied(0x30 + d)]);
const signs = ['aries', 'taurus', 'gemini', 'cancer', 'leo', 'virgo', 'libra', 'scorpio',
               'sagittarius', 'capricorn', 'aquarius', 'pisces'];
signs.forEach((n, k) => glyphs.push([65 + k, n, copied(0x2648 + k)]));
const planets = [['sun', 0x2609], ['moon', 0x263D], ['mercury', 0x263F], ['venus', 0x2640],
                 ['mars', 0x2642], ['jupiter', 0x2643], ['saturn', 0x2644],
                 ['uranus', 0x2645], ['neptune', 0x2646], ['pluto', 0x2647]];
planets.forEach(([n, cp], k) => glyphs.push([81 + k, n, copied(cp)]));
glyphs.sort((a, b) => a[0] - b[0]);

const notdef = new opentype.Path();
addStroke(notdef, 200, 0, 200, 1400, 100);
addStroke(notdef, 200, 1400, 1000, 1400, 100);
addStroke(notdef, 1000, 1400, 1000, 0, 100);
addStroke(notdef, 1000, 0, 200, 0, 100);
const out = [new opentype.Glyph({name: '.notdef', unicode: 0, advanceWidth: 1200, path: notdef})];
for (const [code, name, build] of glyphs) {
  const p = new opentype.Path();
  const advance = Math.round(build(p));
  out.push(new opentype.Glyph({name, unicode: code, advanceWidth: advance, path: p}));
}

const font = new opentype.Font({
  familyName: 'VEROZ',
  styleName: 'Regular',
  unitsPerEm: src.unitsPerEm,
  ascender: src.ascender,
  descender: src.descender,
  createdTimestamp: CREATED,
  version: '1.0',
  copyright: 'Glyphs from DejaVu Sans. Copyright (c) 2003 by Bitstream, Inc. All Rights ' +
             'Reserved. Bitstream Vera is a trademark of Bitstream, Inc. DejaVu changes are ' +
             'in public domain.',
  license: 'Bitstream Vera Fonts licence, as DejaVu Sans',
  glyphs: out,
});
// The line metrics of DejaVu Sans, so that the cell is the same whichever of
// them a renderer reads.
font.tables.os2 = {
  usWinAscent: src.tables.os2.usWinAscent,
  usWinDescent: src.tables.os2.usWinDescent,
  sTypoLineGap: src.tables.os2.sTypoLineGap,
};
// opentype.js stamps the modification time with the clock; hold the clock at
// the creation time while it writes.
const RealDate = Date;
global.Date = class extends RealDate {
  constructor(...args) { if (args.length === 0) super(CREATED * 1000); else super(...args); }
};
const bytes = Buffer.from(font.toArrayBuffer());
global.Date = RealDate;

if (process.argv.includes('--check')) {
  const committed = fs.readFileSync(OUTPUT);
  if (!committed.equals(bytes)) {
    console.error('veroz.ttf differs from what the tool makes');
    process.exit(1);
  }
  console.log('veroz.ttf is up to date (' + bytes.length + ' bytes)');
} else {
  fs.mkdirSync(path.dirname(OUTPUT), {recursive: true});
  fs.writeFileSync(OUTPUT, bytes);
  console.log('wrote ' + OUTPUT + ' (' + bytes.length + ' bytes, ' + out.length + ' glyphs)');
}
