// The aspect test: whether two planets, of one chart or of two, stand in one of
// the eleven aspects within the orb the settings allow for the chart kind.
#pragma once

#include "model/horoscope.h"

#include <array>
#include <cstdint>

namespace model {

// Aspect values.
constexpr int AspectNone = 0;
constexpr int AspectConjunction = 1;
constexpr int AspectOpposition = 2;
constexpr int AspectSquare = 3;
constexpr int AspectTrine = 4;
constexpr int AspectSextile = 5;
constexpr int AspectSemiSextile = 6;
constexpr int AspectQuincunx = 7;
constexpr int AspectSemiSquare = 8;
constexpr int AspectSesquiquadrate = 9;
constexpr int AspectQuintile = 10;
constexpr int AspectBiquintile = 11;
constexpr int AspectCount = 11;

// The angle of each aspect in centisec, indexed 1..11 (entry 0 unused).
extern const std::array<centisec, 12> AspectAngle;

// The aspect 1..11 between planet p1 of the chart with longitudes lonA and planet
// p2 of the chart with longitudes lonB, or 0. lonB all zero (at least at the Sun
// and at Pluto) means that both planets belong to lonA's chart; a planet with
// itself then has no aspect. Aspects switched off in the settings are skipped;
// the orb is the mean of the two planets' orbs in Settings.Orbs[orbKind], and the
// first aspect in the order 1..11 within it wins. Planets outside 0..10 and orb
// kinds outside 1..4 have no orb and give 0.
int AspectBetween(std::uint8_t orbKind, int p1, int p2, const PlanetArray& lonA,
                  const PlanetArray& lonB);

}  // namespace model
