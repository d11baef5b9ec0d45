// Page one of the natal report on a recording device of an A4 page at 300 dpi:
// the header box's cells, the sidereal time, and the triangular aspect grid and
// the element table at chart-space positions worked out by hand (0.124 pixels a
// unit, y from the page's bottom at 3508).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/reports/natalpageone.h"
#include "app/reports/reporttables.h"
#include "app/reports/tests/reportfixture.h"
#include "model/aspects.h"
#include "model/conversions.h"

namespace app {
namespace {

using platform::DrawCall;
using testing::FindText;
using testing::ReportTest;
using testing::Texts;

// The chart space on the page inside the default margins (left 1.3 cm, right
// 1.5, top 2.5, bottom 1.9) at 300 dpi: x from 153 to 2303, y up from 3284.
double DevX(double x) { return 153 + x * 2150.0 / 20000; }
double DevY(double y) { return 3284 - y * 2150.0 / 20000; }

bool At(const DrawCall& d, double x, double y) {
  return std::abs(d.rect.left - DevX(x)) < 1e-6 && std::abs(d.rect.top - DevY(y)) < 1e-6;
}

bool IsPlanetGlyph(const std::string& t) {
  return t.size() == 1 && ((t[0] >= 'Q' && t[0] <= 'Z') || t[0] == '<');
}

bool IsAspectGlyph(const std::string& t) { return t.size() == 1 && t[0] >= 33 && t[0] <= 43; }

// The calls between two marker texts of a sheet.
std::vector<DrawCall> Between(const std::vector<DrawCall>& sheet, const std::string& from,
                              const std::string& to) {
  std::vector<DrawCall> part;
  bool in = false;
  for (const DrawCall& d : sheet) {
    if (d.kind == DrawCall::Text && d.text == from)
      in = true;
    else if (d.kind == DrawCall::Text && d.text == to)
      in = false;
    else if (in)
      part.push_back(d);
  }
  return part;
}

TEST(NatalPageOne, SiderealTimeCarriesMinutesIntoTheHour) {
  const std::pair<double, const char*> cases[] = {
      {14.5, "14:30"},   {14.999, "15:00"}, {9.25, "09:15"},
      {23.999, "00:00"}, {0.01, "00:01"},   {12.01, "12:01"},
  };
  for (const auto& [hours, text] : cases) EXPECT_EQ(SiderealTimeText(hours), text) << hours;
}

TEST_F(ReportTest, NatalHeaderHoldsTheBirthDataInItsColumns) {
  struct Case {
    const char* stored;
    const char* printed;
  };
  const Case names[] = {{"Muster, Hans", "Hans Muster"}, {"Cher", "Cher"}};
  for (const Case& n : names) {
    auto f = Begin(testing::NatalChart(n.stored));
    ASSERT_TRUE(f);
    PrintNatalHeader(*f);
    EXPECT_EQ(f->CurY, 459);  // three lines below the last of 300
    PrintNatalHeader(*f);     // the page holds its header: a new page
    EXPECT_EQ(f->PageNo, 2);
    PrintTextAt(*f, f->LeftX, f->CurY, "page two");
    f->End(true);
    ASSERT_EQ(job->Sheets.size(), 2u);
    const auto& sheet = job->Sheets[0];
    ASSERT_EQ(sheet.at(0).kind, DrawCall::RoundRect);
    EXPECT_DOUBLE_EQ(sheet[0].rect.bottom, 406);
    // Columns: 153 + 2 x 26, then 153 + Trunc(4.5, 8.1, 11.0, 13.0, 15.0 cm).
    struct Cell {
      std::string text;
      double x, y;
    };
    const Cell cells[] = {
        {"Natal Chart", 205, 194},
        {n.printed, 684, 194},
        {"Date of Birth", 205, 247},
        {"07.03.1960", 684, 247},
        {"Time of Birth", 1109, 247},
        // The recording device's wide letters take the label past 11 cm: the
        // time follows it after a blank.
        {"14:30", 1481, 247},
        {"Startime", 1688, 247},
        {"14:30", 1924, 247},
        {"Place of birth", 205, 300},
        {"Zurich", 684, 300},
        {"Longitude", 1109, 300},
        {model::AngleToText(8.0 + 32.0 / 60).substr(0, 8), 1452, 300},
        {"Latitude", 1688, 300},
        {model::AngleToText(47.0 + 22.0 / 60).substr(0, 8), 1924, 300},
    };
    const auto texts = Texts(sheet);
    ASSERT_EQ(texts.size(), std::size(cells));
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i]->text, cells[i].text);
      EXPECT_DOUBLE_EQ(texts[i]->rect.left, cells[i].x) << cells[i].text;
      EXPECT_DOUBLE_EQ(texts[i]->rect.top, cells[i].y) << cells[i].text;
    }
    EXPECT_EQ(FindText(sheet, "- 1 -"), nullptr);  // page 1 has no number
    EXPECT_NE(FindText(job->Sheets[1], "- 2 -"), nullptr);
    job->Sheets.clear();
  }
}

