#include "app/charts/glyphplacement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "model/settings.h"

namespace app {
namespace {

constexpr int MaxPasses = 13;
constexpr int DrawnPlanets = 11;  // 0..10; the true node and Chiron are not drawn
constexpr double TwoPi = 2 * std::numbers::pi;
// A fixed box on the ring does not move while the glyphs spread around it.
constexpr double FixedWeight = 1e6;

std::int32_t RoundChart(double v) { return static_cast<std::int32_t>(std::lrint(v)); }

// The reference point of planet p's glyph at an angle on its current ring.
void PlaceGlyphAt(model::Horoscope& h, const WheelFrame& f, int fontHeight, int p, double a) {
  const auto i = static_cast<std::size_t>(p);
  const double r = h.PlanetRadius[i];
  h.PlanetX[i] =
      RoundChart(fontHeight * model::Settings.PlanetXOfs[static_cast<std::size_t>(f.Device)]) +
      RoundChart(f.CX - r * std::cos(a));
  h.PlanetY[i] =
      RoundChart(fontHeight * model::Settings.PlanetYOfs[static_cast<std::size_t>(f.Device)]) +
      RoundChart(f.CY - r * std::sin(a));
}

void PlaceGlyph(model::Horoscope& h, const WheelFrame& f, int fontHeight, int p) {
  PlaceGlyphAt(h, f, fontHeight, p, f.Angle(h.Lon[static_cast<std::size_t>(p)]));
}

bool InsideTarget(const WheelFrame& f, const ChartBox& b) {
  return b.left >= 0 && b.bottom >= 0 && b.right <= f.AreaWidth && b.top <= f.AreaHeight;
}

bool OnFixed(const ChartBox& b, const std::vector<ChartBox>& fixed) {
  return std::any_of(fixed.begin(), fixed.end(),
                     [&](const ChartBox& x) { return BoxesOverlap(b, x); });
}

// Whether any drawn glyph overlaps another glyph or a fixed box.
bool AnyOverlap(const model::Horoscope& h, const GlyphMetrics& m,
                const std::vector<ChartBox>& fixed) {
  for (int i = 0; i < DrawnPlanets; ++i) {
    if (OnFixed(GlyphBox(h, i, m), fixed)) return true;
    for (int j = i + 1; j < DrawnPlanets; ++j)
      if (GlyphsOverlap(h, i, j, m)) return true;
  }
  return false;
}

// One glyph or fixed box on the ring, for the spreading.
struct RingItem {
  double want = 0;  // the angle it belongs at, unwrapped
  double at = 0;    // the angle it gets
  double weight = 1;
  double width = 0, height = 0;
  int planet = -1;  // -1: a fixed box
};

// The least angle between the middles of two neighbours on a ring of radius r
// at which their boxes, moving along the ring's tangent, no longer meet.
double Separation(const RingItem& a, const RingItem& b, double r, double margin, double pad) {
  const double mid = (a.want + b.want) / 2;
  const double sx = std::abs(std::sin(mid));
  const double sy = std::abs(std::cos(mid));
  const double w = (a.width + b.width) / 2;
  const double hgt = (a.height + b.height) / 2;
  double s = std::min(sx > 1e-9 ? w / sx : 1e30, sy > 1e-9 ? hgt / sy : 1e30);
  s = s * (1 + margin) + pad;
  return 2 * std::asin(std::min(1.0, s / (2 * r)));
}

// Spreads the items (sorted by want) so that neighbours lie at least their
// separation apart, each run of touching items centred on the weighted mean of
// where its members belong.
void Spread(std::vector<RingItem>& items, double r, double margin, double pad) {
  const std::size_t n = items.size();
  if (n < 2) return;
  // Offsets of each item from the first one of a run, were they all in one.
  std::vector<double> gap(n, 0);
  for (std::size_t k = 1; k < n; ++k) gap[k] = Separation(items[k - 1], items[k], r, margin, pad);
  struct Run {
    std::size_t first, last;
    double start;  // angle of the first member
  };
  std::vector<double> offset(n, 0);
  std::vector<Run> runs;
  auto place = [&](Run& run) {
    double sw = 0, s = 0;
    offset[run.first] = 0;
    for (std::size_t k = run.first; k <= run.last; ++k) {
      if (k > run.first) offset[k] = offset[k - 1] + gap[k];
      sw += items[k].weight;
      s += items[k].weight * (items[k].want - offset[k]);
    }
    run.start = s / sw;
  };
  for (std::size_t k = 0; k < n; ++k) {
    runs.push_back({k, k, items[k].want});
    place(runs.back());
    while (runs.size() > 1) {
      Run& prev = runs[runs.size() - 2];
      const Run& cur = runs.back();
      const double prevEnd = prev.start + offset[prev.last];
      if (prevEnd + gap[cur.first] <= cur.start) break;
      prev.last = cur.last;
      runs.pop_back();
      place(runs.back());
    }
  }
  for (const Run& run : runs)
    for (std::size_t k = run.first; k <= run.last; ++k) items[k].at = run.start + offset[k];
}

// Every glyph on the starting ring, spread among themselves and the fixed boxes
// that lie on the ring.
void SpreadAlongRing(model::Horoscope& h, const WheelFrame& f, int fontHeight, std::int32_t ring,
                     const GlyphMetrics& m, const std::vector<ChartBox>& fixed, double margin) {
  std::vector<RingItem> items;
  const double inner = m.Extent[0].cy - m.Leading;
  for (int p = 0; p < DrawnPlanets; ++p) {
    RingItem it;
    it.want = f.Angle(h.Lon[static_cast<std::size_t>(p)]);
    it.width = m.Extent[static_cast<std::size_t>(p)].cx;
    it.height = inner;
    it.planet = p;
    items.push_back(it);
  }
  // Where a glyph's box has its middle, from its point on the ring.
  const auto d = static_cast<std::size_t>(f.Device);
  const double midX = fontHeight * model::Settings.PlanetXOfs[d] + m.Extent[0].cx / 2.0;
  const double midY =
      fontHeight * model::Settings.PlanetYOfs[d] - (m.Leading + m.Extent[0].cy) / 2.0;
  for (const ChartBox& b : fixed) {
    const double x = (b.left + b.right) / 2.0 - midX - f.CX;
    const double y = (b.bottom + b.top) / 2.0 - midY - f.CY;
    if (std::abs(std::hypot(x, y) - ring) > fontHeight) continue;
    RingItem it;
    it.want = std::fmod(std::atan2(-y, -x) + TwoPi, TwoPi);
    it.weight = FixedWeight;
    it.width = b.right - b.left;
    it.height = b.top - b.bottom;
    items.push_back(it);
  }
  std::sort(items.begin(), items.end(),
            [](const RingItem& a, const RingItem& b) { return a.want < b.want; });
  // Cut the ring open at its widest gap.
  std::size_t cut = 0;
  double widest = -1;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const double next = k + 1 < items.size() ? items[k + 1].want : items[0].want + TwoPi;
    if (next - items[k].want > widest) {
      widest = next - items[k].want;
      cut = (k + 1) % items.size();
    }
  }
  std::rotate(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(cut), items.end());
  for (std::size_t k = 1; k < items.size(); ++k)
    while (items[k].want < items[k - 1].want) items[k].want += TwoPi;
  Spread(items, ring, margin, fontHeight / 12.0);
  for (const RingItem& it : items) {
    if (it.planet < 0) continue;
    h.PlanetRadius[static_cast<std::size_t>(it.planet)] = ring;
    PlaceGlyphAt(h, f, fontHeight, it.planet, it.at);
  }
}

}  // namespace

