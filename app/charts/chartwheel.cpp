/*
 * Draws the chart wheel in a square logical space whose y axis points up, and maps clicks back to
 * planets. DrawChart sets up the mapping, then paints from the rings and scales through houses and
 * aspect lines to the planets. A WheelFrame carries the centre, radii and ascendant to each step,
 * and ChartTools the pens and fonts. The boxes of house numbers and axis labels are collected on
 * the way, so that the planets drawn last can keep clear of them. ChartHitTest works from the
 * planet positions stored in the first data set.
 */
#include "app/charts/chartwheel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "app/charts/glyphplacement.h"
#include "model/aspects.h"
#include "model/charthelpers.h"
#include "model/houses.h"

namespace app {
namespace {

using platform::DeviceContext;
using platform::POINT;
using platform::RECT;

constexpr int MinTarget = 31;            // pixels; a smaller target draws nothing
constexpr centisec SignSpan = 10800000;  // 30 degrees
constexpr centisec DegreeSpan = 360000;
constexpr double DegToRad = std::numbers::pi / 180.0;
// Squared distance in pixels below which a click hits a glyph.
constexpr long long HitDistance2 = 300;

// Keeps the low 16 bits as a signed number: 70000 becomes 4464 and 40000 becomes -25536.
int Low16(std::int32_t v) { return static_cast<std::int16_t>(v & 0xFFFF); }

// lrint follows the current rounding mode, by default halves to even: 2.5 gives 2 and 3.5 gives 4.
int RoundChart(double v) { return static_cast<int>(std::lrint(v)); }

platform::LOGPEN MakeLogPen(int style, std::int32_t width, platform::COLORREF color) {
  platform::LOGPEN lp;
  lp.lopnStyle = style;
  lp.lopnWidth = Low16(width);
  lp.lopnColor = color;
  return lp;
}

void Line(DeviceContext& dc, POINT a, POINT b) {
  dc.MoveTo(a.x, a.y);
  dc.LineTo(b.x, b.y);
}

void Circle(DeviceContext& dc, const WheelFrame& f, int r) {
  dc.Ellipse(f.CX - r, f.CY - r, f.CX + r, f.CY + r);
}

// Text at an angle and radius, shifted by the device's glyph offsets (fractions
// of the font height), kept inside the target. Returns where it went.
POINT GlyphText(DeviceContext& dc, const WheelFrame& f, int fontHeight, double angle, double radius,
                const std::string& text) {
  const auto d = static_cast<std::size_t>(f.Device);
  // Angle 0 points left from the centre. As y grows upwards, subtracting the sine makes growing
  // angles run downwards from there, so anticlockwise. The offset and the position are rounded
  // separately.
  const int x = RoundChart(fontHeight * model::Settings.SignXOfs[d]) +
                RoundChart(f.CX - radius * std::cos(angle));
  const int y = RoundChart(fontHeight * model::Settings.SignYOfs[d]) +
                RoundChart(f.CY - radius * std::sin(angle));
  const POINT at = KeepInside(f, {x, y}, dc.GetTextExtent(text));
  dc.TextOut(at.x, at.y, text);
  return at;
}

int InternalLeading(DeviceContext& dc) {
  platform::TEXTMETRIC tm;
  dc.GetTextMetrics(tm);
  return std::max(0, tm.tmInternalLeading);
}

void DrawChartCircles(DeviceContext& dc, const ChartTools& t, const WheelFrame& f) {
  const model::ChartGeometry& g = f.Geometry;
  dc.SelectObject(t.ThickCirclePen);
  Circle(dc, f, g.CircleOutSide);
  Circle(dc, f, g.CircleScale1);
  dc.SelectObject(t.ThinCirclePen);
  Circle(dc, f, g.CircleScale2);
  Circle(dc, f, g.CircleScale3);
  dc.SelectObject(t.ThickCirclePen);
  Circle(dc, f, g.CircleAspect);
}

// The angle of whole degree d counted from the start of the ascendant's sign.
double DegreeAngle(const WheelFrame& f, int d) {
  // Only the place within the sign matters, because the marks repeat every 30 degrees. With the
  // ascendant at 45 degrees, 16200000 % 10800000 / 360000 gives 15, so mark 0 lies 15 degrees
  // before the ascendant and mark 15 falls on it.
  const double ascInSign = static_cast<double>(f.Asc % SignSpan) / DegreeSpan;
  return (d - ascInSign) * DegToRad;
}

void DrawSignBoundaries(DeviceContext& dc, const ChartTools& t, const WheelFrame& f) {
  dc.SelectObject(t.ThickCirclePen);
  for (int s = 0; s < 12; ++s) {
    const double a = DegreeAngle(f, s * 30);
    Line(dc, f.Point(a, f.Geometry.CircleScale1), f.Point(a, f.Geometry.CircleOutSide));
  }
}

void DrawDegreeScale(DeviceContext& dc, const ChartTools& t, const WheelFrame& f) {
  dc.SelectObject(t.ThinCirclePen);
  for (int d = 0; d < 360; ++d) {
    const double a = DegreeAngle(f, d);
    // Every fifth degree gets the mark that ends on CircleScale3, the others end on CircleScale2.
    const int inner = d % 5 == 0 ? f.Geometry.CircleScale3 : f.Geometry.CircleScale2;
    Line(dc, f.Point(a, f.Geometry.CircleScale1), f.Point(a, inner));
  }
}

void DrawSignGlyphs(DeviceContext& dc, const ChartWheel& w, const WheelFrame& f) {
  // Fire, earth, air and water, dark enough to read on the white wheel.
  static const platform::COLORREF ElementColor[4] = {
      model::ShadeForContrast(model::ColorRed, model::ColorWhite),
      model::ShadeForContrast(model::ColorGreen, model::ColorWhite),
      model::ShadeForContrast(model::ColorYellow, model::ColorWhite),
      model::ShadeForContrast(model::ColorBlue, model::ColorWhite)};
  const ChartTools& t = *w.Tools;
  dc.SelectObject(t.SignFont);
  // Halfway between the two circles that the sign boundaries join.
  const double r = (f.Geometry.CircleOutSide + f.Geometry.CircleScale1) * 0.5;
  for (int k = 0; k < 12; ++k) {
    if (!w.BlackWhite) dc.SetTextColor(ElementColor[k % 4]);
    // The middle of the sign: for k = 2 that is 60 + 15 = 75 degrees of longitude, turned into an
    // angle from the ascendant. The glyphs are the letters A to L of the symbol font.
    const double a = f.Angle(k * SignSpan + SignSpan / 2);
    GlyphText(dc, f, t.SignFontHeight, a, r, std::string(1, static_cast<char>('A' + k)));
  }
}

// The cusp line of a house (houses 1, 4, 7 and 10 the axes, from CircleTransit)
// and the axis label of the ascendant and the midheaven; the label's box goes
// into boxes.
void DrawHouseCusp(DeviceContext& dc, const ChartTools& t, const WheelFrame& f, int house,
                   centisec lon, std::vector<ChartBox>& boxes) {
  const model::ChartGeometry& g = f.Geometry;
  const double a = f.Angle(lon);
  const bool angular = (house - 1) % 3 == 0;
  dc.SelectObject(angular ? t.AcMcPen : t.HousePen);
  if (angular) {
    Line(dc, f.PointTruncated(a, g.CircleTransit), f.PointTruncated(a, g.CircleAspect));
    if (house == 1 || house == 10) {
      const std::string label = house == 1 ? "a" : "b";
      const POINT at =
          GlyphText(dc, f, t.SignFontHeight, a, g.CircleTransit + t.SignFontHeight, label);
      boxes.push_back(TextBox(at, dc.GetTextExtent(label), InternalLeading(dc)));
    }
  } else {
    Line(dc, f.PointTruncated(a, g.CircleScale3), f.PointTruncated(a, g.CircleAspect));
  }
}

// Whether the segment from a to b passes through the box.
bool SegmentCrosses(platform::DPoint a, platform::DPoint b, const ChartBox& r) {
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - r.left, r.right - a.x, a.y - r.bottom, r.top - a.y};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this side: it is either outside for its whole length or not
    // limited by this side, and dividing by zero is avoided.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  // The strict comparison means that touching the box in a single point does not count as
  // crossing.
  return t0 < t1;
}

// The house numbers' place: each one inside its house, on CircleChart or as far
// out as keeps it off the aspect circle, at the middle of the house or as near
// to it as keeps it clear of every cusp and axis line.
class HouseNumbers {
 public:
  // The house font must be selected in dc before construction, as the leading is read here once.
  // The frame is kept by reference and has to outlive this object.
  HouseNumbers(DeviceContext& dc, const ChartTools& t, const WheelFrame& f,
               std::vector<double> lines)
      : dc_(dc), f_(f), lines_(std::move(lines)), leading_(InternalLeading(dc)) {
    const int pen = std::max(
        {model::Settings.ThickACMC, model::Settings.ThickHouse, model::Settings.ThickCircle, 0});
    // Lines are tested as if they had no width, so the box grows by half the thickest pen plus a
    // small gap: a pen of 10 and a font height of 400 give 5 + 10 = 15.
    pad_ = pen / 2 + t.HouseFontHeight / 40;
  }

