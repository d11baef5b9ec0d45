#!/usr/bin/env node
// Lays out resources/texts/Ks_Text.src, the source that tools/textpack packs
// into the evaluation-texts file, from the texts written by hand in the *.txt
// files beside it, and checks them:
//   - every key a chart can ask for has its text;
//   - no text opens with its own heading;
//   - no sentence of eight words or more stands in two texts, except the
//     refrains listed below (the aspect texts of one pair and family share
//     their text, each kind adding its own sentence);
//   - each text fits the program's 8192 characters and is plain ASCII, so its
//     bytes are the same in windows-1252.
//
// Entries in the *.txt files:  "== <heading>" and then the text; a blank line
// inside a text starts a new paragraph; lines beginning with "#" are comments.
// Headings:
//   General 1 .. General 6                   prologues (1, 2, 5) and epilogues (3, 4, 6)
//   Sun, astronomical | archetypical | astrological
//   Sun in Aries                             planet in sign
//   Sun in the 1st house                     planet in house
//   Sun and Moon: conjunction | easy | tense natal aspect family, lower planet first
//   Kind: trine                              one short sentence per line, used in turn
//   His Sun and her Moon: conjunction | easy | tense
//   Partner kind: trine                      as Kind, for the partner aspects
//   Moon horoscope: Aries
//   Sun in Aries, Ascendant in Leo
//
// Usage: node generate.js [--check]   (--check: fail when Ks_Text.src is stale)
'use strict';
const fs = require('fs');
const path = require('path');

const dir = path.join(__dirname, '..', '..', 'resources', 'texts');
const output = path.join(dir, 'Ks_Text.src');

const planets = ['Sun', 'Moon', 'Mercury', 'Venus', 'Mars', 'Jupiter', 'Saturn', 'Uranus',
  'Neptune', 'Pluto', 'Node'];
const planetHeading = (name) => (name === 'Node' ? 'Northern Node' : name);
const signs = ['Aries', 'Taurus', 'Gemini', 'Cancer', 'Leo', 'Virgo', 'Libra', 'Scorpio',
  'Sagittarius', 'Capricorn', 'Aquarius', 'Pisces'];
const aspects = [null, 'conjunction', 'opposition', 'square', 'trine', 'sextile',
  'semi-sextile', 'quincunx', 'semi-square', 'sesquiquadrate', 'quintile', 'biquintile'];
// The family of each aspect: the conjunction, the easy and the tense ones.
const family = [null, 'conjunction', 'tense', 'tense', 'easy', 'easy', 'easy', 'tense', 'tense',
  'tense', 'easy', 'easy'];
const meanings = ['astronomical', 'archetypical', 'astrological'];
const ordinals = ['1st', '2nd', '3rd', '4th', '5th', '6th', '7th', '8th', '9th', '10th', '11th',
  '12th'];

// Sentences that may stand in more than one text on purpose.
const refrains = [];

function planetIndex(name) {
  const i = planets.indexOf(name === 'Northern Node' ? 'Node' : name);
  if (i < 0) throw new Error(`unknown planet ${name}`);
  return i;
}
function signIndex(name) {
  const i = signs.indexOf(name);
  if (i < 0) throw new Error(`unknown sign ${name}`);
  return i;
}

// Reads every entry of the *.txt files: { heading, text, file, line }.
function readEntries() {
  const entries = [];
  const files = fs.readdirSync(dir).filter((f) => f.endsWith('.txt')).sort();
  for (const f of files) {
    const lines = fs.readFileSync(path.join(dir, f), 'latin1').split('\n');
    let cur = null;
    lines.forEach((raw, n) => {
      const line = raw.replace(/\r$/, '').replace(/\s+$/, '');
      if (line.startsWith('#')) return;
      if (line.startsWith('==')) {
        cur = { heading: line.slice(2).trim(), lines: [], file: f, line: n + 1 };
        entries.push(cur);
        return;
      }
      if (!cur) {
        if (line !== '') throw new Error(`${f}:${n + 1}: text before the first heading`);
        return;
      }
      cur.lines.push(line);
    });
  }
  for (const e of entries) {
    while (e.lines.length && e.lines[e.lines.length - 1] === '') e.lines.pop();
    while (e.lines.length && e.lines[0] === '') e.lines.shift();
  }
  return entries;
}

// Paragraphs of an entry: lines joined by blanks, blank lines between paragraphs.
function paragraphs(lines) {
  const out = [];
  let cur = [];
  for (const l of lines) {
    if (l === '') {
      if (cur.length) out.push(cur.join(' '));
      cur = [];
    } else cur.push(l.trim());
  }
  if (cur.length) out.push(cur.join(' '));
  return out;
}

