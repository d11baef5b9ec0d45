/*
 * Prints the birth-data header, the aspect staircase and the element table of the natal report's
 * first page. The header is left in the frame's FirstPageHeader for the page start, while the two
 * drawings run in a callback handed to PrintChartPage. Header columns count in centimetres from
 * LeftX; the drawings use chart units in which y grows upward, so each lower row subtracts K. Both
 * drawings change the shared frame's font, pen and line measures, so text printed after them has
 * to select its font again.
 */
#include "app/reports/natalpageone.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/reports/printprogress.h"
#include "app/reports/reporttables.h"
#include "model/aspects.h"
#include "model/charthelpers.h"
#include "model/conversions.h"
#include "platform/ui/resources.h"

namespace app {
namespace {

using platform::DeviceContext;

constexpr unsigned TextNatalChart = 1074;
constexpr unsigned TextDateOfBirth = 1075;
constexpr unsigned TextTimeOfBirth = 1076;
constexpr unsigned TextStartime = 1077;
constexpr unsigned TextPlaceOfBirth = 1078;
constexpr unsigned TextLongitude = 1022;
constexpr unsigned TextLatitude = 1023;
constexpr unsigned TextAspectarian = 1103;
constexpr unsigned TextElementRow = 1109;  // + row 1..7

constexpr int HeaderLines = 5;
constexpr int CornerWidth = 9;
constexpr int CornerHeight = 11;
constexpr int Planets = 11;
constexpr int C = GridBaseUnit;     // 600
constexpr int K = GridCell;         // 660
constexpr int B = 88;               // the grid's extra upward shift
constexpr int CoordinateChars = 8;  // degrees and minutes of the angle text

std::int32_t Trunc(double v) { return static_cast<std::int32_t>(v); }
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }
// Reads the low 16 bits as a signed number: -32768..32767 pass unchanged, 40000 becomes -25536.
int Low16(std::int32_t v) { return static_cast<std::int16_t>(v & 0xFFFF); }

void Line(DeviceContext& dc, int x1, int y1, int x2, int y2) {
  dc.MoveTo(x1, y1);
  dc.LineTo(x2, y2);
}

void Glyph(DeviceContext& dc, int x, int y, char c) { dc.TextOut(x, y, std::string(1, c)); }

std::string Coordinate(model::Real6 degrees) {
  return model::AngleToText(degrees).substr(0, CoordinateChars);
}

// The chart-space drawings set the frame's line height and digit width to the
// grid's base unit; they stay so until the next SelectPrintFont.
DeviceContext& StartDrawing(ReportFrame& f, const platform::Font& font) {
  DeviceContext& dc = f.Canvas();
  SelectPrintFont(f, font);
  dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
  dc.SelectObject(f.Chart.Tools.ThinCirclePen);
  // Has to follow SelectPrintFont, which sets both measures itself and would overwrite these.
  f.LineHeight = GridBaseUnit;
  f.DigitWidth = GridBaseUnit;
  return dc;
}

// Prints the pieces of a header row at their columns, each moved right of the
// one before when that reaches its column.
void PrintRow(ReportFrame& f, std::initializer_list<std::pair<std::int32_t, std::string>> pieces) {
  DeviceContext& dc = f.Canvas();
  const std::int32_t gap = dc.GetTextExtent(" ").cx;
  std::int32_t end = 0;
  for (const auto& [column, text] : pieces) {
    // A column equal to the previous end is kept without a blank; only a real overlap adds one.
    // With a blank of 10 and a piece ending at 320, column 320 stays and column 300 becomes 330.
    const std::int32_t x = column >= end ? column : end + gap;
    PrintTextAt(f, x, f.CurY, text);
    end = x + dc.GetTextExtent(text).cx;
  }
}

}  // namespace

std::string SiderealTimeText(double hours) {
  // Rounding to whole minutes before the split keeps 60 from appearing in the minutes. The
  // remainder keeps the sign of a negative time, so a day is added: -0.5 hours gives -30, then
  // 1410, printed as 23:30.
  long minutes = std::lrint(hours * 60.0) % (24 * 60);
  if (minutes < 0) minutes += 24 * 60;
  char text[8];
  std::snprintf(text, sizeof text, "%02ld:%02ld", minutes / 60, minutes % 60);
  return text;
}

