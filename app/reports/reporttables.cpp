/*
 * Prints the blocks that fill a report page: planet and angle tables, the square aspect grid and
 * wrapped text. The tables and the text share the frame's CurY, which moves down by LineHeight
 * after each row, so the font that sets LineHeight has to be selected before they run. The grid
 * instead works in chart units at a fixed place and leaves its own LineHeight and DigitWidth in
 * the frame. Whatever prints in page units after it must select a font again.
 */
#include "app/reports/reporttables.h"

#include <cmath>
#include <cstdlib>

#include "model/aspects.h"
#include "model/charthelpers.h"
#include "model/conversions.h"
#include "model/texts.h"
#include "platform/ui/resources.h"

#include "app/reports/printprogress.h"

namespace app {
namespace {

using platform::DeviceContext;

constexpr unsigned TextPlanetName = 401;  // + planet
constexpr unsigned TextSignName = 420;    // + sign
constexpr unsigned TextHouse = 1097;
constexpr unsigned TextAngleTable = 1098;
constexpr unsigned TextAspectarian = 1103;
constexpr int PlanetsPrinted = 11;
constexpr int AngleTableLines = 16;
// 180 degrees in hundredths of an arc second: 180 * 3600 * 100.
constexpr centisec HalfCircle = 64800000;
constexpr int CellTextWidth = 6;

// Cuts toward zero, so a column lies at the last whole pixel before its place in centimetres.
std::int32_t Trunc(double v) { return static_cast<std::int32_t>(v); }
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

std::string PlanetName(int p) {
  return platform::LoadString(TextPlanetName + static_cast<unsigned>(p));
}
std::string SignName(int s) {
  return platform::LoadString(TextSignName + static_cast<unsigned>(s));
}

void Line(DeviceContext& dc, int x1, int y1, int x2, int y2) {
  dc.MoveTo(x1, y1);
  dc.LineTo(x2, y2);
}

void Glyph(DeviceContext& dc, int x, int y, char c) { dc.TextOut(x, y, std::string(1, c)); }

}  // namespace

// 'Q' + planet reaches 'Z' at planet 9; planet 10 would give '[', hence its own character.
char PlanetGlyph(int planet) { return planet == 10 ? '<' : static_cast<char>('Q' + planet); }

// Any which other than 2 takes the first data set. The rows are printed without a test of BottomY,
// so the caller provides the room for them.
void PrintPlanetTable(ReportFrame& f, int which) {
  const model::Horoscope& h = which == 2 ? f.Chart.Horoscope2 : f.Chart.Horoscope1;
  for (int p = 0; p < PlanetsPrinted; ++p) {
    const auto i = static_cast<std::size_t>(p);
    PrintTextAt(f, f.LeftX, f.CurY, PlanetName(p));
    PrintTextAt(f, f.LeftX + Trunc(4.0 * f.PxPerCmX), f.CurY,
                model::AngleToText(model::DegInSign(model::CentisecToDeg(h.Lon[i]))));
    PrintTextAt(f, f.LeftX + Trunc(8.5 * f.PxPerCmX), f.CurY, SignName(model::SignOf(p, h)));
    PrintTextAt(f, f.LeftX + Trunc(15.0 * f.PxPerCmX), f.CurY,
                platform::LoadString(TextHouse) + model::LongToStr(model::HouseOf(p, h)));
    f.CurY += f.LineHeight;
  }
}

std::string AngleCellText(centisec lon1, centisec lon2, bool diagonal) {
  if (diagonal) return std::string(CellTextWidth, ' ');
  // Takes the shorter way round the circle: 350 and 10 degrees differ by 340, more than 180, so
  // the cell shows 360 - 340 = 20.0 behind two blanks. Both longitudes must lie within one circle,
  // or the subtraction from FullCircle goes wrong.
  centisec d = std::abs(lon1 - lon2);
  if (d > HalfCircle) d = model::FullCircle - d;
  std::string text = model::RealToStr(model::CentisecToDeg(d), 1);
  // The size test also keeps the unsigned subtraction from wrapping when the text is longer than
  // the cell.
  if (text.size() < static_cast<std::size_t>(CellTextWidth))
    text.insert(0, static_cast<std::size_t>(CellTextWidth) - text.size(), ' ');
  return text;
}

void PrintAngleTable(ReportFrame& f) { PrintAngleTable(f, f.Chart.Horoscope1, f.Chart.Horoscope2); }

void PrintAngleTable(ReportFrame& f, const model::Horoscope& h1, const model::Horoscope& h2) {
  // Room is tested for the heading and the whole table at once, because the row loops below never
  // break the page.
  if (f.CurY + AngleTableLines * f.LineHeight > f.BottomY) PageBreak(f);
  const std::string heading = platform::LoadString(TextAngleTable);
  SetPrintStatus(heading);
  PrintSectionHeading(f, heading, 0);
  DeviceContext& dc = f.Measure();
  // The right edge of column j, as the cells are right-aligned: 4.5 cm for column 0, 16.5 cm for
  // column 10.
  auto column = [&f](int j) { return f.LeftX + Trunc((j * 1.2 + 4.5) * f.PxPerCmX); };
  dc.SetTextAlign(platform::TA_RIGHT | platform::TA_TOP);
  for (int j = 0; j < PlanetsPrinted; ++j)
    PrintTextAt(f, column(j), f.CurY, PlanetName(j).substr(0, 3));
  f.CurY += f.LineHeight;
  for (int i = 0; i < PlanetsPrinted; ++i) {
    dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
    PrintTextAt(f, f.LeftX, f.CurY, PlanetName(i));
    dc.SetTextAlign(platform::TA_RIGHT | platform::TA_TOP);
    for (int j = 0; j < PlanetsPrinted; ++j) {
      PrintTextAt(f, column(j), f.CurY,
                  AngleCellText(h1.Lon[static_cast<std::size_t>(i)],
                                h2.Lon[static_cast<std::size_t>(j)], i == j));
    }
    f.CurY += f.LineHeight;
  }
  // The other blocks print from LeftX without setting an alignment, so left alignment has to be
  // restored here.
  dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
}

void PrintAspectGrid(ReportFrame& f, int x0, int y0, platform::COLORREF secondColor) {
  const model::SettingsRecord& s = f.SettingsCopy;
  const model::Horoscope& a = f.Chart.Horoscope1;  // columns
  const model::Horoscope& b = f.Chart.Horoscope2;  // rows
  constexpr auto P = static_cast<std::size_t>(model::DevicePrinter);
  DeviceContext& dc = f.Canvas();
  SelectPrintFont(f, f.Chart.Tools.PlanetFont);
  dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
  // These replace the page's text measures with chart units and must follow SelectPrintFont, which
  // sets the line height of the font.
  f.LineHeight = GridBaseUnit;
  f.DigitWidth = GridBaseUnit;
  constexpr int C = GridCell;
  const int left = x0 + GridBaseUnit;
  const int top = y0 + 688;
  dc.SelectObject(f.Chart.Tools.ThinCirclePen);

  // The printer offsets are fractions of a cell. With x0 = 400 and an AspXOfs of 1.55, left is
  // 1000, the shift 1023 and x1 2023.
  const int x1 = left + Round(C * s.AspXOfs[P]);
  const int y1 = top + Round(C * s.AspYOfs[P]);
  // Twelve lines bound eleven cells. The y axis points up here, so rows further down subtract k *
  // C.
  for (int k = 0; k <= 11; ++k) Line(dc, x1, y1 - k * C, x1 + 11 * C, y1 - k * C);
  for (int k = 0; k <= 11; ++k) Line(dc, x1 + k * C, y1, x1 + k * C, y1 - 11 * C);

  auto colour = [&s, &dc](platform::COLORREF c) {
    dc.SetTextColor(s.ColorPrint ? c : model::ColorBlack);
  };
  // Labels shift sideways by a fraction of the base unit, aspect signs by a fraction of the larger
  // cell; both share the vertical shift cellY.
  const int planetX = Round(GridBaseUnit * s.PlanetXOfs[P]);
  const int cellX = Round(C * s.PlanetXOfs[P]);
  const int cellY = Round(C * s.PlanetYOfs[P]);
  colour(secondColor);
  for (int p = 0; p < PlanetsPrinted; ++p)
    Glyph(dc, left + 330 + planetX, top + cellY - p * C, PlanetGlyph(p));
  colour(s.FirstChartColor);
  for (int p = 0; p < PlanetsPrinted; ++p)
    Glyph(dc, left + (p + 2) * C + planetX, top + 600 - 12 * C + cellY, PlanetGlyph(p));
  for (int i = 0; i < PlanetsPrinted; ++i) {
    for (int j = 0; j < PlanetsPrinted; ++j) {
      // Both halves and the diagonal are filled, since planet i of one chart and planet j of the
      // other form a different pair from j and i. The orbs are those of the second chart; the
      // partner texts make the same call, so they cover the aspects shown here.
      const int aspect = model::AspectBetween(b.OrbKind, i, j, a.Lon, b.Lon);
      if (aspect == 0) continue;
      colour(s.AspColor[static_cast<std::size_t>(aspect)]);
      Glyph(dc, left + (i + 2) * C + cellX, top + 600 - (j + 1) * C + cellY,
            AspectGlyph[static_cast<std::size_t>(aspect)]);
    }
  }
}

void PrintTwoChartPage(ReportFrame& f, bool grid, platform::COLORREF secondColor) {
  // The grid is drawn by a callback on the chart page, so asking for the grid brings the wheel
  // with it.
  if (!grid) {
    f.PrintChartPage(nullptr);
    return;
  }
  f.PrintChartPage([secondColor](ReportFrame& frame) {
    SetPrintStatus(platform::LoadString(TextAspectarian));
    PrintAspectGrid(frame, GridOriginX, GridOriginY, secondColor);
  });
}

// Each WrapLine call moves p past at least one character, which is what ends the loop. Two
// carriage returns in a row give a line with a single blank, so the gap between paragraphs
// survives.
void PrintWrappedText(ReportFrame& f, std::string_view text, std::size_t start) {
  SelectPrintFont(f, f.TextFont);
  // Measured in full: a long word's width does not fit 16 bits.
  auto measure = [&f](std::string_view s) { return f.Measure().GetTextExtent(s).cx; };
  // Start counts from 1; 0 is taken as 1, as the unsigned subtraction would otherwise wrap to a
  // huge position and print nothing.
  std::size_t p = start > 0 ? start - 1 : 0;
  while (p < text.size() && !f.Skipping()) {
    if (f.CurY >= f.BottomY) PageBreak(f);
    const std::string line = detail::WrapLine(text, p, f.PrintWidth, measure);
    PrintTextAt(f, f.LeftX, f.CurY, line);
    f.CurY += f.LineHeight;
  }
}

void PrintWrappedText(ReportFrame& f, std::size_t start) {
  PrintWrappedText(f, model::TextBufferText(), start);
}

}  // namespace app
