#!/usr/bin/env node
// Writes resources/texts/Ks_Text.src, the source of the program's own
// interpretation texts, which tools/textpack packs into the evaluation-texts
// file at build time. Each text is composed of a sentence of each planet, sign,
// house and aspect that it names, so that every key a chart can ask for has a
// text: planets 0..10 in each sign and house, each aspect 1..11 between two
// planets (natal, lower planet first) and between his and her planet
// (synastry), the Moon horoscope, Sun with Ascendant, the three meanings of
// each planet, and the prologues and epilogues.
//
// Usage: node generate.js [OUTPUT]   (default ../../resources/texts/Ks_Text.src)
// Plain ASCII, so the bytes are the same in windows-1252.
'use strict';
const fs = require('fs');
const path = require('path');

const planets = [
  { name: 'Sun', does: 'the will, the sense of self and the wish to shine', short: 'will',
    verb: 'wants to be seen and to give' },
  { name: 'Moon', does: 'feelings, habits and the need to feel safe', short: 'feelings',
    verb: 'needs shelter and response' },
  { name: 'Mercury', does: 'thinking, speech and the way of learning', short: 'mind',
    verb: 'wants to understand and to tell' },
  { name: 'Venus', does: 'love, taste and the sense of what is worth having', short: 'affection',
    verb: 'seeks closeness, beauty and harmony' },
  { name: 'Mars', does: 'drive, courage and the way of going after a goal', short: 'drive',
    verb: 'wants to act and to win' },
  { name: 'Jupiter', does: 'growth, trust and the search for meaning', short: 'optimism',
    verb: 'wants to widen and to believe' },
  { name: 'Saturn', does: 'duty, limits and the building of what lasts', short: 'sense of duty',
    verb: 'asks for patience and form' },
  { name: 'Uranus', does: 'change, freedom and sudden insight', short: 'urge for freedom',
    verb: 'breaks what has grown too narrow' },
  { name: 'Neptune', does: 'dreams, longing and the sense of what lies beyond', short: 'longing',
    verb: 'dissolves borders and inspires' },
  { name: 'Pluto', does: 'deep change, power and renewal', short: 'power to renew',
    verb: 'digs deep and transforms' },
  { name: 'Northern Node', does: 'the direction in which this life wants to grow',
    short: 'path of growth', verb: 'points the way ahead' },
];

const signs = [
  { name: 'Aries', adj: 'bold, quick and direct',
    way: 'It starts things with fire and little patience, and it learns by doing.' },
  { name: 'Taurus', adj: 'steady, patient and sensual',
    way: 'It holds on to what it has, builds slowly and enjoys what can be touched.' },
  { name: 'Gemini', adj: 'curious, lively and changeable',
    way: 'It collects ideas and people, talks easily and seldom stays with one thing for long.' },
  { name: 'Cancer', adj: 'caring, protective and sensitive',
    way: 'It looks after its own, remembers much and needs a safe place to return to.' },
  { name: 'Leo', adj: 'warm, proud and generous',
    way: 'It likes to stand in the light, gives with a big heart and wants to be honoured for it.' },
  { name: 'Virgo', adj: 'careful, modest and precise',
    way: 'It sorts, improves and serves, and it sees the detail that others miss.' },
  { name: 'Libra', adj: 'fair, friendly and in search of balance',
    way: 'It weighs every side, seeks good company and dislikes open conflict.' },
  { name: 'Scorpio', adj: 'intense, private and persistent',
    way: 'It goes to the bottom of things, keeps its secrets and does not give up.' },
  { name: 'Sagittarius', adj: 'open, hopeful and eager for the wide world',
    way: 'It looks for meaning and distance, speaks frankly and trusts the future.' },
  { name: 'Capricorn', adj: 'serious, ambitious and practical',
    way: 'It climbs step by step, takes responsibility and respects what has proved itself.' },
  { name: 'Aquarius', adj: 'independent, inventive and friendly',
    way: 'It thinks ahead of its time, values freedom and belongs to groups without losing itself.' },
  { name: 'Pisces', adj: 'gentle, receptive and imaginative',
    way: 'It feels what others feel, lets itself drift and finds its strength in compassion.' },
];
const elements = ['fire', 'earth', 'air', 'water'];
const elementAdvice = [
  'Enthusiasm carries it far; it does well to finish what it begins.',
  'Reliability is its strength; it does well to stay open to the new.',
  'Ideas and contacts feed it; it does well to let thoughts become deeds.',
  'Feeling guides it; it does well to keep its own shape among the moods of others.',
];

