#include "app/charts/aspecttable.h"

#include <algorithm>

#include "app/charts/planettable.h"
#include "app/charts/popups.h"
#include "app/main/verozapp.h"
#include "model/aspects.h"
#include "model/conversions.h"
#include "model/settings.h"

namespace app {

namespace {

constexpr unsigned TextAspektarian = 1056;
constexpr int Planets = 11;   // 0 Sun .. 10 node
constexpr int TableGap = 16;  // between the two data windows, room for their frames

int Round(double v) { return static_cast<int>(model::RoundHalfEven(v)); }

}  // namespace

AspectTable::AspectTable(platform::Window* parent, model::Horoscope* h1, model::Horoscope* h2)
    : TableWindow(parent, TextAspektarian, "AspectTable", h1, h2, model::Settings.AspTabFont,
                  model::Settings.ColAspTab),
      GridPen(platform::CreatePen(platform::PS_SOLID, 1, model::ColorBlack)) {
  // Beside the chart data window, which opens at the same place; left of it
  // when the screen has no room to its right.
  const int beside = Attr.x + std::max(Attr.w, PlanetTableWidth()) + TableGap;
  Attr.x = beside + Attr.w <= static_cast<int>(ScreenWidth)
               ? beside
               : std::max(0, Attr.x - Attr.w - TableGap);
}

AspectTable::~AspectTable() {
  if (OpenPopups.AspectTable.Get() == this) OpenPopups.AspectTable = nullptr;
}

void AspectTable::Paint(platform::DeviceContext& dc, const platform::RECT& update) {
  Window::Paint(dc, update);
  if (Horoscope1 == nullptr) return;
  const model::Horoscope& h1 = *Horoscope1;
  const model::Horoscope* h2 = Horoscope2;
  const model::PlanetArray oneChart{};  // all zero: both planets of h1
  const model::SettingsRecord& s = model::Settings;

  dc.SelectObject(LabelFont);
  dc.SetBkMode(platform::TRANSPARENT);
  const int ch = dc.GetTextExtent("f").cy;
  const int dw = dc.GetTextExtent("0123456789").cx / 10;
  const int chb = static_cast<std::uint8_t>(ch);
  const int c = 2 * dw;  // the side of a cell

  std::string title = h1.Name.Str();
  if (h2 != nullptr) title += "/" + h2->Name.Str();
  dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
  dc.TextOut(dw, 1, title);

  // The grid: a staircase of 66 cells, row r holding r, for one data set; 11 x 11
  // cells for two.
  dc.SelectObject(GridPen);
  const auto screen = static_cast<std::size_t>(model::DeviceScreen);
  const int x0 = dw + Round(c * s.AspXOfs[screen]);
  const int y0 = Round(c * s.AspYOfs[screen]) + ch + chb;
  for (int k = 0; k <= Planets; ++k) {
    const int w = h2 != nullptr || k >= 10 ? Planets * c : (k + 1) * c;
    dc.MoveTo(x0, y0 + k * c);
    dc.LineTo(x0 + w, y0 + k * c);
  }
  for (int m = 0; m <= Planets; ++m) {
    const int top = h2 != nullptr || m <= 1 ? y0 : y0 + (m - 1) * c;
    dc.MoveTo(x0 + m * c, top);
    dc.LineTo(x0 + m * c, y0 + Planets * c);
  }

  // The planets of the rows left of the grid, those of the columns below it:
  // in their own colours for one data set, in the colours of the two charts
  // for two.
  dc.SelectObject(GlyphFont);
  for (int p = 0; p < Planets; ++p) {
    const auto i = static_cast<std::size_t>(p);
    dc.SetTextColor(h2 == nullptr                      ? s.PlanetColor[i]
                    : h2->OrbKind == model::OrbTransit ? s.TransitChartColor
                                                       : s.PartnerChartColor);
    dc.TextOut(dw + c / 2, ch + chb + c + p * c, PlanetGlyph(p));
  }
  for (int p = 0; p < Planets; ++p) {
    dc.SetTextColor(h2 == nullptr ? s.PlanetColor[static_cast<std::size_t>(p)] : s.FirstChartColor);
    dc.TextOut(dw + 2 * c + p * c, 2 * ch + chb + Planets * c, PlanetGlyph(p));
  }

  // Column i is planet i of h1; row j planet j of h2, or of h1 again on and
  // below the diagonal.
  for (int i = 0; i < Planets; ++i) {
    for (int j = h2 != nullptr ? 0 : i; j < Planets; ++j) {
      const int a = h2 != nullptr ? model::AspectBetween(h2->OrbKind, i, j, h1.Lon, h2->Lon)
                                  : model::AspectBetween(h1.OrbKind, i, j, h1.Lon, oneChart);
      if (a == model::AspectNone) continue;
      dc.SetTextColor(s.AspColor[static_cast<std::size_t>(a)]);
      dc.TextOut((i + 2) * c + dw, ch + chb + (j + 1) * c, AspectGlyph(a));
    }
  }
}

void ShowAspectTable(platform::Window* parent, model::Horoscope* h1, model::Horoscope* h2) {
  if (!OpenPopups.AspectTableEnabled) return;
  // The open one goes first: it may show data sets about to be released, and
  // its placement is the new one's.
  platform::DestroyWindow(OpenPopups.AspectTable.Get());
  OpenPopups.AspectTable = nullptr;
  if (h1 == nullptr || !platform::IsWindow(parent)) return;
  auto* table = new AspectTable(parent, h1, h2);
  if (!table->Create()) {
    platform::DestroyWindow(table);
    return;
  }
  OpenPopups.AspectTable = table;
  table->ShowWindow(platform::SW_SHOWNORMAL);
}

}  // namespace app
