// The planet glyphs of one data set of a chart wheel: a ring for each data set,
// crowded glyphs pushed apart along their radius, a crowd that pushing cannot
// clear spread along the ring, and a tick at each planet's exact longitude.
#pragma once

#include <array>
#include <vector>

#include "app/charts/chartwheel.h"
#include "model/horoscope.h"
#include "platform/ui/devicecontext.h"

namespace app {

// The measured sizes of the glyphs of planets 0..10 in the glyph font, chart
// units: each one's text extent, and the font's internal leading (the empty band
// at the top of the cell, above the characters).
struct GlyphMetrics {
  std::array<platform::SIZE, 11> Extent{};
  int Leading = 0;
};

// Measures the glyphs in the font selected into the DC.
GlyphMetrics MeasureGlyphs(platform::DeviceContext& dc);

// The glyph text of planet 0..10.
std::string GlyphOf(int p);

// Places the glyphs of planets 0..12 of h for chart 1 (inside the wheel, just
// within CirclePlanet, crowded glyphs moving inward in steps of a fifth of the
// font height but not below CircleAspect + half of it) or chart 2 (beyond
// CircleTransit, moving outward in steps of a quarter, at most one font height
// and while the glyph stays in the target). A glyph never moves onto one of the fixed boxes (house
// numbers, axis labels). When glyphs still overlap after 13 passes, every glyph goes back to its
// starting ring and the crowds are spread along it, in the order of their longitudes and around
// their mean, far enough apart for their measured boxes; the fixed boxes on the ring keep their
// places. Planets 11 and 12 keep their starting place. Writes h.PlanetRadius, PlanetX, PlanetY (the
// left/top reference point of each glyph's text) and returns the radial passes made, at most 13.
int PlaceGlyphs(model::Horoscope& h, const WheelFrame& frame, int fontHeight, int chart,
                const GlyphMetrics& metrics, const std::vector<ChartBox>& fixed = {});

// The box of planet p's glyph at its written reference point.
ChartBox GlyphBox(const model::Horoscope& h, int p, const GlyphMetrics& metrics);

// Two glyphs overlap when their boxes do.
bool GlyphsOverlap(const model::Horoscope& h, int i, int j, const GlyphMetrics& metrics);

// Places and draws the glyphs and ticks of planets 0..10 of chart 1 or 2 of the
// wheel, clear of the fixed boxes.
void DrawPlanets(platform::DeviceContext& dc, const ChartWheel& wheel, const WheelFrame& frame,
                 int chart, const std::vector<ChartBox>& fixed = {});

}  // namespace app