  // Draws the number of the house running from angle from to angle to; returns
  // its box.
  ChartBox Draw(double from, double to, const std::string& text) {
    const platform::SIZE extent = dc_.GetTextExtent(text);
    // Normalising lets a house run past angle zero: from 350 to 20 degrees the span is 30. The
    // middle may then exceed a full turn, which sine and cosine do not mind.
    const double span = static_cast<double>(model::NormRad(to - from));
    const double middle = from + span / 2;
    ChartBox best{};
    POINT bestAt{};
    bool found = false;
    constexpr double Step = DegToRad;
    // The middle first, even of a house of no width.
    for (int k = 0; !found && (k == 0 || k * Step < span / 2); ++k) {
      for (const int side : {1, -1}) {
        if (k == 0 && side < 0) continue;
        const double b = middle + side * k * Step;
        POINT at{};
        const ChartBox box = Fit(b, extent, at);
        // The middle is kept as the fallback: when no place is clear, the number is still drawn
        // there.
        if (k == 0) {
          best = box;
          bestAt = at;
        }
        if (Clear(box)) {
          best = box;
          bestAt = at;
          found = true;
          break;
        }
      }
    }
    dc_.TextOut(bestAt.x, bestAt.y, text);
    return best;
  }

 private:
  ChartBox Padded(ChartBox b) const {
    b.left -= pad_;
    b.bottom -= pad_;
    b.right += pad_;
    b.top += pad_;
    return b;
  }
  // Distance from the wheel's centre to the closest point of the box, found by clamping the centre
  // into the box; 0 when the box contains the centre.
  double Nearest(const ChartBox& b) const {
    const double x = std::clamp<double>(f_.CX, b.left, b.right) - f_.CX;
    const double y = std::clamp<double>(f_.CY, b.bottom, b.top) - f_.CY;
    return std::hypot(x, y);
  }
  // Distance from the wheel's centre to the corner furthest from it.
  double Farthest(const ChartBox& b) const {
    const double x = std::max(std::abs(b.left - f_.CX), std::abs(b.right - f_.CX));
    const double y = std::max(std::abs(b.bottom - f_.CY), std::abs(b.top - f_.CY));
    return std::hypot(x, y);
  }
  // The box of the text centred at angle b, moved out from CircleChart until it
  // is clear of the aspect circle.
  ChartBox Fit(double b, platform::SIZE extent, POINT& at) const {
    const model::ChartGeometry& g = f_.Geometry;
    double r = g.CircleChart;
    ChartBox box;
    for (;;) {
      const double cx = f_.CX - r * std::cos(b);
      const double cy = f_.CY - r * std::sin(b);
      // Centres the visible glyph, without its internal leading, on (cx, cy). For cy = 500, a text
      // height of 100 and a leading of 20, the text starts at 560 and its box runs from 460 to
      // 540.
      at = {RoundChart(cx - extent.cx / 2.0), RoundChart(cy + (leading_ + extent.cy) / 2.0)};
      box = TextBox(at, extent, leading_);
      // The second condition ends the search in a house where nothing fits; Clear then judges the
      // box that was reached.
      if (Nearest(Padded(box)) >= g.CircleAspect || r >= g.CircleScale3) break;
      // At least one unit, so that the loop moves on even with tiny text.
      r += std::max(1, extent.cy / 20);
    }
    return box;
  }
  bool Clear(const ChartBox& box) const {
    const model::ChartGeometry& g = f_.Geometry;
    const ChartBox p = Padded(box);
    // The padded box must lie wholly in the ring between the aspect circle and CircleScale3. The
    // lines therefore need testing only between these two circles.
    if (Nearest(p) < g.CircleAspect || Farthest(p) > g.CircleScale3) return false;
    for (const double a : lines_) {
      const POINT from = f_.Point(a, g.CircleAspect);
      const POINT to = f_.Point(a, g.CircleScale3);
      if (SegmentCrosses({static_cast<double>(from.x), static_cast<double>(from.y)},
                         {static_cast<double>(to.x), static_cast<double>(to.y)}, p))
        return false;
    }
    return true;
  }

