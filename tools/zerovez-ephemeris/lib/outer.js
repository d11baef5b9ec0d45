'use strict';
// Jupiter to Neptune from the full VSOP87D series, Pluto from astronomy-engine
// turned into the mean ecliptic and equinox of date.

const vsop = require('./vsop87');
const frames = require('./frames');

const OUTER = ['jupiter', 'saturn', 'uranus', 'neptune', 'pluto'];

function outerPosition(name, jde) {
  return name === 'pluto' ? frames.helioOfDate('Pluto', jde) : vsop.position(name, jde, 'D');
}

function outerRecord(jde) {
  return OUTER.map((name) => outerPosition(name, jde));
}

module.exports = { OUTER, outerPosition, outerRecord };