const houses = [
  'the self and the way of meeting the world',
  'money, possessions and self-worth',
  'daily contacts, brothers and sisters, short journeys and learning',
  'home, family and the roots of the person',
  'creativity, play, love affairs and children',
  'work, daily routine and health',
  'partnership and open encounters with others',
  'shared resources, crises and inner change',
  'higher learning, belief and far journeys',
  'career, standing and public life',
  'friends, groups and hopes for the future',
  'solitude, the hidden and what works behind the scenes',
];
const houseAdvice = [
  'Others notice this first in the person.',
  'It shows in how the person earns, spends and values things.',
  'It shows in conversations, letters and the everyday neighbourhood.',
  'It is felt most at home and in private life.',
  'It wants to be expressed with joy and some courage.',
  'It asks for order and care in the duties of each day.',
  'It comes to life through the people the person is close to.',
  'It ripens through letting go and through trust in others.',
  'It grows with every new horizon of mind or map.',
  'It shapes the goals the person pursues before the world.',
  'It finds its echo among like-minded people.',
  'It works quietly and is best understood in times of retreat.',
];
function ordinal(n) {
  if (n === 1) return '1st';
  if (n === 2) return '2nd';
  if (n === 3) return '3rd';
  return n + 'th';
}

// Aspects 1..11 (index 0 unused).
const aspects = [
  null,
  { name: 'conjunction', meet: 'blend and act as one',
    note: 'The two forces cannot be told apart easily; together they are strong and one-sided.' },
  { name: 'opposition', meet: 'pull in opposite directions',
    note: 'The task is balance: each side is right in part, and both are needed.' },
  { name: 'square', meet: 'press against each other',
    note: 'The friction is uncomfortable, but it drives to action and to growth.' },
  { name: 'trine', meet: 'flow together with ease',
    note: 'This is a gift that works by itself; it is worth using on purpose.' },
  { name: 'sextile', meet: 'support each other',
    note: 'The chance is there; it shows its value when it is taken up.' },
  { name: 'semi-sextile', meet: 'touch lightly',
    note: 'A small effort lets the two work together.' },
  { name: 'quincunx', meet: 'do not understand each other at first',
    note: 'It asks for adjustment again and again until a way is found.' },
  { name: 'semi-square', meet: 'rub against each other',
    note: 'Small irritations keep the two awake and busy.' },
  { name: 'sesquiquadrate', meet: 'unsettle each other',
    note: 'A restless tension seeks an outlet in work or change.' },
  { name: 'quintile', meet: 'join in a creative talent',
    note: 'Something can be shaped from it that bears a personal mark.' },
  { name: 'biquintile', meet: 'combine in a quiet gift',
    note: 'It shows in a skill that others find surprising.' },
];
const coupleNote = [
  null,
  'The two feel close in this matter, sometimes too close to see each other clearly.',
  'They attract each other and challenge each other; a balance between them has to be found.',
  'Here they strain each other; worked through, it makes the bond more honest.',
  'Here they understand each other without many words.',
  'Here they encourage each other when they both make the step.',
  'Here they need a little goodwill to find each other.',
  'Here they often miss each other and have to learn the other way.',
  'Here small frictions arise that are best named early.',
  'Here an unrest arises between them that wants to go into shared doing.',
  'Here they can make something together that neither makes alone.',
  'Here a quiet talent of the pair can unfold.',
];