  DeviceContext& dc_;
  const WheelFrame& f_;
  std::vector<double> lines_;
  int leading_ = 0;
  int pad_ = 0;
};

// Draws the cusps and house numbers; returns the boxes of the numbers and the
// axis labels.
std::vector<ChartBox> DrawHouses(DeviceContext& dc, const ChartWheel& w, const WheelFrame& f) {
  const ChartTools& t = *w.Tools;
  const model::Horoscope& h = *w.Horoscope1;
  const bool equal = model::Settings.HouseSystem == model::HouseEqual;
  dc.SelectObject(t.HouseFont);
  dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
  dc.SetTextColor(model::ColorBlack);
  std::vector<ChartBox> boxes;
  std::vector<double> lines;
  std::array<double, 13> start{};
  for (int house = 1; house <= 12; ++house) {
    // The axes come from their own entries: the ascendant from the frame, which DrawChart fills
    // from Cusp[13], and the midheaven from Cusp[14].
    const centisec lon = house == 1    ? f.Asc
                         : house == 10 ? h.Cusp[14]
                                       : h.Cusp[static_cast<std::size_t>(house)];
    DrawHouseCusp(dc, t, f, house, lon, boxes);
    lines.push_back(f.Angle(lon));
    start[static_cast<std::size_t>(house)] = f.Angle(lon);
  }
  // In the Equal system the MC line carries "b" and the tenth cusp a line of
  // its own; the number 10 goes with that cusp, and with none when both agree.
  bool ten = !equal;
  if (equal && h.Cusp[14] != h.Cusp[10]) {
    const double a = f.Angle(h.Cusp[10]);
    dc.SelectObject(t.HousePen);
    Line(dc, f.PointTruncated(a, f.Geometry.CircleScale3),
         f.PointTruncated(a, f.Geometry.CircleAspect));
    lines.push_back(a);
    // House 9 now ends, and house 10 starts, at the tenth cusp. The midheaven stays in lines, so
    // numbers avoid it too.
    start[10] = a;
    ten = true;
  }
  // Built only after every cusp and axis is in lines, because each number is tested against all of
  // them.
  HouseNumbers numbers(dc, t, f, lines);
  for (int house = 1; house <= 12; ++house) {
    if (house == 10 && !ten) continue;
    // House 12 ends where house 1 starts: 12 % 12 + 1 is 1.
    const double to = start[static_cast<std::size_t>(house % 12 + 1)];
    boxes.push_back(
        numbers.Draw(start[static_cast<std::size_t>(house)], to, std::to_string(house)));
  }
  return boxes;
}

// Returns the pen of the last line drawn, null when none was.
const platform::Pen* DrawAspectLines(DeviceContext& dc, const ChartWheel& w, const WheelFrame& f) {
  static const model::PlanetArray SameChart{};
  const platform::Pen* last = nullptr;
  const model::Horoscope& h1 = *w.Horoscope1;
  const model::Horoscope* h2 = w.Horoscope2;
  const int r = f.Geometry.CircleAspect;
  for (int i = 0; i <= 10; ++i) {
    for (int j = 0; j <= 10; ++j) {
      const int aspect = h2 == nullptr
                             ? model::AspectBetween(model::OrbNatal, i, j, h1.Lon, SameChart)
                             : model::AspectBetween(h2->OrbKind, i, j, h1.Lon, h2->Lon);
      // Besides skipping pairs without an aspect, this keeps the index into AspectPens in range.
      if (aspect < 1 || aspect > model::AspectCount) continue;
      last = &w.Tools->AspectPens[static_cast<std::size_t>(aspect)];
      dc.SelectObject(*last);
      const centisec other = h2 == nullptr ? h1.Lon[static_cast<std::size_t>(j)]
                                           : h2->Lon[static_cast<std::size_t>(j)];
      Line(dc, f.PointTruncated(f.Angle(h1.Lon[static_cast<std::size_t>(i)]), r),
           f.PointTruncated(f.Angle(other), r));
    }
  }
  return last;
}

}  // namespace

