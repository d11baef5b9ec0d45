// The planet glyphs of one data set of a chart wheel: a ring for each data set,
// crowded glyphs pushed apart along their radius, and a tick at each planet's
// exact longitude.
#pragma once

#include "app/charts/chartwheel.h"
#include "model/horoscope.h"
#include "platform/ui/devicecontext.h"

namespace app {

// Places the glyphs of planets 0..12 of h for chart 1 (inside the wheel, just
// within CirclePlanet, crowded glyphs moving inward in steps of a fifth of the
// font height but not below CircleAspect + half of it) or chart 2 (beyond
// CircleTransit, moving outward in steps of a quarter, without limit). Planets
// 11 and 12 keep their starting ring. Writes h.PlanetRadius, PlanetX, PlanetY (the
// left/top reference point of each glyph's text) and returns the passes made,
// at most 13.
int PlaceGlyphs(model::Horoscope& h, const WheelFrame& frame, int fontHeight, int chart);

// Two glyphs overlap when both their x and their y lie less than half the font
// height apart.
bool GlyphsOverlap(const model::Horoscope& h, int i, int j, int fontHeight);

// Places and draws the glyphs and ticks of planets 0..10 of chart 1 or 2 of the
// wheel.
void DrawPlanets(platform::DeviceContext& dc, const ChartWheel& wheel, const WheelFrame& frame,
                 int chart);

}  // namespace app