void NatalHeaderBox(ReportFrame& f) {
  const model::PersonRecord& person = f.Chart.Person1;
  const model::Horoscope& h = f.Chart.Horoscope1;
  const std::int32_t c0 = f.LeftX + 2 * f.DigitWidth;
  const std::int32_t c1 = f.LeftX + Trunc(f.PxPerCmX * 4.5);
  const std::int32_t c2 = f.LeftX + Trunc(f.PxPerCmX * 8.1);
  const std::int32_t c3 = f.LeftX + Trunc(f.PxPerCmX * 11.0);
  const std::int32_t c4 = f.LeftX + Trunc(f.PxPerCmX * 13.0);
  const std::int32_t c5 = f.LeftX + Trunc(f.PxPerCmX * 15.0);
  DeviceContext& dc = f.Canvas();
  // A birthplace that reaches the coordinates' column puts them on a line of
  // their own.
  const std::string place = person.BirthPlace.Str();
  const bool placeAlone = c1 + dc.GetTextExtent(place).cx > c2;
  dc.SelectObject(f.FramePen);
  dc.RoundRect(Low16(f.LeftX), Low16(f.HeadY), Low16(f.RightX),
               Low16(f.HeadY + (HeaderLines + (placeAlone ? 1 : 0)) * f.LineHeight), CornerWidth,
               CornerHeight);
  f.CurY += f.LineHeight;

  PrintTextAt(f, c0, f.CurY, platform::LoadString(TextNatalChart));
  PrintTextAt(f, c1, f.CurY, ReorderedName(person.Name.View()));
  f.CurY += f.LineHeight;

  PrintRow(f, {{c0, platform::LoadString(TextDateOfBirth)},
               {c1, BirthDateText(person)},
               {c2, platform::LoadString(TextTimeOfBirth)},
               {c3, BirthTimeText(person)},
               {c4, platform::LoadString(TextStartime)},
               {c5, SiderealTimeText(h.SiderealTime)}});
  f.CurY += f.LineHeight;

  PrintRow(f, {{c0, platform::LoadString(TextPlaceOfBirth)}, {c1, place}});
  if (placeAlone) f.CurY += f.LineHeight;
  // A new call starts with no piece before it, so the place name does not push the coordinates
  // aside; placeAlone has settled beforehand whether they share its line.
  PrintRow(f, {{c2, platform::LoadString(TextLongitude)},
               {c3, Coordinate(h.Longitude)},
               {c4, platform::LoadString(TextLatitude)},
               {c5, Coordinate(h.Latitude)}});
  f.CurY += 3 * f.LineHeight;
}

void PrintNatalHeader(ReportFrame& f) {
  f.FirstPageHeader = NatalHeaderBox;
  StartPrintPage(f);
}

void PrintNatalAspectGrid(ReportFrame& f, int x0, int y0) {
  const model::SettingsRecord& s = f.SettingsCopy;
  constexpr auto P = static_cast<std::size_t>(model::DevicePrinter);
  const int ax = Round(K * s.AspXOfs[P]);
  const int ay = Round(K * s.AspYOfs[P]);
  // The same setting is scaled by C for the planet glyphs and by K for the aspect glyphs: an
  // offset of 0.5 gives 300 and 330.
  const int px = Round(C * s.PlanetXOfs[P]);
  const int pk = Round(K * s.PlanetXOfs[P]);
  const int py = Round(K * s.PlanetYOfs[P]);
  DeviceContext& dc = StartDrawing(f, f.Chart.Tools.PlanetFont);

  // A staircase: row r holds the cells of the columns 0..r.
  const int gx = x0 + C + ax;
  const int gy = y0 + C + B + ay;
  for (int k = 0; k <= 11; ++k) Line(dc, gx, gy - k * K, gx + std::min(k + 1, 11) * K, gy - k * K);
  for (int c = 0; c <= 11; ++c)
    Line(dc, gx + c * K, gy - std::max(0, c - 1) * K, gx + c * K, gy - 11 * K);

  auto colour = [&s, &dc](platform::COLORREF c) {
    dc.SetTextColor(s.ColorPrint ? c : model::ColorBlack);
  };
  for (int p = 0; p < Planets; ++p) {
    colour(s.PlanetColor[static_cast<std::size_t>(p)]);
    Glyph(dc, x0 + C + K / 2 + px, y0 + C + B + py - p * K, PlanetGlyph(p));
  }
  // The same planets again under the bottom line, in the columns of the aspect glyphs: both start
  // at x0 + C + 2 * K for planet 0.
  for (int q = 0; q < Planets; ++q) {
    colour(s.PlanetColor[static_cast<std::size_t>(q)]);
    Glyph(dc, x0 + C + 2 * K + px + q * K, y0 + 2 * C + B - 12 * K + py, PlanetGlyph(q));
  }
  const model::PlanetArray zero{};  // both planets from the one chart
  const model::Horoscope& h = f.Chart.Horoscope1;
  for (int i = 0; i < Planets; ++i) {
    // Each pair is visited once, the lower number choosing the column and the higher the row:
    // planets 1 and 4 land at x0 + C + 3 * K and y0 + 2 * C + B - 5 * K, before the offsets.
    for (int j = i; j < Planets; ++j) {
      const int aspect = model::AspectBetween(model::OrbNatal, i, j, h.Lon, zero);
      if (aspect == 0) continue;
      colour(s.AspColor[static_cast<std::size_t>(aspect)]);
      Glyph(dc, x0 + C + (i + 2) * K + pk, y0 + 2 * C + B - (j + 1) * K + py,
            AspectGlyph[static_cast<std::size_t>(aspect)]);
    }
  }
}