// The fonts take their heights from the defaults in ChartTools, and the logical fonts are stored
// along with them so that PrintedTools can make scaled ones.
ChartTools MakeChartTools(std::uint8_t kind, bool blackWhite) {
  using platform::CreatePenIndirect;
  const model::SettingsRecord& s = model::Settings;
  ChartTools t;

  t.ElementLogFont = s.ElementFont;
  t.ElementLogFont.lfHeight = ChartElementFontHeight;
  t.ChartElementFont = platform::CreateFontIndirect(t.ElementLogFont);

  t.PlanetLogFont = s.TextFont;
  t.PlanetLogFont.lfHeight = t.PlanetFontHeight;
  // Slant, lines and rotation chosen for the text font would spoil the symbols, so they are
  // cleared before the symbol face is set. The sign and house fonts copy this cleaned version and
  // change only the height.
  t.PlanetLogFont.lfEscapement = 0;
  t.PlanetLogFont.lfOrientation = 0;
  t.PlanetLogFont.lfItalic = 0;
  t.PlanetLogFont.lfUnderline = 0;
  t.PlanetLogFont.lfStrikeOut = 0;
  platform::SetFaceName(t.PlanetLogFont, SymbolFaceName);
  t.PlanetFont = platform::CreateFontIndirect(t.PlanetLogFont);
  t.SignLogFont = t.PlanetLogFont;
  t.SignLogFont.lfHeight = t.SignFontHeight;
  t.SignFont = platform::CreateFontIndirect(t.SignLogFont);
  t.HouseLogFont = t.PlanetLogFont;
  t.HouseLogFont.lfHeight = t.HouseFontHeight;
  t.HouseFont = platform::CreateFontIndirect(t.HouseLogFont);

  // One logical pen carries over from pen to pen; black-and-white mode never
  // gives it a colour.
  platform::LOGPEN lp = MakeLogPen(platform::PS_SOLID, s.ThickCircle, model::ColorBlack);
  // Captures lp by reference, so a call changes the pens created after it, not those already made.
  auto colour = [&](platform::COLORREF c) {
    if (!blackWhite) lp.lopnColor = c;
  };
  t.ThickCirclePen = CreatePenIndirect(lp);
  lp.lopnWidth = Low16(s.ThinCircle);
  t.ThinCirclePen = CreatePenIndirect(lp);
  // The planet pens keep the thin circle's width. For a single chart each has its planet's colour;
  // otherwise pen 0 has the first chart's colour and all the others the second chart's.
  for (std::size_t i = 0; i < t.PlanetPens.size(); ++i) {
    if (kind == ChartRadix)
      colour(s.PlanetColor[i]);
    else if (i == 0)
      colour(s.FirstChartColor);
    else
      colour(kind == ChartTransit ? s.TransitChartColor : s.PartnerChartColor);
    t.PlanetPens[i] = CreatePenIndirect(lp);
  }
  // Starting afresh in black keeps the last planet colour out of the axis and house pens.
  lp = MakeLogPen(platform::PS_SOLID, s.ThickACMC, model::ColorBlack);
  t.AcMcPen = CreatePenIndirect(lp);
  lp.lopnWidth = Low16(s.ThickHouse);
  t.HousePen = CreatePenIndirect(lp);
  for (std::size_t r = 2; r <= 5; ++r) {
    lp.lopnWidth = Low16(s.MainAspect);
    colour(s.AspColor[r]);
    t.AspectPens[r] = CreatePenIndirect(lp);
  }
  // The style stays dotted for aspects 6 to 11 and has to be set back to solid before the pen of
  // aspect 1 is made.
  lp.lopnStyle = platform::PS_DOT;
  for (std::size_t r = 6; r <= 11; ++r) {
    lp.lopnWidth = Low16(s.HelpAspect);
    colour(s.AspColor[r]);
    t.AspectPens[r] = CreatePenIndirect(lp);
  }
  lp.lopnStyle = platform::PS_SOLID;
  // Aspect 1 gets a line twice as wide as the main aspects.
  lp.lopnWidth = Low16(2 * s.MainAspect);
  colour(s.AspColor[1]);
  t.AspectPens[1] = CreatePenIndirect(lp);
  return t;
}