const meanings = [
  // [astronomical, archetypical, astrological] per planet
  ['The Sun is the star at the centre of the solar system, about 109 times as wide as the Earth. Seen from the Earth it passes through the twelve signs of the zodiac in one year.',
   'The Sun is the king and the hero: the centre that gives light and life, the father and the self that wants to become whole.',
   'In the chart the Sun stands for the core of the person, the will and the vital strength. It rules Leo.'],
  ['The Moon is the Earth\'s companion. It circles the Earth in about 27 days and a third and shows its phases from new to full and back in about 29 and a half days.',
   'The Moon is the mother and the child: the one who nourishes and the one who needs, the rhythm of tides and moods.',
   'In the chart the Moon stands for feelings, habits, the body\'s needs and the sense of home. It rules Cancer.'],
  ['Mercury is the smallest planet and the nearest to the Sun; it goes round the Sun in 88 days and is never seen far from it.',
   'Mercury is the messenger of the gods: quick, clever and a go-between of worlds, the patron of traders and travellers.',
   'In the chart Mercury stands for thinking, speech, learning and exchange. It rules Gemini and Virgo.'],
  ['Venus goes round the Sun in 225 days. After the Moon it is the brightest body of the night sky, the morning and evening star.',
   'Venus is the goddess of love and beauty: the lover and the one who is loved, the joy in what is lovely.',
   'In the chart Venus stands for love, taste, pleasure and the sense of value. It rules Taurus and Libra.'],
  ['Mars is the red planet. It goes round the Sun in about 687 days and has two small moons.',
   'Mars is the warrior: courage, attack and the readiness to fight for what one wants.',
   'In the chart Mars stands for drive, energy, desire and the way of asserting oneself. It rules Aries.'],
  ['Jupiter is the largest planet of the solar system. It goes round the Sun in almost twelve years and has many moons.',
   'Jupiter is the ruler of the gods: the wise and generous king, the judge and the bringer of fortune.',
   'In the chart Jupiter stands for growth, confidence, faith and the search for meaning. It rules Sagittarius.'],
  ['Saturn, the planet with the bright rings, goes round the Sun in about 29 and a half years. It was the farthest planet known to the old astronomers.',
   'Saturn is the old teacher and the keeper of time: strict, patient and wise through experience.',
   'In the chart Saturn stands for duty, limits, structure and the work of years. It rules Capricorn.'],
  ['Uranus was discovered by William Herschel in 1781. It goes round the Sun in about 84 years, tilted so far that it almost rolls along its orbit.',
   'Uranus is the rebel and the inventor, Prometheus who brings the fire of knowledge against the will of the gods.',
   'In the chart Uranus stands for change, freedom, originality and sudden turns. It rules Aquarius.'],
  ['Neptune was found in 1846, after its place had been computed from the disturbances of Uranus. It goes round the Sun in about 165 years.',
   'Neptune is the god of the sea: the endless, the mystic and the dreamer, where all borders dissolve.',
   'In the chart Neptune stands for imagination, longing, compassion and also for illusion. It rules Pisces.'],
  ['Pluto was discovered in 1930. It goes round the Sun in about 248 years on a long, tilted orbit and has counted as a dwarf planet since 2006.',
   'Pluto is the lord of the underworld: the one who guards the hidden riches and who leads through death to rebirth.',
   'In the chart Pluto stands for deep transformation, power and what is hidden. It rules Scorpio.'],
  ['The Northern Node is no body but a point: where the Moon\'s orbit crosses the ecliptic going north. It moves backwards through the zodiac in about 18 and a half years.',
   'The Node is the dragon\'s head: the road ahead, opposite the dragon\'s tail, which holds what is already known.',
   'In the chart the Northern Node stands for the direction of growth and for the encounters that move the person on.'],
];

const moonHoroscope = [
  'Moods change fast and flare up quickly, and they are soon over. Feeling well means being able to act.',
  'Calm and comfort matter: good food, a steady rhythm and familiar things make the day feel safe.',
  'Feelings want to be talked about. Change and company keep the mood light; boredom weighs heavily.',
  'Feelings run deep and memories are strong. A home and close people are the anchor of every day.',
  'The heart wants warmth and appreciation. Praise lifts the mood, being overlooked hurts.',
  'Order gives a sense of safety. Being useful and having things in their place brings peace.',
  'Harmony around the person shapes the mood. A quarrel is felt strongly, a kind word helps at once.',
  'Feelings are strong and kept to oneself. Trust comes slowly, but once given it is for good.',
  'The mood needs space and a goal. Movement, travel and a hopeful outlook keep the spirits high.',
  'Feelings are held in check. Achievement and a clear structure give the sense of being safe.',
  'Feelings need freedom. Friends and ideas mean much; too much closeness can feel narrow.',
  'Feelings are open to everything around. Quiet hours and music or nature help to find oneself again.',
];

const general = [
  [1, 'This report describes a natal chart: the sky at the moment and place of birth. Its texts speak of tendencies, not of fate; every person lives the pattern of the chart in their own way.'],
  [2, 'The texts look at each planet in its sign and house and at the aspects between the planets. Read them as suggestions for reflection; where they do not fit, the person knows better than any text.'],
  [3, 'These were the main themes of the chart. Several of them may seem to contradict each other: a person holds many sides, and the chart shows them side by side.'],
  [4, 'A chart does not change, but the person grows with it. Returning to these pages after some years often shows them in a new light.'],
  [5, 'This report compares the charts of two partners. The aspects between his planets and her planets show where the two meet easily and where they challenge each other.'],
  [6, 'No comparison decides whether a partnership succeeds. Tense aspects can keep a bond alive, easy ones can make it lazy; what the two make of them is their own.'],
];

