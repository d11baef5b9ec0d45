// The chart wheel: circles, degree scale, signs, house cusps, planet glyphs and
// aspect lines of one or two horoscope data sets, drawn on any device context in
// a square chart space of 20000 x 20000 units with y pointing up.
//
// A longitude L is drawn at the angle a(L) = L - Asc (radians, reduced into
// [0, 2 pi)), Asc the first data set's ascendant; the point of angle a and radius
// r is (CX - r cos a, CY - r sin a). The ascendant lies on the left and the
// zodiac runs counter-clockwise.
#pragma once

#include <array>
#include <cstdint>

#include "model/horoscope.h"
#include "model/settings.h"
#include "platform/ui/devicecontext.h"
#include "platform/ui/gdiobjects.h"
#include "platform/ui/window.h"

namespace app {

enum ChartKind : std::uint8_t {
  ChartRadix = 0,
  ChartTransit = 1,
  ChartSynastry = 2,
  ChartComposite = 3
};

constexpr int ChartSpace = 20000;
// Fonts of the wheel, in chart units.
constexpr std::int16_t ChartGlyphHeight = 800;
constexpr std::int16_t ChartElementFontHeight = 600;
constexpr const char* SymbolFaceName = "VEROZ";

// The fonts and pens of one wheel, made from the settings.
struct ChartTools {
  std::int16_t PlanetFontHeight = ChartGlyphHeight;
  std::int16_t HouseFontHeight = ChartGlyphHeight;
  std::int16_t SignFontHeight = ChartGlyphHeight;
  platform::LOGFONT HouseLogFont, PlanetLogFont, SignLogFont, ElementLogFont;
  platform::Font HouseFont, PlanetFont, SignFont, ChartElementFont;
  platform::Pen ThickCirclePen, ThinCirclePen;
  std::array<platform::Pen, 13> PlanetPens;
  std::array<platform::Pen, 12> AspectPens;  // [1..11]
  platform::Pen AcMcPen, HousePen;
};

// The fonts and pens of a wheel of the chart kind from model::Settings; in
// black-and-white mode every pen is black.
ChartTools MakeChartTools(std::uint8_t kind, bool blackWhite);

// What one drawing reads. The data sets get the glyph positions written back.
struct ChartWheel {
  std::uint8_t Kind = ChartRadix;
  bool BlackWhite = false;
  const ChartTools* Tools = nullptr;
  model::Horoscope* Horoscope1 = nullptr;
  model::Horoscope* Horoscope2 = nullptr;  // null for a natal chart
};

// The isotropic mapping of the chart space onto a target rectangle: logical
// (0, 0) at the lower left of (0, bottom), y growing upward, device pixels per
// chart unit the smaller of right / 20000 and bottom / 20000.
struct ChartMapping {
  double Scale = 0;
  int Bottom = 0;
  platform::DPoint ToTarget(double x, double y) const { return {x * Scale, Bottom - y * Scale}; }
};

// False when the target is narrower or lower than 31 pixels: nothing is drawn.
bool ChartMappingOf(const platform::RECT& rect, ChartMapping& mapping);

// The working values of one drawing: the device's geometry (low 16 bits of
// each value), the centre after it was shifted to the middle of a target that
// is not square, the target's size in chart units, and the first data set's
// ascendant.
struct WheelFrame {
  int Device = model::DeviceScreen;
  model::ChartGeometry Geometry;
  int CX = 0;
  int CY = 0;
  int AreaWidth = ChartSpace;
  int AreaHeight = ChartSpace;
  centisec Asc = 0;

  // a(L) in radians.
  double Angle(centisec lon) const;
  // The point of an angle and radius, rounded to the nearest integer (a half to
  // even) or truncated toward zero.
  platform::POINT Point(double angle, double radius) const;
  platform::POINT PointTruncated(double angle, double radius) const;
};

// On the screen the chart space sits in the middle of a target that is not
// square; on the printer the centre moves by the shift the page layout was made
// for, (20000 div shorter side x longer side - 20000) div 2.
WheelFrame MakeWheelFrame(const platform::RECT& rect, int device, centisec asc);

// A text's box in chart units, y up: left < right, bottom < top.
struct ChartBox {
  int left = 0;
  int bottom = 0;
  int right = 0;
  int top = 0;
};

// The box of a text output at the left/top reference point at, of this extent
// in a font of this internal leading: the extent's width, from below the leading
// down to the bottom of the cell.
ChartBox TextBox(platform::POINT at, platform::SIZE extent, int leading);

// Whether two boxes share more than an edge.
bool BoxesOverlap(const ChartBox& a, const ChartBox& b);

// The left/top reference point of a text of this extent (chart units) moved, as
// little as it takes, into the frame's target: the text starts at x 0 or more
// and ends at the target's width at most; its top lies at the target's height
// at most and its bottom at 0 or above (y points up).
platform::POINT KeepInside(const WheelFrame& frame, platform::POINT at, platform::SIZE extent);

// Draws the whole wheel into rect (left and top 0, right and bottom the target's
// size in device pixels). Leaves the DC in the chart mapping, transparent, text
// aligned left/top in black, HouseFont selected and the pen of the last aspect
// line (HousePen when none was drawn), so that a report can go on drawing in
// chart units. On the printer the glyphs and numbers are drawn in fonts scaled
// down with the printed wheel (its outer circle against the screen's); the
// HouseFont left selected is the window's own.
void DrawChart(platform::DeviceContext& dc, const ChartWheel& wheel, int device,
               const platform::RECT& rect);

// The planet 0..10 of the first data set, as last drawn on the screen, whose
// glyph lies nearest to the click (client pixels of a target of the client
// rectangle's size), the lower number winning a tie; -1 when none lies within
// about 17 pixels (squared distance 300 or more).
int ChartHitTest(const ChartWheel& wheel, const platform::RECT& client, platform::POINT click);

}  // namespace app