// The tools of the printed wheel: its fonts scaled down with its radius.
ChartTools PrintedTools(const ChartTools& screen) {
  const int printed = Low16(model::Settings.Geometry[model::DevicePrinter].CircleOutSide);
  const int shown = Low16(model::Settings.Geometry[model::DeviceScreen].CircleOutSide);
  ChartTools t = screen;
  if (printed <= 0 || shown <= 0 || printed >= shown) return t;
  const double factor = static_cast<double>(printed) / shown;
  auto scale = [&](std::int16_t height, platform::LOGFONT& lf, platform::Font& font) {
    // With radii of 3000 printed and 4000 shown, a height of 400 becomes 300. The lower limit of 1
    // matters because a font height of 0 asks Windows for a default size.
    const auto scaled = static_cast<std::int16_t>(std::max(1L, std::lround(height * factor)));
    lf.lfHeight = scaled;
    font = platform::CreateFontIndirect(lf);
    return scaled;
  };
  t.PlanetFontHeight = scale(screen.PlanetFontHeight, t.PlanetLogFont, t.PlanetFont);
  t.HouseFontHeight = scale(screen.HouseFontHeight, t.HouseLogFont, t.HouseFont);
  t.SignFontHeight = scale(screen.SignFontHeight, t.SignLogFont, t.SignFont);
  return t;
}