function main() {
  const entries = readEntries();
  const texts = new Map(); // key string -> { key, heading, paras, group }
  const kinds = {}; // aspect -> [sentence]
  const partnerKinds = {};
  const families = new Map(); // "n p q fam" / "s p q fam" -> paragraphs
  const errors = [];
  const seen = new Set();

  const put = (key, heading, paras, group) => {
    const k = key.join(' ');
    if (texts.has(k)) errors.push(`${heading}: a second text for key ${k}`);
    texts.set(k, { key, heading, paras, group: group || k });
  };

  for (const e of entries) {
    const h = e.heading;
    const where = `${e.file}:${e.line}`;
    if (seen.has(h)) errors.push(`${where}: "${h}" stands twice`);
    seen.add(h);
    const paras = paragraphs(e.lines);
    if (!paras.length) errors.push(`${where}: "${h}" has no text`);
    let m;
    try {
      if ((m = /^General (\d)$/.exec(h))) {
        put([0, 0, 0, 0, 0, +m[1]], h, paras);
      } else if ((m = /^(\w+(?: Node)?), (astronomical|archetypical|astrological)$/.exec(h))) {
        put([3, planetIndex(m[1]), 0, 0, 0, meanings.indexOf(m[2]) + 1], h, paras);
      } else if ((m = /^Moon horoscope: (\w+)$/.exec(h))) {
        put([6, 1, 0, signIndex(m[1]), 0, 0], h, paras);
      } else if ((m = /^Sun in (\w+), Ascendant in (\w+)$/.exec(h))) {
        put([4, 0, 0, signIndex(m[1]), signIndex(m[2]), 0], h, paras);
      } else if ((m = /^(\w+(?: Node)?) in the (\d+)(?:st|nd|rd|th) house$/.exec(h))) {
        const house = +m[2];
        if (house < 1 || house > 12 || ordinals[house - 1] !== h.split(' ').slice(-2)[0])
          throw new Error(`bad house in ${h}`);
        put([2, planetIndex(m[1]), 0, 0, 0, house], h, paras);
      } else if ((m = /^(\w+(?: Node)?) in (\w+)$/.exec(h))) {
        put([1, planetIndex(m[1]), 0, signIndex(m[2]), 0, 0], h, paras);
      } else if ((m = /^(Partner kind|Kind): ([\w-]+)$/.exec(h))) {
        const a = aspects.indexOf(m[2]);
        if (a < 1) throw new Error(`unknown aspect ${m[2]}`);
        (m[1] === 'Kind' ? kinds : partnerKinds)[a] = e.lines.filter((l) => l !== '');
      } else if ((m = /^His (\w+(?: Node)?) and her (\w+(?: Node)?): (conjunction|easy|tense)$/.exec(h))) {
        families.set(`s ${planetIndex(m[1])} ${planetIndex(m[2])} ${m[3]}`, { heading: h, paras });
      } else if ((m = /^(\w+(?: Node)?) and (\w+(?: Node)?): (conjunction|easy|tense)$/.exec(h))) {
        const p = planetIndex(m[1]), q = planetIndex(m[2]);
        if (q <= p) throw new Error(`the lower planet comes first in ${h}`);
        families.set(`n ${p} ${q} ${m[3]}`, { heading: h, paras });
      } else {
        throw new Error(`a heading of no known form: "${h}"`);
      }
    } catch (err) {
      errors.push(`${where}: ${err.message}`);
    }
  }

  // Aspect texts: the pair's family text and the kind's own sentence, the
  // kind's sentences used in turn over the pairs.
  const aspectTexts = (side, kindTable, kindOf, first, second, pairs) => {
    let n = 0;
    for (const [p, q] of pairs) {
      for (let a = 1; a <= 11; ++a) {
        const fam = family[a];
        const f = families.get(`${side} ${p} ${q} ${fam}`);
        const variants = kindTable[a] || [];
        if (!f) { errors.push(`no text for ${first(p, q)}: ${fam}`); continue; }
        if (!variants.length) { errors.push(`no sentence for ${kindOf}: ${aspects[a]}`); continue; }
        const sentence = variants[n % variants.length];
        const paras = f.paras.slice();
        paras[paras.length - 1] = `${paras[paras.length - 1]} ${sentence}`;
        put([side === 'n' ? 5 : 7, p, q, 0, 0, a], `${second(p, q)} ${aspects[a]} with ${planets[q]}`, paras,
          `${side} ${p} ${q} ${fam}`);
      }
      ++n;
    }
  };
  const natalPairs = [], partnerPairs = [];
  for (let p = 0; p < 11; ++p)
    for (let q = 0; q < 11; ++q) {
      if (q > p) natalPairs.push([p, q]);
      partnerPairs.push([p, q]);
    }
  aspectTexts('n', kinds, 'Kind', (p, q) => `${planets[p]} and ${planets[q]}`,
    (p, q) => `${planetHeading(planets[p])} in`, natalPairs);
  aspectTexts('s', partnerKinds, 'Partner kind', (p, q) => `His ${planets[p]} and her ${planets[q]}`,
    (p, q) => `His ${planetHeading(planets[p])} in`, partnerPairs);

  // Coverage.
  const need = [];
  for (let n = 1; n <= 6; ++n) need.push([0, 0, 0, 0, 0, n]);
  for (let p = 0; p < 11; ++p) {
    for (let s = 0; s < 12; ++s) need.push([1, p, 0, s, 0, 0]);
    for (let h = 1; h <= 12; ++h) need.push([2, p, 0, 0, 0, h]);
    for (let m = 1; m <= 3; ++m) need.push([3, p, 0, 0, 0, m]);
  }
  for (let s = 0; s < 12; ++s) {
    need.push([6, 1, 0, s, 0, 0]);
    for (let a = 0; a < 12; ++a) need.push([4, 0, 0, s, a, 0]);
  }
  for (const k of need) if (!texts.has(k.join(' '))) errors.push(`no text for key ${k.join(' ')}`);

  // Each text: length, characters, its opening.
  for (const t of texts.values()) {
    const body = t.paras.join('\r\n');
    if (body.length > 8192) errors.push(`${t.heading}: ${body.length} characters, more than 8192`);
    if (/[^\x20-\x7e\r\n]/.test(body)) errors.push(`${t.heading}: a character outside plain ASCII`);
    // The words the heading begins with: the planet and " in", or the Moon
    // horoscope's own.
    const start = body.toLowerCase().replace(/^the /, '');
    const opening = t.key[0] === 6 ? ['moon horoscope', 'moon in'] : t.key[0] === 4 ? ['sun in']
      : t.key[0] === 7 ? [`his ${planets[t.key[1]].toLowerCase()} in`]
      : t.key[0] === 0 || t.key[0] === 3 ? []
      : [planetHeading(planets[t.key[1]]), planets[t.key[1]], 'North Node'].flatMap((n) =>
        [`${n.toLowerCase()} in`, `with ${n.toLowerCase()} in`, `with the ${n.toLowerCase()} in`]);
    if (opening.some((o) => start.startsWith(o + ' '))) errors.push(`${t.heading}: opens with its heading`);
  }

  // Each text names what its key holds, so that a text under a swapped index
  // shows.
  for (const t of texts.values()) {
    const body = t.paras.join(' ');
    const missing = names(t.key).filter((n) => !n.test(body));
    if (missing.length) errors.push(`${t.heading}: does not name ${missing.join(', ')}`);
  }

  // Sentences of eight words or more in two texts.
  const owners = new Map();
  for (const t of texts.values()) {
    for (const s of sentences(t.paras.join(' '))) {
      if (s.split(' ').length < 8 || refrains.includes(s)) continue;
      if (!owners.has(s)) owners.set(s, new Map());
      owners.get(s).set(t.group, t.heading);
    }
  }
  for (const [s, groups] of owners)
    if (groups.size > 1)
      errors.push(`"${s}" stands in ${[...groups.values()].slice(0, 3).join(', ')}` +
        (groups.size > 3 ? ` and ${groups.size - 3} more` : ''));

  if (errors.length) {
    for (const e of errors.slice(0, 200)) console.error(e);
    console.error(`${errors.length} problems`);
    process.exit(1);
  }

  const order = [...texts.values()].sort((x, y) => {
    for (let i = 0; i < 6; ++i) if (x.key[i] !== y.key[i]) return x.key[i] - y.key[i];
    return 0;
  });
  const out = ['# The program\'s own interpretation texts, laid out by tools/texts-source/generate.js',
    '# from the *.txt files in this folder. Edit those and run it again.', ''];
  for (const t of order) {
    out.push('@ ' + t.key.join(' '));
    t.paras.forEach((p, i) => { if (i) out.push(''); out.push(p.replace(/\\/g, '\\\\')); });
    out.push('');
  }
  const body = out.join('\n');
  if (process.argv.includes('--check')) {
    if (!fs.existsSync(output) || fs.readFileSync(output, 'latin1') !== body) {
      console.error(`${output} is not laid out from the current texts: run node generate.js`);
      process.exit(1);
    }
    console.log(`${texts.size} texts, up to date`);
    return;
  }
  fs.writeFileSync(output, body, 'latin1');
  console.log(`${output}: ${texts.size} texts`);
}