TEST_F(ReportTest, NatalPageOneDrawsTheGridAndTheElementTableUnderTheWheel) {
  auto f = Begin(testing::NatalChart());
  ASSERT_TRUE(f);
  f->FirstPageHeader = NatalHeaderBox;
  f->PrintChartPage([](ReportFrame& frame) {
    frame.Canvas().TextOut(0, 0, "#grid");
    PrintNatalAspectGrid(frame, NatalGridX, NatalGridY);
    frame.Canvas().TextOut(0, 0, "#table");
    PrintElementTable(frame, ElementTableX, ElementTableY);
    frame.Canvas().TextOut(0, 0, "#end");
  });
  PrintNatalHeader(*f);  // the second document: page 2
  PrintTextAt(*f, f->LeftX, f->CurY, "tables");
  f->End(true);
  ASSERT_EQ(job->Sheets.size(), 2u);
  EXPECT_EQ(std::count(job->Log.begin(), job->Log.end(), "StartDoc"), 2);
  EXPECT_EQ(job->Contexts, 3);  // the resolution, the chart page, the rest
  EXPECT_NE(FindText(job->Sheets[1], "- 2 -"), nullptr);

  // The grid: C 600, K 660, B 88; the offsets give ax 1023, ay 264, px -180,
  // pk -198, py 396. Origin gx = 2023, gy = 8452.
  const auto grid = Between(job->Sheets[0], "#grid", "#table");
  ASSERT_GE(grid.size(), 24u);
  EXPECT_NEAR(grid[0].rect.left, DevX(2023), 1e-6);  // the top line: one cell wide
  EXPECT_NEAR(grid[0].rect.right, DevX(2023 + 660), 1e-6);
  EXPECT_NEAR(grid[0].rect.top, DevY(8452), 1e-6);
  EXPECT_NEAR(grid[11].rect.right, DevX(2023 + 11 * 660), 1e-6);
  std::map<std::pair<int, int>, char> cells;  // (column i, row j) -> aspect glyph
  int rowLabels = 0, columnLabels = 0;
  for (const DrawCall& d : grid) {
    if (d.kind != DrawCall::Text) continue;
    if (IsAspectGlyph(d.text)) {
      for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j)
          if (At(d, 400 + 600 + (i + 2) * 660 - 198, 7500 + 1200 + 88 - (j + 1) * 660 + 396))
            cells[{i, j}] = d.text[0];
    } else if (IsPlanetGlyph(d.text)) {
      if (std::abs(d.rect.left - DevX(400 + 600 + 330 - 180)) < 1e-6) ++rowLabels;
      if (std::abs(d.rect.top - DevY(7500 + 1200 + 88 - 12 * 660 + 396)) < 1e-6) ++columnLabels;
      EXPECT_EQ(d.color, model::ColorBlack);
    }
  }
  EXPECT_EQ(rowLabels, 11);
  EXPECT_EQ(columnLabels, 11);
  // The known aspects, each once, under the lower planet; nothing on the diagonal.
  const std::map<std::pair<int, int>, char> expected = {
      {{0, 1}, AspectGlyph[model::AspectTrine]},
      {{0, 4}, AspectGlyph[model::AspectOpposition]},
      {{1, 4}, AspectGlyph[model::AspectSextile]},
      {{2, 9}, AspectGlyph[model::AspectQuincunx]},
      {{5, 6}, AspectGlyph[model::AspectConjunction]},
  };
  EXPECT_EQ(cells, expected);

  // The element table: ex = 10123, ey = 9552, the rows' labels from Fire at
  // (10423, 5722), the planets from x = 13450 by 660 at y = 5656 - (r - 1) 660.
  const auto table = Between(job->Sheets[0], "#table", "#end");
  int hlines = 0, vlines = 0;
  for (const DrawCall& d : table) {
    if (d.kind != DrawCall::Line) continue;
    if (d.rect.top == d.rect.bottom)
      ++hlines;
    else
      ++vlines;
  }
  EXPECT_EQ(hlines, 8);
  EXPECT_EQ(vlines, 3);
  const DrawCall* fire = FindText(table, "Fire");
  ASSERT_NE(fire, nullptr);
  EXPECT_TRUE(At(*fire, 10423, 5722));
  const DrawCall* mutableRow = FindText(table, "Mutable");
  ASSERT_NE(mutableRow, nullptr);
  EXPECT_TRUE(At(*mutableRow, 10423, 5722 - 6 * 660));
  std::map<char, int> shown;
  for (const DrawCall& d : table)
    if (d.kind == DrawCall::Text && IsPlanetGlyph(d.text)) ++shown[d.text[0]];
  EXPECT_EQ(shown.size(), 11u);
  for (const auto& [glyph, count] : shown) EXPECT_EQ(count, 2) << glyph;
  // Each row's planets left to right in planet order, from x = 13450 by 660:
  // the elements, then the qualities (Sun Q ... Pluto Z, node <).
  const char* rows[] = {"QRT", "SVWX", "UYZ", "<", "QSUXY", "RT<", "VWZ"};
  for (int r = 1; r <= 7; ++r) {
    std::string row;
    for (int k = 0; k < 11; ++k)
      for (const DrawCall& d : table)
        if (d.kind == DrawCall::Text && IsPlanetGlyph(d.text) &&
            At(d, 13450 + k * 660, 5656 - (r - 1) * 660))
          row += d.text;
    EXPECT_EQ(row, rows[r - 1]) << "row " << r;
  }
}