// The point is the text's top left corner and y grows upwards, so the bottom is at.y less the
// height. The empty leading is left off the top: (100, 500) with 60 x 40 and a leading of 8 gives
// 100..160 by 460..492.
ChartBox TextBox(POINT at, platform::SIZE extent, int leading) {
  return {at.x, at.y - extent.cy, at.x + extent.cx, at.y - leading};
}

// Boxes that merely share an edge do not overlap.
bool BoxesOverlap(const ChartBox& a, const ChartBox& b) {
  return std::min(a.right, b.right) > std::max(a.left, b.left) &&
         std::min(a.top, b.top) > std::max(a.bottom, b.bottom);
}

// On false, m is left untouched. The scale is pixels per chart unit, set by the shorter side so
// that the wheel fits both ways.
bool ChartMappingOf(const RECT& rect, ChartMapping& m) {
  if (rect.right - rect.left < MinTarget || rect.bottom - rect.top < MinTarget) return false;
  m.Scale = std::min(static_cast<double>(rect.right - rect.left),
                     static_cast<double>(rect.bottom - rect.top)) /
            ChartSpace;
  m.Bottom = rect.bottom;
  return true;
}

// The ascendant gets angle 0, which Point places at the left of the wheel.
double WheelFrame::Angle(centisec lon) const {
  const double a = static_cast<double>(model::CentisecToRad(lon)) -
                   static_cast<double>(model::CentisecToRad(Asc));
  return static_cast<double>(model::NormRad(a));
}

