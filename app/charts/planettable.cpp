/*
 * Paints one or two horoscopes as rows of text and glyphs, and replaces the open table when a new
 * one is asked for. Paint measures the label font once into a Layout, and the column drawing
 * multiplies its column numbers by that unit, so the table scales with the font. The drawing
 * methods hand the selected font on to each other through the device context, which makes their
 * order matter. ShowPlanetTable and the destructor together keep the entry in OpenPopups current.
 */
#include "app/charts/planettable.h"

#include <algorithm>
#include <memory>

#include "app/charts/popups.h"
#include "model/charthelpers.h"
#include "model/conversions.h"
#include "model/settings.h"
#include "model/utilities.h"
#include "platform/base/kitdate.h"
#include "platform/ui/resources.h"

namespace app {

namespace {

constexpr unsigned TextChartData = 1044;
constexpr unsigned TextHousesAccordingTo = 1045;
constexpr unsigned TextStartime = 1047;
constexpr int Planets = 11;  // 0 Sun .. 10 node
constexpr int Houses = 12;

// Indexed by sign modulo 4: sign 5 gives 5 % 4 = 1, green.
constexpr platform::COLORREF ElementColor[4] = {model::ColorRed, model::ColorGreen,
                                                model::ColorYellow, model::ColorBlue};

// The first data set's columns beside the cusps; the second's where the cusps
// would stand.
constexpr int FirstColumns[6] = {1, 6, 10, 14, 16, 19};
// Entry 0 is the left edge of the planet glyph; 1 to 3 are the right edges of degrees, minutes and
// seconds, 4 that of the "R", 5 that of the sign glyph. Each entry is the first block's plus 24,
// so the two blocks have the same shape.
constexpr int SecondColumns[6] = {25, 30, 34, 38, 40, 43};
constexpr int ColumnsWide = 43;  // the last column, where texts end

std::string Text(unsigned id, int size) {
  std::string buffer(static_cast<std::size_t>(size), '\0');
  const int n = platform::LoadString(id, buffer.data(), size);
  // Cuts the unused zero bytes, which would otherwise stay inside the joined texts.
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

// Degrees (with the degree sign), minutes and seconds of an angle, each ending
// at its column.
void DrawAngle(platform::DeviceContext& dc, int y, centisec angle, int dw, int degreesEnd,
               int minutesEnd, int secondsEnd) {
  // The text is cut into three fields of four characters. It must have at least eight, since
  // substr throws when its start lies past the end. The caller must have set TA_RIGHT, as the
  // column numbers are right edges.
  const std::string s = model::AngleToText(model::DegInSign(model::CentisecToDeg(angle)));
  dc.TextOut(degreesEnd * dw, y, s.substr(0, 4));
  dc.TextOut(minutesEnd * dw, y, s.substr(4, 4));
  dc.TextOut(secondsEnd * dw, y, s.substr(8, 4));
}

}  // namespace

// The base class takes the font and colour settings by reference, so its Font command edits the
// settings themselves.
PlanetTable::PlanetTable(platform::Window* parent, model::Horoscope* h1, model::Horoscope* h2)
    : TableWindow(parent, TextChartData, "PlanetTable", h1, h2, model::Settings.HoroTabFont,
                  model::Settings.ColHoroTab) {
  // Wide enough for its columns on a narrow screen too.
  Attr.w = std::max(Attr.w, PlanetTableWidth());
}

int PlanetTableWidth() {
  const std::unique_ptr<platform::DeviceContext> dc = platform::GetDC(nullptr);
  // With 0 the constructor's maximum keeps the width set by the base class.
  if (dc == nullptr) return 0;
  const platform::Font font = platform::CreateFontIndirect(model::Settings.HoroTabFont);
  dc->SelectObject(font);
  // The same rounded-down unit as in Paint, so that width and columns agree: ten digits 75 wide
  // give 7, and the table becomes 45 * 7 = 315 wide.
  const int dw = dc->GetTextExtent("0123456789").cx / 10;
  // The cusps' sign glyphs and the house system end at column 43; a column
  // more on each side.
  return (ColumnsWide + 2) * dw;
}

PlanetTable::~PlanetTable() {
  if (OpenPopups.PlanetTable.Get() == this) OpenPopups.PlanetTable = nullptr;
}

std::string PlanetTable::HeaderLine(int k) const {
  const model::Horoscope& h = k == 1 ? *Horoscope1 : *Horoscope2;
  platform::KitDate date;
  model::PackedDateToKitDate(h.Date, date);
  platform::KitTime time;
  // The time is stored digit by digit: tens 1 and units 4 give 14.
  time.Hours = static_cast<std::int16_t>(10 * h.Time.HourTens + h.Time.HourUnits);
  time.Minutes = static_cast<std::int16_t>(10 * h.Time.MinuteTens + h.Time.MinuteUnits);
  return h.Name.Str() + "; " + platform::DATEDMYTOSTRING(date, model::DatePicture) + "; " +
         platform::TIMEHMSTOSTRING(time, model::TimePicture);
}

void PlanetTable::Paint(platform::DeviceContext& dc, const platform::RECT& update) {
  Window::Paint(dc, update);
  if (Horoscope1 == nullptr) return;
  dc.SelectObject(LabelFont);
  dc.SetBkMode(platform::TRANSPARENT);
  // All measures come from the label font, so it has to be selected before them. With a text
  // height of 15 the rows start at 37 + 15 = 52, which leaves a line at 37 for the house system's
  // name.
  Layout l;
  const int ch = dc.GetTextExtent("f").cy;
  l.dw = dc.GetTextExtent("0123456789").cx / 10;
  l.lh = static_cast<std::uint8_t>(ch);
  l.y1 = (5 * ch) / 2 + l.lh;

  dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
  dc.TextOut(l.dw, 1, HeaderLine(1));
  if (Horoscope2 == nullptr) {
    dc.TextOut(l.dw, l.lh + 1,
               Horoscope1->Place.Str() + ", " + Text(TextStartime, 30) + " " +
                   model::RealToStr(static_cast<double>(Horoscope1->SiderealTime), 4));
  } else {
    dc.TextOut(l.dw, l.lh + 1, HeaderLine(2));
  }

  // DrawPlanetColumns starts with glyphs and does not select their font itself.
  dc.SelectObject(GlyphFont);
  DrawPlanetColumns(dc, l, 1, FirstColumns);
  if (Horoscope2 != nullptr) {
    DrawPlanetColumns(dc, l, 2, SecondColumns);
    return;
  }
  // Relies on the glyph font that DrawPlanetColumns leaves selected. The cusps use the second
  // block's space, hence the return above when there are two data sets.
  DrawCusps(dc, l, ch);
}

void PlanetTable::DrawPlanetColumns(platform::DeviceContext& dc, const Layout& l, int k,
                                    const int (&columns)[6]) {
  // k may be 2 only when Horoscope2 is set.
  const model::Horoscope& h = k == 1 ? *Horoscope1 : *Horoscope2;
  const bool two = Horoscope2 != nullptr;
  platform::COLORREF chartColor = model::Settings.FirstChartColor;
  if (k == 2)
    chartColor = h.OrbKind == model::OrbTransit ? model::Settings.TransitChartColor
                                                : model::Settings.PartnerChartColor;
  dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
  for (int p = 0; p < Planets; ++p) {
    // With two data sets the colour tells them apart; with one, each planet has its own.
    dc.SetTextColor(two ? chartColor : model::Settings.PlanetColor[static_cast<std::size_t>(p)]);
    dc.TextOut(columns[0] * l.dw, l.y1 + p * l.lh, PlanetGlyph(p));
  }

  dc.SetTextColor(model::Settings.ColTable);
  dc.SelectObject(LabelFont);
  dc.SetTextAlign(platform::TA_RIGHT);
  // The rows are drawn in three passes, one for each change of font, instead of switching fonts
  // within a row.
  for (int p = 0; p < Planets; ++p) {
    const auto i = static_cast<std::size_t>(p);
    const int y = l.y1 + p * l.lh;
    DrawAngle(dc, y, h.Lon[i], l.dw, columns[1], columns[2], columns[3]);
    dc.TextOut(columns[4] * l.dw, y, h.Speed[i] < 0 ? "R" : " ");
  }

  dc.SelectObject(GlyphFont);
  dc.SetTextAlign(platform::TA_RIGHT);
  for (int p = 0; p < Planets; ++p) {
    dc.SetTextColor(ElementColor[model::ElementOf(p, h)]);
    // Sign 0 is "A" and sign 11 is "L" in the symbol font.
    dc.TextOut(columns[5] * l.dw, l.y1 + p * l.lh,
               std::string(1, static_cast<char>('A' + model::SignOf(p, h))));
  }
}

void PlanetTable::DrawCusps(platform::DeviceContext& dc, const Layout& l, int ch) {
  const model::Horoscope& h = *Horoscope1;
  dc.SetTextColor(model::ColorBlack);
  dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
  for (int house = 1; house <= Houses; ++house) {
    // Houses 1 and 10 show the symbol font's characters at "a" and "b" instead of a number.
    const std::string label = house == 1 ? "a" : house == 10 ? "b" : std::to_string(house);
    dc.TextOut(25 * l.dw, l.y1 + (house - 1) * l.lh, label);
  }

  dc.SelectObject(LabelFont);
  dc.SetTextAlign(platform::TA_RIGHT);
  for (int house = 1; house <= Houses; ++house)
    DrawAngle(dc, l.y1 + (house - 1) * l.lh, h.Cusp[static_cast<std::size_t>(house)], l.dw, 32, 36,
              40);
  // The system the cusps were computed with, whatever the settings say now.
  const std::uint8_t system = h.HouseSystem < model::HouseSystemNames.size() ? h.HouseSystem : 0;
  // Stands one line above the first cusp row. A system number beyond the list of names has become
  // 0, so the lookup stays within it.
  dc.TextOut(43 * l.dw, (5 * ch) / 2,
             Text(TextHousesAccordingTo, 40) + " " + model::HouseSystemNames[system]);

  dc.SelectObject(GlyphFont);
  for (int house = 1; house <= Houses; ++house) {
    const int sign = model::CuspSign(house, h);
    dc.SetTextColor(ElementColor[sign % 4]);
    dc.TextOut(43 * l.dw, l.y1 + (house - 1) * l.lh, std::string(1, static_cast<char>('A' + sign)));
  }
}

void ShowPlanetTable(platform::Window* parent, model::Horoscope* h1, model::Horoscope* h2) {
  if (!OpenPopups.PlanetTableEnabled) return;
  // The old table goes first: its destructor saves the placement that the new one restores. This
  // also comes before the check of h1, so a null h1 just closes the open table.
  platform::DestroyWindow(OpenPopups.PlanetTable.Get());
  OpenPopups.PlanetTable = nullptr;
  if (h1 == nullptr || !platform::IsWindow(parent)) return;
  auto* table = new PlanetTable(parent, h1, h2);
  if (!table->Create()) {
    platform::DestroyWindow(table);
    return;
  }
  // Set only after Create has succeeded, so a failed attempt leaves the entry null.
  OpenPopups.PlanetTable = table;
  table->ShowWindow(platform::SW_SHOWNORMAL);
}

}  // namespace app