TEST_F(ReportTest, AFullRowOfTheElementTableStaysInsideIt) {
  // Every planet in Aries: the Fire and the Cardinal rows hold all eleven.
  model::Horoscope h = testing::KnownHoroscope();
  for (auto& lon : h.Lon) lon = 10 * testing::Deg;
  auto f =
      Begin(MakeReportChart(ChartRadix, testing::KnownPerson(), model::PersonRecord{}, h, nullptr));
  ASSERT_TRUE(f);
  f->PrintChartPage([](ReportFrame& frame) {
    frame.Canvas().TextOut(0, 0, "#table");
    PrintElementTable(frame, ElementTableX, ElementTableY);
  });
  f->End(true);
  ASSERT_FALSE(job->Sheets.empty());
  const auto table = Between(job->Sheets[0], "#table", "#end");
  double tableRight = 0, glyphsRight = 0;
  int glyphs = 0;
  for (const DrawCall& d : table) {
    if (d.kind == DrawCall::Line) tableRight = std::max({tableRight, d.rect.left, d.rect.right});
    if (d.kind == DrawCall::Text && IsPlanetGlyph(d.text)) {
      glyphsRight = std::max(glyphsRight, std::max(d.rect.left, d.rect.right));
      ++glyphs;
    }
  }
  EXPECT_EQ(glyphs, 22);
  EXPECT_LE(glyphsRight, tableRight);
}

}  // namespace
}  // namespace app