POINT WheelFrame::Point(double angle, double radius) const {
  return {RoundChart(CX - radius * std::cos(angle)), RoundChart(CY - radius * std::sin(angle))};
}

// Cuts the fraction off where Point rounds, so the two can differ by one unit for the same angle
// and radius.
POINT WheelFrame::PointTruncated(double angle, double radius) const {
  return {static_cast<int>(CX - radius * std::cos(angle)),
          static_cast<int>(CY - radius * std::sin(angle))};
}

WheelFrame MakeWheelFrame(const RECT& rect, int device, centisec asc) {
  WheelFrame f;
  f.Device = device;
  const model::ChartGeometry& g = model::Settings.Geometry[static_cast<std::size_t>(device)];
  // The values are matched by position, so their order has to follow the members of ChartGeometry.
  f.Geometry = {Low16(g.CenterX),       Low16(g.CenterY),      Low16(g.CircleChart),
                Low16(g.CircleTransit), Low16(g.CircleCusp),   Low16(g.CircleOutSide),
                Low16(g.CircleScale1),  Low16(g.CircleScale2), Low16(g.CircleScale3),
                Low16(g.CirclePlanet),  Low16(g.CircleAspect)};
  f.CX = f.Geometry.CenterX;
  f.CY = f.Geometry.CenterY;
  // The chart space fills the shorter side; the longer one centres it.
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (height > 0 && width > 0) {
    const bool wide = width > height;
    const int shorter = wide ? height : width;
    const int longer = wide ? width : height;
    // For a target of 800 x 600 the area becomes 4/3 of ChartSpace wide and one ChartSpace high,
    // and the centre moves right by a sixth of ChartSpace. The product is formed in 64 bits so
    // that it cannot overflow an int.
    f.AreaWidth = static_cast<int>(static_cast<long long>(ChartSpace) * width / shorter);
    f.AreaHeight = static_cast<int>(static_cast<long long>(ChartSpace) * height / shorter);
    const int shift =
        RoundChart((static_cast<double>(ChartSpace) * longer / shorter - ChartSpace) / 2);
    (wide ? f.CX : f.CY) += shift;
  }
  f.Asc = asc;
  return f;
}

POINT KeepInside(const WheelFrame& f, POINT at, platform::SIZE extent) {
  // The outer max wins when the text is wider than the area, which pins it to the left edge. Since
  // at.y is the top of the text, it has to be at least the text's height; text too tall is pinned
  // to the top.
  at.x = std::max(0, std::min(at.x, f.AreaWidth - extent.cx));
  at.y = std::min(f.AreaHeight, std::max(at.y, extent.cy));
  return at;
}