void PrintElementTable(ReportFrame& f, int x0, int y0) {
  const model::SettingsRecord& s = f.SettingsCopy;
  constexpr auto P = static_cast<std::size_t>(model::DevicePrinter);
  const int ax = Round(K * s.AspXOfs[P]);
  const int ay = Round(K * s.AspYOfs[P]);
  DeviceContext& dc = StartDrawing(f, f.Chart.Tools.ChartElementFont);
  dc.SetTextColor(model::ColorBlack);

  const int ex = x0 + C + ax;
  const int ey = y0 + B + C / 2 + ay;
  const int exEnd = x0 + 17 * C + ax;
  for (int r = 1; r <= 8; ++r) {
    Line(dc, ex, ey - (r - 1) * K, exEnd, ey - (r - 1) * K);
    if (r <= 7) {
      dc.TextOut(ex + C / 2 + Round(K * s.ElementXOfs[P]),
                 y0 + B + C - (r - 1) * K + Round(K * s.ElementYOfs[P]),
                 platform::LoadString(TextElementRow + static_cast<unsigned>(r)));
    }
  }
  for (const int x : {ex, x0 + Round(C * 6.1) + ax, exEnd}) Line(dc, x, ey, x, ey - 7 * K);

  // Selected directly, not through SelectPrintFont, so that the measures set by StartDrawing stay.
  dc.SelectObject(f.Chart.Tools.PlanetFont);
  const model::Horoscope& h = f.Chart.Horoscope1;
  for (int r = 1; r <= 7; ++r) {
    const auto inRow = [&](int p) {
      // The two remainders give rows 1..4 and 5..7, which cannot coincide, so a planet shows up
      // once in each part: sign 4 matches row 1 (4 % 4 + 1) and row 6 (4 % 3 + 5).
      const int sign = model::SignOf(p, h);
      return sign % 4 + 1 == r || sign % 3 + 5 == r;
    };
    int count = 0;
    for (int p = 0; p < Planets; ++p) count += inRow(p) ? 1 : 0;
    int x = x0 + Round(7.5 * K + K * s.ElePlanetXOfs[P]);
    // A full row closes up so that its last glyph still ends inside the table.
    const int room = exEnd - C / 4 - K - x;
    // With all offsets 0, x is x0 + 4950 and room is 4440: up to seven planets keep the full step
    // of 660, eight get 634 and eleven get 444. A single planet has no gap, and the test on count
    // avoids dividing by zero.
    const int step = count > 1 ? std::min(K, room / (count - 1)) : K;
    const int y = y0 + B + C - r * K + Round(K * s.ElePlanetYOfs[P]);
    for (int p = 0; p < Planets; ++p) {
      if (!inRow(p)) continue;
      dc.SetTextColor(s.ColorPrint ? s.PlanetColor[static_cast<std::size_t>(p)]
                                   : model::ColorBlack);
      Glyph(dc, x, y, PlanetGlyph(p));
      x += step;
    }
  }
}

void PrintNatalChartPage(ReportFrame& f, bool grid) {
  f.FirstPageHeader = NatalHeaderBox;
  if (!grid) {
    f.PrintChartPage(nullptr);
    return;
  }
  f.PrintChartPage([](ReportFrame& frame) {
    SetPrintStatus(platform::LoadString(TextAspectarian));
    PrintNatalAspectGrid(frame, NatalGridX, NatalGridY);
    PrintElementTable(frame, ElementTableX, ElementTableY);
  });
}

}  // namespace app