const houseWords = ['first', 'second', 'third', 'fourth', 'fifth', 'sixth', 'seventh', 'eighth',
  'ninth', 'tenth', 'eleventh', 'twelfth'];
// What a text of the key must name, as patterns.
function names(key) {
  const [kind, a, b, c, d, e] = key;
  const word = (w) => new RegExp(`(^|[^\\w-])${w}(?![\\w-])`, 'i');
  switch (kind) {
    case 1: return [word(planets[a]), word(signs[c])];
    case 2: return [word(planets[a]), word(`${houseWords[e - 1]} house`)];
    case 3: return [word(planets[a])];
    case 4: return c === d ? [word(`double ${signs[c]}`)]
      : [word(`${signs[c]} Sun`), new RegExp(`${signs[d]} (rising|Ascendant)`)];
    case 5: return [word(planets[a]), word(planets[b]), word(aspects[e])];
    case 6: return [word('Moon'), word(signs[c])];
    case 7: return [word(`his ${planets[a]}`), word(`her ${planets[b]}`), word(aspects[e])];
    default: return [];
  }
}

// The sentences of a text: ends at . ! ? before a blank or the end.
function sentences(text) {
  return text.split(/(?<=[.!?])\s+/).map((s) => s.trim().replace(/\s+/g, ' ')).filter(Boolean);
}

main();