void DrawChart(DeviceContext& dc, const ChartWheel& w, int device, const RECT& rect) {
  ChartMapping mapping;
  if (w.Tools == nullptr || w.Horoscope1 == nullptr || !ChartMappingOf(rect, mapping)) return;
  dc.SetMapMode(platform::MM_ISOTROPIC);
  // In isotropic mode the window extent has to be set before the viewport extent, as the viewport
  // is then adjusted to keep both units equal.
  dc.SetWindowExt(ChartSpace, ChartSpace);
  // The negative height turns y upwards, and the origin below puts (0, 0) at the rectangle's
  // bottom left corner.
  dc.SetViewportExt(rect.right - rect.left, -(rect.bottom - rect.top));
  dc.SetViewportOrg(rect.left, rect.bottom);
  dc.SetBkMode(platform::TRANSPARENT);
  dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);

  const WheelFrame f = MakeWheelFrame(rect, device, w.Horoscope1->Cusp[13]);
  // Saved now because the sign glyphs and the houses change the text colour.
  const platform::COLORREF textColor = dc.GetTextColor();
  // The printed wheel is smaller, and so are its glyphs.
  ChartTools printed;
  // A copy of the wheel, so the printed tools can be swapped in without touching the caller's.
  ChartWheel wheel = w;
  if (device == model::DevicePrinter) {
    printed = PrintedTools(*w.Tools);
    wheel.Tools = &printed;
  }
  DrawChartCircles(dc, *wheel.Tools, f);
  DrawSignBoundaries(dc, *wheel.Tools, f);
  DrawDegreeScale(dc, *wheel.Tools, f);
  DrawSignGlyphs(dc, wheel, f);
  const std::vector<ChartBox> labels = DrawHouses(dc, wheel, f);
  const platform::Pen* lastAspect = DrawAspectLines(dc, wheel, f);
  // The planet glyphs go over the lines, clear of the house numbers and axis
  // labels; in black and white they keep the text colour the DC came with.
  if (w.BlackWhite) dc.SetTextColor(textColor);
  DrawPlanets(dc, wheel, f, 1, labels);
  if (w.Kind != ChartRadix && w.Horoscope2 != nullptr) DrawPlanets(dc, wheel, f, 2, labels);
  // Left as the houses and aspect lines leave it, for the reports' drawing.
  dc.SelectObject(w.Tools->HouseFont);
  dc.SelectObject(lastAspect != nullptr ? *lastAspect : w.Tools->HousePen);
  dc.SetTextColor(model::ColorBlack);
}

// Returns the planet index 0 to 10, or -1 when nothing is near enough or the wheel cannot be drawn
// at this size. It applies the screen's offsets, so client should be the rectangle the wheel was
// drawn in on screen.
int ChartHitTest(const ChartWheel& w, const RECT& client, POINT click) {
  ChartMapping mapping;
  if (w.Tools == nullptr || w.Horoscope1 == nullptr || !ChartMappingOf(client, mapping)) return -1;
  const model::Horoscope& h = *w.Horoscope1;
  const double height = w.Tools->PlanetFontHeight;
  const auto d = static_cast<std::size_t>(model::DeviceScreen);
  const double ofsX = height * model::Settings.PlanetXOfs[d];
  const double ofsY = height * model::Settings.PlanetYOfs[d];
  long long best = std::numeric_limits<long long>::max();
  int hit = -1;
  for (std::size_t p = 0; p <= 10; ++p) {
    // The point on the glyph's ring that its reference point was shifted from
    // by the screen's glyph offsets: the middle of the glyph.
    const platform::DPoint g = mapping.ToTarget(h.PlanetX[p] - ofsX, h.PlanetY[p] - ofsY);
    const long long dx = std::lrint(g.x) - click.x;
    const long long dy = std::lrint(g.y) - click.y;
    const long long dist = dx * dx + dy * dy;
    // Of two planets equally near, the one with the lower index wins.
    if (dist < best) {
      best = dist;
      hit = static_cast<int>(p);
    }
  }
  // The limit is a squared distance, so no root is needed: 12 pixels off in both directions gives
  // 288 and hits, 13 and 12 give 313 and miss.
  return best < HitDistance2 ? hit : -1;
}

}  // namespace app