std::string GlyphOf(int p) {
  return p == 10 ? std::string("<") : std::string(1, static_cast<char>('Q' + p));
}

GlyphMetrics MeasureGlyphs(platform::DeviceContext& dc) {
  GlyphMetrics m;
  for (int p = 0; p < DrawnPlanets; ++p)
    m.Extent[static_cast<std::size_t>(p)] = dc.GetTextExtent(GlyphOf(p));
  platform::TEXTMETRIC tm;
  dc.GetTextMetrics(tm);
  // Rounded down to a sixteenth of the cell, so that a unit more or less of
  // measure (another resolution) leaves the placement as it is.
  const int grain = std::max(1, m.Extent[0].cy / 16);
  m.Leading = std::clamp(tm.tmInternalLeading / grain * grain, 0, m.Extent[0].cy);
  return m;
}

ChartBox GlyphBox(const model::Horoscope& h, int p, const GlyphMetrics& m) {
  const auto i = static_cast<std::size_t>(p);
  const platform::SIZE extent = p < DrawnPlanets ? m.Extent[i] : m.Extent[0];
  return TextBox({h.PlanetX[i], h.PlanetY[i]}, extent, m.Leading);
}

bool GlyphsOverlap(const model::Horoscope& h, int i, int j, const GlyphMetrics& m) {
  return i != j && BoxesOverlap(GlyphBox(h, i, m), GlyphBox(h, j, m));
}

