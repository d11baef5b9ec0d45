// The report's content blocks on recording devices of an A4 page at 300 dpi:
// cells of the planet and angle tables and of the square aspect grid at device
// positions worked out by hand, and the word wrap of evaluation texts.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "app/reports/reporttables.h"
#include "app/reports/tests/reportfixture.h"
#include "model/charthelpers.h"
#include "model/conversions.h"
#include "model/texts.h"

namespace app {
namespace {

using platform::DrawCall;
using testing::Deg;
using testing::FindText;
using testing::ReportTest;
using testing::Texts;

// --- The wrap, with ten pixels a character and lines of 100 pixels

std::vector<std::string> Wrap(std::string_view text, std::size_t start = 1, int width = 100) {
  return WrapText(text, start, width,
                  [](std::string_view s) { return static_cast<int>(s.size()) * 10; });
}

TEST(WrapText, BreaksAtBlanksAndCarriageReturns) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string text;
    Lines lines;
  };
  const Case cases[] = {
      {"one short paragraph", "aa bb", {"aa bb "}},
      {"words move whole to the next line", "aaa bbb ccc", {"aaa bbb ", "ccc "}},
      {"a carriage return ends the line", "aa\rbb", {"aa ", "bb "}},
      {"two give an empty line", "aa\r\rbb", {"aa ", " ", "bb "}},
      {"a final carriage return adds nothing", "aa bb\r", {"aa bb "}},
      {"blanks in a row stay", "a  b", {"a  b "}},
      {"a word that fits only without its blank", "abcdefghij", {"abcdefghij"}},
      {"an over-wide word is cut at the width", "abcdefghijklmno xy", {"abcdefghij", "klmno xy "}},
      {"an over-wide word after others starts its own line",
       "ab abcdefghijklmnopqrstuvwxy z",
       {"ab ", "abcdefghij", "klmnopqrst", "uvwxy z "}},
      {"an empty text", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Wrap(c.text), c.lines) << c.name;
}

TEST(WrapText, StartsAtTheGivenPosition) {
  EXPECT_EQ(Wrap("aa bb cc", 4), (std::vector<std::string>{"bb cc "}));
  EXPECT_TRUE(Wrap("aa bb", 6).empty());
  EXPECT_TRUE(Wrap("aa bb", 600).empty());
}

TEST(WrapText, ATextWithoutBlanksIsCutIntoFullLinesWithNothingLost) {
  std::string text(8192, 'x');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  const auto lines = Wrap(text);
  ASSERT_EQ(lines.size(), 820u);  // 819 lines of 10 and one of 2
  // The last piece is an ordinary word: it keeps its blank.
  EXPECT_TRUE(std::accumulate(lines.begin(), lines.end(), std::string()) == text + " ");
  for (const auto& line : lines) EXPECT_LE(line.size(), 10u);
}

TEST(WrapText, EveryLineTakesSomethingEvenWhenNoCharacterFits) {
  const auto lines = Wrap("ab c", 1, 5);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c"}));
}

// --- On the page

TEST_F(ReportTest, WrappedTextBreaksPagesAtTheBottomAndEnds) {
  std::string text(8192, 'm');
  auto f = Begin();
  ASSERT_TRUE(f);
  StartPrintPage(*f);
  PrintWrappedText(*f, text);
  f->End(true);
  // 81 characters of 26.5 pixels to the line of 2150, 56 lines to a page.
  ASSERT_EQ(job->Sheets.size(), 2u);
  std::string printed;
  std::size_t lines = 0;
  for (const auto& sheet : job->Sheets) {
    for (const DrawCall* t : Texts(sheet)) {
      if (t->text.front() != 'm') continue;
      printed += t->text;
      ++lines;
      EXPECT_LE(t->rect.right, f->RightX + 1e-9);
      EXPECT_DOUBLE_EQ(t->rect.left, 153);
      EXPECT_LT(t->rect.top, f->BottomY);
    }
  }
  EXPECT_TRUE(printed == text + " ");  // the last piece keeps its blank
  EXPECT_EQ(lines, 102u);
}

TEST_F(ReportTest, WrappedTextStopsWhenThePrintingIsCancelled) {
  auto f = Begin();
  ASSERT_TRUE(f);
  StartPrintPage(*f);
  PrintAborted = true;
  PrintWrappedText(*f, std::string(4000, 'w'));
  EXPECT_EQ(f->CurY, 353);
  f->End(true);
  EXPECT_EQ(f->Outcome(), ReportOutcome::Cancelled);
  EXPECT_TRUE(job->Sheets.empty());  // the job was abandoned
}

TEST_F(ReportTest, PlanetTableCellsStandInTheirColumns) {
  auto f = Begin();
  ASSERT_TRUE(f);
  StartPrintPage(*f);
  PrintPlanetTable(*f, 1);
  PrintPlanetTable(*f, 2);
  EXPECT_EQ(f->CurY, 353 + 22 * 53);
  f->End(true);
  const auto& sheet = job->Sheets.at(0);
  struct Cell {
    std::string text;
    double x, y;
  };
  // Columns at 0, 4.0, 8.5 and 15.0 cm from LeftX 153; rows from 353 by 53.
  const Cell cells[] = {
      {"Sun", 153, 353},
      {model::AngleToText(10.0), 625, 353},
      {"Aries", 1156, 353},
      {"House 10", 1924, 353},
      {"Leo", 1156, 406},  // the Moon at 130 degrees
      {"House 2", 1924, 406},
      {"Northern Node", 153, 883},
      {model::AngleToText(20.0), 625, 936},  // the second data set's Sun
  };
  for (const Cell& c : cells) {
    bool found = false;
    for (const DrawCall* t : Texts(sheet)) {
      if (t->text == c.text && t->rect.left == c.x && t->rect.top == c.y) found = true;
    }
    EXPECT_TRUE(found) << c.text << " at " << c.x << ", " << c.y;
  }
}

TEST(AngleTable, CellsReadTheSmallerAngleWithOneDecimal) {
  EXPECT_EQ(AngleCellText(0, 190 * Deg, false), " 170.0");
  EXPECT_EQ(AngleCellText(0, 180 * Deg, false), " 180.0");
  EXPECT_EQ(AngleCellText(350 * Deg, 10 * Deg, false), "  20.0");
  EXPECT_EQ(AngleCellText(12345, 12345, true), "      ");
  EXPECT_EQ(AngleCellText(0, 45 * Deg + 36000, false), "  45.1");
}

TEST_F(ReportTest, AngleTableIsRightAlignedInColumnsOf1Point2Centimetres) {
  ReportChart chart = testing::TransitChart();
  chart.Horoscope1.Lon[0] = 0;
  chart.Horoscope2.Lon[1] = 190 * Deg;
  chart.Horoscope2.Lon[2] = 180 * Deg;
  auto f = Begin(chart);
  ASSERT_TRUE(f);
  StartPrintPage(*f);
  PrintAngleTable(*f);
  f->End(true);
  const auto& sheet = job->Sheets.at(0);
  const DrawCall* heading = FindText(sheet, "Angle between the Planets");
  ASSERT_NE(heading, nullptr);
  EXPECT_DOUBLE_EQ(heading->rect.top, 426);
  // Column j ends at LeftX + Trunc((4.5 + 1.2 j) cm): 684, 826, 967; the header
  // line at 552, the Sun's row at 605.
  const DrawCall* moon = FindText(sheet, "Moo");
  ASSERT_NE(moon, nullptr);
  EXPECT_DOUBLE_EQ(moon->rect.right, 826);
  EXPECT_DOUBLE_EQ(moon->rect.top, 552);
  int diagonal = 0;
  bool found170 = false, found180 = false;
  for (const DrawCall* t : Texts(sheet)) {
    if (t->text == "      ") ++diagonal;
    if (t->text == " 170.0" && t->rect.right == 826 && t->rect.top == 605) found170 = true;
    if (t->text == " 180.0" && t->rect.right == 967 && t->rect.top == 605) found180 = true;
  }
  EXPECT_EQ(diagonal, 11);
  EXPECT_TRUE(found170);
  EXPECT_TRUE(found180);
  const DrawCall* sun = FindText(sheet, "Sun");
  ASSERT_NE(sun, nullptr);
  EXPECT_DOUBLE_EQ(sun->rect.right, 684);  // the header's Sun, right-aligned
}

// The table starts on a new page unless its 16 lines fit above the bottom; the
// heading's own test (6 cm) would let it start in both cases.
TEST_F(ReportTest, AngleTableStartsOnANewPageWithoutRoomForSixteenLines) {
  model::ClearTextBuffer();
  for (const int shortBy : {0, 1}) {
    job->Sheets.clear();
    auto f = Begin(testing::TransitChart());
    ASSERT_TRUE(f);
    StartPrintPage(*f);
    const int room = 16 * f->LineHeight - shortBy;
    ASSERT_GT(room, 6.0 * f->PxPerCmY);
    f->CurY = f->BottomY - room;
    PrintAngleTable(*f);
    f->End(true);
    ASSERT_EQ(job->Sheets.size(), shortBy == 0 ? 1u : 2u) << shortBy;
    EXPECT_NE(FindText(job->Sheets.back(), "Angle between the Planets"), nullptr) << shortBy;
    EXPECT_EQ(FindText(job->Sheets.front(), "Angle between the Planets") != nullptr, shortBy == 0);
  }
}

// The calls after the marker that the test draws before the grid.
std::vector<DrawCall> AfterMarker(const std::vector<DrawCall>& sheet) {
  for (std::size_t i = 0; i < sheet.size(); ++i) {
    if (sheet[i].kind == DrawCall::Text && sheet[i].text == "#grid")
      return std::vector<DrawCall>(sheet.begin() + static_cast<long>(i) + 1, sheet.end());
  }
  return {};
}

// Chart space on the page: 0.124 pixels a unit, y from the bottom at 3508.
// The chart space inside the default margins at 300 dpi (see the page-one test).
double DevX(double x) { return 153 + x * 2150.0 / 20000; }
double DevY(double y) { return 3284 - y * 2150.0 / 20000; }

TEST_F(ReportTest, SquareAspectGridCellsUnderTheWheel) {
  struct Case {
    bool colour;
    platform::COLORREF conjunction, rowLabel, columnLabel;
  };
  const Case cases[] = {
      {false, model::ColorBlack, model::ColorBlack, model::ColorBlack},
      // The default conjunction and transit colours, dark enough to read.
      {true, model::ShadeForContrast(model::ColorYellow, model::ColorWhite),
       model::ShadeForContrast(model::ColorGreen, model::ColorChartBackground), model::ColorBlue},
  };
  for (const Case& c : cases) {
    model::Settings.ColorPrint = c.colour;
    ReportChart chart = testing::TransitChart();
    chart.Horoscope2.Lon = chart.Horoscope1.Lon;  // every planet conjunct its twin
    auto f = Begin(chart);
    ASSERT_TRUE(f);
    f->PrintChartPage([&c](ReportFrame& frame) {
      frame.Canvas().TextOut(0, 0, "#grid");
      PrintAspectGrid(frame, GridOriginX, GridOriginY,
                      c.colour ? frame.SettingsCopy.TransitChartColor : model::ColorBlack);
    });
    f->End(true);
    ASSERT_EQ(job->Sheets.size(), 1u);
    const auto grid = AfterMarker(job->Sheets[0]);
    ASSERT_FALSE(grid.empty());
    // L = 1000, T = 8188; lines from x1 = L + 1023, y1 = T + 264, 12 each way.
    const DrawCall& first = grid[0];
    ASSERT_EQ(first.kind, DrawCall::Line);
    EXPECT_NEAR(first.rect.left, DevX(2023), 1e-6);
    EXPECT_NEAR(first.rect.top, DevY(8452), 1e-6);
    EXPECT_NEAR(first.rect.right, DevX(9283), 1e-6);
    int lines = 0;
    for (const DrawCall& d : grid) lines += d.kind == DrawCall::Line;
    EXPECT_EQ(lines, 24);
    const DrawCall* sunRow = nullptr;
    const DrawCall* sunColumn = nullptr;
    const DrawCall* sunSun = nullptr;
    for (const DrawCall& d : grid) {
      if (d.kind != DrawCall::Text) continue;
      auto at = [&d](double x, double y) {
        return std::abs(d.rect.left - DevX(x)) < 1e-6 && std::abs(d.rect.top - DevY(y)) < 1e-6;
      };
      if (d.text == "Q" && at(1150, 8584)) sunRow = &d;
      if (d.text == "Q" && at(2140, 8188 + 600 - 12 * 660 + 396)) sunColumn = &d;
      if (d.text == "!" && at(2122, 8524)) sunSun = &d;
    }
    ASSERT_NE(sunRow, nullptr);
    ASSERT_NE(sunColumn, nullptr);
    ASSERT_NE(sunSun, nullptr);
    EXPECT_EQ(sunSun->color, c.conjunction);
    EXPECT_EQ(sunRow->color, c.rowLabel);
    EXPECT_EQ(sunColumn->color, c.columnLabel);
    EXPECT_EQ(std::string(platform::FaceName(sunSun->font.lf)), "VEROZ");
    EXPECT_EQ(f->LineHeight, 53);  // the text font again after the page
    job->Sheets.clear();
  }
}

}  // namespace
}  // namespace app
