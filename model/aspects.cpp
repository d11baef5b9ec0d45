/*
 * Finds which aspect, if any, two planets form. AspectBetween reduces the longitude difference to
 * a signed arc, then tries the aspects in number order against AspectAngle and the planets' mean
 * orb. Switches and orbs are read from the shared Settings at each call.
 */
#include "model/aspects.h"

#include "model/charthelpers.h"
#include "model/settings.h"

#include <cstdlib>

namespace model {

const std::array<centisec, 12> AspectAngle = {
    0,        0,        64800000, 32400000, 43200000, 21600000,
    10800000, 54000000, 16200000, 48600000, 25920000, 51840000,
};

namespace {

constexpr centisec HalfCircle = 64800000;
constexpr int OrbPlanets = 11;  // the orb tables hold planets 0..10

// d brought into [-180, 180) degrees.
centisec SignedDistance(centisec d) {
  // One step is enough for longitudes in [0, 360) degrees: 350 less 10 gives 340, which becomes
  // -20.
  if (d >= HalfCircle) return d - FullCircle;
  if (d < -HalfCircle) return d + FullCircle;
  return d;
}

}  // namespace

int AspectBetween(std::uint8_t orbKind, int p1, int p2, const PlanetArray& lonA,
                  const PlanetArray& lonB) {
  if (orbKind < OrbNatal || orbKind > OrbComposite || p1 < 0 || p1 >= OrbPlanets || p2 < 0 ||
      p2 >= OrbPlanets)
    return AspectNone;
  const bool oneChart = lonB[0] == 0 && lonB[9] == 0;
  if (oneChart && p1 == p2) return AspectNone;
  const centisec d = SignedDistance(lonA[p1] - (oneChart ? lonA[p2] : lonB[p2]));
  const auto& orbs = Settings.Orbs[orbKind];
  for (int r = 1; r <= AspectCount; ++r) {
    if (!Settings.AspectSwitches[r]) continue;
    const centisec dev = std::abs(d) - AspectAngle[r];
    const Real6 meanOrb =
        (static_cast<double>(orbs[p1][r]) + static_cast<double>(orbs[p2][r])) / 2.0;
    // The limit is inclusive and works on both sides: an arc of 117 degrees is -3 from the trine's
    // 120, so a mean orb of 3 still accepts it.
    if (std::abs(dev) <= DegToCentisec(meanOrb)) return r;
  }
  return AspectNone;
}

}  // namespace model
