#include "app/charts/glyphplacement.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/settings.h"

namespace app {
namespace {

constexpr int MaxPasses = 13;
constexpr int DrawnPlanets = 11;  // 0..10; the true node and Chiron are not drawn

std::int32_t RoundChart(double v) { return static_cast<std::int32_t>(std::lrint(v)); }

// The reference point of planet p's glyph on its current ring.
void PlaceGlyph(model::Horoscope& h, const WheelFrame& f, int fontHeight, int p) {
  const auto i = static_cast<std::size_t>(p);
  const double a = f.Angle(h.Lon[i]);
  const double r = h.PlanetRadius[i];
  h.PlanetX[i] =
      RoundChart(fontHeight * model::Settings.PlanetXOfs[static_cast<std::size_t>(f.Device)]) +
      RoundChart(f.CX - r * std::cos(a));
  h.PlanetY[i] =
      RoundChart(fontHeight * model::Settings.PlanetYOfs[static_cast<std::size_t>(f.Device)]) +
      RoundChart(f.CY - r * std::sin(a));
}

std::string GlyphOf(int p) {
  return p == 10 ? std::string("<") : std::string(1, static_cast<char>('Q' + p));
}

}  // namespace

bool GlyphsOverlap(const model::Horoscope& h, int i, int j, int fontHeight) {
  if (i == j) return false;
  const auto a = static_cast<std::size_t>(i);
  const auto b = static_cast<std::size_t>(j);
  const std::int32_t limit = fontHeight / 2;
  return std::abs(h.PlanetX[a] - h.PlanetX[b]) < limit &&
         std::abs(h.PlanetY[a] - h.PlanetY[b]) < limit;
}

int PlaceGlyphs(model::Horoscope& h, const WheelFrame& f, int fontHeight, int chart) {
  const std::int32_t start = chart == 1 ? f.Geometry.CirclePlanet - fontHeight / 2
                                        : f.Geometry.CircleTransit + fontHeight / 2;
  for (int p = 0; p < model::PlanetCount; ++p) {
    h.PlanetRadius[static_cast<std::size_t>(p)] = start;
    PlaceGlyph(h, f, fontHeight, p);
  }
  // Of two overlapping glyphs the one with the higher number moves; later tests
  // of the same pass see its new place.
  const std::int32_t innerLimit = f.Geometry.CircleAspect + fontHeight / 2;
  int pass = 0;
  bool clean = false;
  while (!clean && pass < MaxPasses) {
    clean = true;
    ++pass;
    for (int i = 0; i < DrawnPlanets - 1; ++i) {
      for (int j = i + 1; j < DrawnPlanets; ++j) {
        if (!GlyphsOverlap(h, i, j, fontHeight)) continue;
        clean = false;
        std::int32_t& radius = h.PlanetRadius[static_cast<std::size_t>(j)];
        if (chart == 1) {
          if (radius > innerLimit) radius -= fontHeight / 5;
        } else {
          radius += fontHeight / 4;
        }
        PlaceGlyph(h, f, fontHeight, j);
      }
    }
  }
  return pass;
}

void DrawPlanets(platform::DeviceContext& dc, const ChartWheel& wheel, const WheelFrame& f,
                 int chart) {
  const ChartTools& tools = *wheel.Tools;
  model::Horoscope& h = chart == 1 ? *wheel.Horoscope1 : *wheel.Horoscope2;
  dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
  dc.SelectObject(tools.PlanetFont);
  PlaceGlyphs(h, f, tools.PlanetFontHeight, chart);
  // Drawn inside the target, where the click looks for them.
  for (int p = 0; p < DrawnPlanets; ++p) {
    const auto i = static_cast<std::size_t>(p);
    const platform::POINT at =
        KeepInside(f, {h.PlanetX[i], h.PlanetY[i]}, dc.GetTextExtent(GlyphOf(p)));
    h.PlanetX[i] = at.x;
    h.PlanetY[i] = at.y;
  }

  const model::SettingsRecord& s = model::Settings;
  const bool radix = wheel.Kind == ChartRadix;
  const platform::COLORREF second =
      wheel.Kind == ChartTransit ? s.TransitChartColor : s.PartnerChartColor;
  for (int p = 0; p < DrawnPlanets; ++p) {
    const auto i = static_cast<std::size_t>(p);
    if (!wheel.BlackWhite)
      dc.SetTextColor(radix ? s.PlanetColor[i] : chart == 1 ? s.FirstChartColor : second);
    dc.TextOut(static_cast<std::int16_t>(h.PlanetX[i]), static_cast<std::int16_t>(h.PlanetY[i]),
               GlyphOf(p));
    // The tick marks the exact longitude, inside the wheel for either data set.
    dc.SelectObject(radix ? tools.PlanetPens[i] : tools.PlanetPens[chart == 1 ? 0 : 1]);
    const double a = f.Angle(h.Lon[i]);
    const platform::POINT from = f.Point(a, f.Geometry.CircleScale2);
    const platform::POINT to = f.Point(a, f.Geometry.CirclePlanet);
    dc.MoveTo(from.x, from.y);
    dc.LineTo(to.x, to.y);
  }
}

}  // namespace app