int PlaceGlyphs(model::Horoscope& h, const WheelFrame& f, int fontHeight, int chart,
                const GlyphMetrics& m, const std::vector<ChartBox>& fixed) {
  const std::int32_t start = chart == 1 ? f.Geometry.CirclePlanet - fontHeight / 2
                                        : f.Geometry.CircleTransit + fontHeight / 2;
  for (int p = 0; p < model::PlanetCount; ++p) {
    h.PlanetRadius[static_cast<std::size_t>(p)] = start;
    PlaceGlyph(h, f, fontHeight, p);
  }
  // Of two overlapping glyphs the one with the higher number moves, of a glyph
  // on a fixed box the glyph; later tests of the same pass see its new place. A
  // step that would end on a fixed box or outside the target is not taken.
  const std::int32_t innerLimit = f.Geometry.CircleAspect + fontHeight / 2;
  const std::int32_t outerLimit = start + fontHeight;
  auto step = [&](int p) {
    const auto i = static_cast<std::size_t>(p);
    std::int32_t& radius = h.PlanetRadius[i];
    if (chart == 1 ? radius <= innerLimit : radius + fontHeight / 4 > outerLimit) return;
    const std::int32_t was = radius;
    const std::int32_t x = h.PlanetX[i], y = h.PlanetY[i];
    radius += chart == 1 ? -(fontHeight / 5) : fontHeight / 4;
    PlaceGlyph(h, f, fontHeight, p);
    const ChartBox b = GlyphBox(h, p, m);
    if (OnFixed(b, fixed) || (chart == 2 && !InsideTarget(f, b))) {
      radius = was;
      h.PlanetX[i] = x;
      h.PlanetY[i] = y;
    }
  };
  int pass = 0;
  bool clean = false;
  while (!clean && pass < MaxPasses) {
    clean = true;
    ++pass;
    for (int i = 0; i < DrawnPlanets; ++i) {
      if (OnFixed(GlyphBox(h, i, m), fixed)) {
        clean = false;
        step(i);
      }
      for (int j = i + 1; j < DrawnPlanets; ++j) {
        if (!GlyphsOverlap(h, i, j, m)) continue;
        clean = false;
        step(j);
      }
    }
  }
  // Pushing did not clear the crowd: spread it along the starting ring, wider
  // while the boxes still meet.
  for (const double margin : {0.04, 0.15, 0.3, 0.6}) {
    if (!AnyOverlap(h, m, fixed)) break;
    SpreadAlongRing(h, f, fontHeight, start, m, fixed, margin);
  }
  return pass;
}

void DrawPlanets(platform::DeviceContext& dc, const ChartWheel& wheel, const WheelFrame& f,
                 int chart, const std::vector<ChartBox>& fixed) {
  const ChartTools& tools = *wheel.Tools;
  model::Horoscope& h = chart == 1 ? *wheel.Horoscope1 : *wheel.Horoscope2;
  dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
  dc.SelectObject(tools.PlanetFont);
  const GlyphMetrics metrics = MeasureGlyphs(dc);
  PlaceGlyphs(h, f, tools.PlanetFontHeight, chart, metrics, fixed);
  // Drawn inside the target, where the click looks for them.
  for (int p = 0; p < DrawnPlanets; ++p) {
    const auto i = static_cast<std::size_t>(p);
    const platform::POINT at = KeepInside(f, {h.PlanetX[i], h.PlanetY[i]}, metrics.Extent[i]);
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