// The planet as a sentence names it: "the Sun", "Mercury".
function called(p) {
  return [0, 1, 10].includes(p) ? 'the ' + planets[p].name : planets[p].name;
}
function Called(p) {
  const c = called(p);
  return c[0].toUpperCase() + c.slice(1);
}

// "a" or "an" before a word.
function article(word) {
  return /^[aeiou]/i.test(word) ? 'an' : 'a';
}

function planetInSign(p, s) {
  const P = planets[p], S = signs[s];
  return `${P.name} in ${S.name}: ${Called(p)} stands for ${P.does}. In ${S.name} this works in ${article(S.adj)} ${S.adj} way. ` +
    `${S.way} ${elementAdvice[s % 4]}`;
}

function planetInHouse(p, h) {
  const P = planets[p];
  return `${P.name} in the ${ordinal(h)} house: ${Called(p)} brings ${P.does} into the field of ${houses[h - 1]}. ` +
    `${houseAdvice[h - 1]} Here the ${P.short} of the person ${P.verb}.`;
}

function aspectText(p, q, a) {
  const P = planets[p], Q = planets[q], A = aspects[a];
  return `${P.name} in ${A.name} with ${Q.name}: ${Called(p)} stands for ${P.does}, ${called(q)} for ${Q.does}. ` +
    `In ${article(A.name)} ${A.name} the two ${A.meet}. ${A.note}`;
}

function synastryText(p, q, a) {
  const P = planets[p], Q = planets[q], A = aspects[a];
  return `His ${P.name} in ${A.name} with her ${Q.name}: his ${P.short} and her ${Q.short} ${A.meet}. ` +
    `${coupleNote[a]}`;
}

function sunAscendant(s, a) {
  const S = signs[s], A = signs[a];
  let link;
  if (s === a) link = 'Inner nature and outer manner are the same here: what others see is what the person is.';
  else if (s % 4 === a % 4) link = `Both signs are of ${elements[s % 4]}, so the inner nature and the outer manner go well together.`;
  else link = 'Inner nature and outer manner differ, and people may need time to know the person behind the first impression.';
  return `Sun in ${S.name} with the Ascendant in ${A.name}: at the core the person is ${S.adj}; ` +
    `to the world they appear ${A.adj}. ${link}`;
}

const out = [];
const put = (key, text) => { out.push('@ ' + key.join(' '), text, ''); };
out.push('# The program\'s own interpretation texts, written by tools/texts-source/generate.js.',
  '# Do not edit by hand: change the generator and run it again.', '');
for (const [n, text] of general) put([0, 0, 0, 0, 0, n], text);
for (let p = 0; p < planets.length; ++p)
  for (let s = 0; s < 12; ++s) put([1, p, 0, s, 0, 0], planetInSign(p, s));
for (let p = 0; p < planets.length; ++p)
  for (let h = 1; h <= 12; ++h) put([2, p, 0, 0, 0, h], planetInHouse(p, h));
for (let p = 0; p < planets.length; ++p)
  for (let m = 1; m <= 3; ++m) put([3, p, 0, 0, 0, m], meanings[p][m - 1]);
for (let s = 0; s < 12; ++s)
  for (let a = 0; a < 12; ++a) put([4, 0, 0, s, a, 0], sunAscendant(s, a));
for (let p = 0; p < planets.length; ++p)
  for (let q = p + 1; q < planets.length; ++q)
    for (let a = 1; a <= 11; ++a) put([5, p, q, 0, 0, a], aspectText(p, q, a));
for (let s = 0; s < 12; ++s)
  put([6, 1, 0, s, 0, 0], `Moon Horoscope, Moon in ${signs[s].name}: ${moonHoroscope[s]}`);
for (let p = 0; p < planets.length; ++p)
  for (let q = 0; q < planets.length; ++q)
    for (let a = 1; a <= 11; ++a) put([7, p, q, 0, 0, a], synastryText(p, q, a));

const file = process.argv[2] ||
  path.join(__dirname, '..', '..', 'resources', 'texts', 'Ks_Text.src');
const body = out.join('\n');
if (/[^\x20-\x7e\n]/.test(body)) throw new Error('the texts must be plain ASCII');
fs.writeFileSync(file, body, 'latin1');
console.log(`${file}: ${out.filter((l) => l.startsWith('@')).length} texts`);
