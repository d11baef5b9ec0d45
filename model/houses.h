// House cusps, Ascendant and Midheaven in six house systems, all angles in
// centiseconds of arc (1 degree = 360000). The trigonometry runs in doubles; every
// angle from an inverse function is rounded with the planet library's D2L.
#pragma once

#include "zerovez/ourdef.h"

#include <array>
#include <cstdint>

namespace model {

// HouseSystem values.
constexpr std::uint8_t HousePlacidus = 0;
constexpr std::uint8_t HouseKoch = 1;
constexpr std::uint8_t HouseRegiomontanus = 2;
constexpr std::uint8_t HouseCampanus = 3;
constexpr std::uint8_t HouseVehlow = 4;
constexpr std::uint8_t HouseEqual = 5;

// Cusp[1..12] the house cusps, [13] the Ascendant, [14] the Midheaven; [0] unused.
using CuspArray = std::array<centisec, 15>;
constexpr int CuspAscendant = 13;
constexpr int CuspMidheaven = 14;

// Fills cusp from the right ascension of the Midheaven armc, the geographic
// latitude lat (north positive) and the obliquity ecl, all in centisec. Placidus
// takes one refinement step at accuracy 1 and refines until the cusp stands still
// at accuracy 2 or more. Placidus and Koch at or
// inside the polar circle (abs(lat) >= 90 degrees - ecl) give cusps 2 and 3 the
// Ascendant and cusps 11 and 12 the Midheaven. Equal houses count from the
// Ascendant, Vehlow houses from 15 degrees before it; both replace cusp 10 (cusp 14
// keeps the Midheaven). An unknown system leaves cusps 2, 3, 11 and 12 as they were
// and derives 5, 6, 8 and 9 from them. Cusps lie in [0, 129600000]; latitudes
// beyond the poles are taken as the pole, and no input yields NaN.
void Houses(centisec armc, centisec lat, centisec ecl, std::uint8_t system, std::int16_t accuracy,
            CuspArray& cusp);

}  // namespace model
