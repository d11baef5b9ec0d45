// The transit report: which sheets each choice of sections gives and what they
// hold, on the recording printer and in a PDF file read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/charts/chartwindow.h"
#include "app/reports/printprogress.h"
#include "app/reports/reporttables.h"
#include "app/reports/tests/reportfixture.h"
#include "app/reports/tests/reportpdf.h"
#include "app/reports/tests/reporttexts.h"
#include "app/reports/transitreport.h"
#include "model/aspects.h"
#include "platform/base/profile.h"

namespace app {
namespace {

using testing::FindText;
using testing::ReportTest;
using testing::Texts;

// Writes all four transit flags each time, because model::Settings is global and a flag left out
// would keep the value of the previous case.
void ChooseSections(bool end, bool wheel, bool grid, bool tables) {
  model::Settings.PrnTransit[TransitFlagEnd] = end;
  model::Settings.PrnTransit[TransitFlagWheel] = wheel;
  model::Settings.PrnTransit[TransitFlagGrid] = grid;
  model::Settings.PrnTransit[TransitFlagTables] = tables;
}

// Adds a default printer entry to the report fixture. Unlike the synastry fixture, which writes
// one only when none can be read, this one always overwrites it, so these tests run with the same
// device.
class TransitReport : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    platform::WriteProfileString("windows", "device", "Recorder,REC,LPT1:");
  }
  // Compares whole texts, blanks included, unlike a search for a part: "  10.0" is counted only
  // where a cell was drawn with exactly those six characters.
  static int Count(const std::vector<platform::DrawCall>& sheet, const std::string& text) {
    const auto texts = Texts(sheet);
    return static_cast<int>(std::count_if(
        texts.begin(), texts.end(), [&](const platform::DrawCall* c) { return c->text == text; }));
  }
};

// The glyph of every aspect of the grid: the natal planets against the transit ones.
int GridAspects(const ReportChart& chart) {
  // Takes the expected number from the model and not from the drawing. All 121 ordered pairs
  // count, since the two sets of positions differ and pair (i, j) is not pair (j, i);
  // AspectBetween gives 0 for no aspect, so each hit adds one.
  int n = 0;
  for (int i = 0; i < 11; ++i)
    for (int j = 0; j < 11; ++j)
      n += model::AspectBetween(chart.Horoscope2.OrbKind, i, j, chart.Horoscope1.Lon,
                                chart.Horoscope2.Lon) != 0;
  return n;
}

TEST_F(TransitReport, EachChoiceOfSectionsGivesItsSheets) {
  struct Case {
    const char* name;
    bool end, wheel, grid, tables;
    // An empty list means that the report must be refused; otherwise its length is the least
    // number of sheets.
    std::vector<std::vector<std::string>> sheets;  // texts each sheet holds
    std::vector<std::vector<std::string>> absent;  // and does not hold
  };
  const std::string natal = "Planetary Positions Hans Muster";
  const std::string transit = "Planetary Positions Transit";
  // This glyph tells whether the grid was drawn: it must be there with only the grid chosen and be
  // missing with only the wheel.
  const std::string conjunction(1, AspectGlyph[1]);  // Uranus on the transit Mercury
  const Case cases[] = {
      {"everything",
       true,
       true,
       true,
       true,
       {{"Transit-Chart", "Hans Muster", "Transit"}, {"- 2 -", natal, transit}},
       {{natal, "- 1 -"}, {"Transit-Chart"}}},
      {"only the grid",
       false,
       false,
       true,
       false,
       {{"Transit-Chart", "Q", conjunction}},
       {{natal}}},
      {"only the wheel", true, true, false, false, {{"Transit-Chart", "Q"}}, {{conjunction}}},
      {"only the tables",
       false,
       false,
       false,
       true,
       {{"Transit-Chart", natal, transit}},
       {{"- 1 -"}}},
      {"nothing but the page end", true, false, false, false, {}, {}},
  };
  for (const Case& c : cases) {
    // A new job for each case keeps sheets and log from adding up; the print service must then be
    // pointed at it, or the report would go on drawing into the old one.
    job = std::make_shared<testing::RecordingJob>();
    SetPrintService(testing::RecordingService(job));
    ChooseSections(c.end, c.wheel, c.grid, c.tables);
    // Without a section nothing is printed, and the user is told.
    EXPECT_EQ(PrintTransitChart(nullptr, testing::TransitChart()),
              c.sheets.empty() ? ReportOutcome::Refused : ReportOutcome::Printed)
        << c.name;
    // Stops the test before a missing sheet is indexed below. More sheets than listed would pass.
    ASSERT_GE(job->Sheets.size(), c.sheets.size()) << c.name;
    for (std::size_t s = 0; s < c.sheets.size(); ++s) {
      for (const std::string& t : c.sheets[s])
        EXPECT_NE(FindText(job->Sheets[s], t), nullptr)
            << c.name << ": sheet " << s + 1 << " lacks " << t;
      if (s >= c.absent.size()) continue;
      for (const std::string& t : c.absent[s])
        EXPECT_EQ(FindText(job->Sheets[s], t), nullptr)
            << c.name << ": sheet " << s + 1 << " has " << t;
    }
    // A refused report still opens and closes its document, so the log holds just these two
    // entries with no page between them.
    if (c.sheets.empty()) {
      EXPECT_TRUE(job->Sheets.empty()) << c.name;
      EXPECT_EQ(job->Log, (std::vector<std::string>{"StartDoc", "EndDoc"})) << c.name;
    }
    EXPECT_EQ(job->Stray, 0) << c.name;
  }
  // The boxes are not cleared between cases, so this covers the whole table: one of the five cases
  // chooses no section, hence one message.
  EXPECT_EQ(boxes,
            std::vector<std::string>{"No part of the report is chosen: nothing was printed."});
}

TEST_F(TransitReport, TheGridHoldsTheAspectsAndTheAngleTableLeavesItsDiagonalBlank) {
  ChooseSections(true, true, true, true);
  const ReportChart chart = testing::TransitChart();
  ASSERT_EQ(PrintTransitChart(nullptr, chart), ReportOutcome::Printed);
  ASSERT_GE(job->Sheets.size(), 2u);
  const int aspects = GridAspects(chart);
  EXPECT_GE(aspects, 3);  // Uranus on Mercury, Pluto sextile Venus, Node semi-sextile Neptune
  int cells = 0;
  // Starts at 1 because aspect 0 stands for no aspect.
  for (std::size_t a = 1; a <= 11; ++a)
    cells += Count(job->Sheets[0], std::string(1, AspectGlyph[a]));
  // A lower bound only: Count ignores the font, so a one-letter text elsewhere on the sheet that
  // equals a glyph's character would be counted too.
  EXPECT_GE(cells, aspects);
  // The angle table: the diagonal blank, Jupiter and Saturn 10 degrees from the
  // other's transit.
  const auto& tables = job->Sheets.back();
  // A blank cell is still drawn, as six blanks, the width of a value such as "  10.0"; eleven
  // planets give eleven such cells.
  EXPECT_EQ(Count(tables, "      "), 11);
  EXPECT_EQ(Count(tables, "  10.0"), 2);
  EXPECT_NE(FindText(tables, "Angle between the Planets"), nullptr);
}

TEST_F(TransitReport, TextsPrintInTheColoursChosenWithTheirFonts) {
  ChooseSections(true, true, false, true);
  model::Settings.ColHead = model::ColorRed;
  model::Settings.ColTitle = model::ColorBlue;
  model::Settings.ColText = model::ColorGreen;
  for (bool colour : {true, false}) {
    job = std::make_shared<testing::RecordingJob>();
    SetPrintService(testing::RecordingService(job));
    model::Settings.ColorPrint = colour;
    ASSERT_EQ(PrintTransitChart(nullptr, testing::TransitChart()), ReportOutcome::Printed);
    ASSERT_EQ(job->Sheets.size(), 2u);
    // EXPECT_NE does not stop the test, and ASSERT_NE cannot be used in a lambda that returns a
    // value, so a missing text gives a value with its high byte set, which no RGB colour has.
    auto colourOf = [this](std::size_t sheet, const std::string& text) -> platform::COLORREF {
      const platform::DrawCall* c = FindText(job->Sheets[sheet], text);
      EXPECT_NE(c, nullptr) << text;
      return c != nullptr ? c->color : 0xFFFFFFFF;
    };
    // With colour printing off the chosen colours stay in the settings, yet black is expected for
    // each text.
    const auto ink = [colour](platform::COLORREF c) { return colour ? c : model::ColorBlack; };
    EXPECT_EQ(colourOf(0, "Transit-Chart"), ink(model::ColorRed)) << colour;
    EXPECT_EQ(colourOf(0, "Hans Muster"), ink(model::ColorRed)) << colour;
    EXPECT_EQ(colourOf(1, "- 2 -"), ink(model::ColorRed)) << colour;
    EXPECT_EQ(colourOf(1, "Planetary Positions Hans Muster"), ink(model::ColorBlue)) << colour;
    EXPECT_EQ(colourOf(1, "Northern Node"), ink(model::ColorGreen)) << colour;
    EXPECT_EQ(colourOf(1, "Angle between the Planets"), ink(model::ColorBlue)) << colour;
  }
}

TEST_F(TransitReport, StatusLinesInOrderAndCancelAtEachEndsTheDocument) {
  ChooseSections(true, true, true, true);
  const std::vector<std::string> steps = {
      "Natal Chart", "Aspectarian", "Planetary Positions Hans Muster",
      "Planetary Positions Transit", "Angle between the Planets"};
  // Runs once more than there are steps. For k = 2 the third status line sets the abort flag; for
  // k = 5 a sixth line would be needed, which never comes, so that last run prints to the end.
  for (std::size_t k = 0; k <= steps.size(); ++k) {
    job = std::make_shared<testing::RecordingJob>();
    SetPrintService(testing::RecordingService(job));
    std::vector<std::string> seen;
    // Nothing here clears PrintAborted between rounds, so round k + 1 can get further than round k
    // only if a print starts with the flag cleared.
    SetPrintStatusObserver([&seen, k](const std::string& s) {
      seen.push_back(s);
      if (seen.size() == k + 1) PrintAborted = true;
    });
    const ReportOutcome outcome = PrintTransitChart(nullptr, testing::TransitChart());
    if (k == steps.size()) {
      EXPECT_EQ(outcome, ReportOutcome::Printed);
      EXPECT_EQ(seen, steps);
    } else {
      EXPECT_EQ(outcome, ReportOutcome::Cancelled) << steps[k];
      // The line at which the cancel came must be the last one seen: k = 2 expects the first three
      // steps and nothing after them.
      EXPECT_EQ(seen,
                std::vector<std::string>(steps.begin(), steps.begin() + static_cast<long>(k) + 1));
      EXPECT_TRUE(job->Sheets.empty()) << steps[k];  // the job is dropped
    }
    EXPECT_EQ(PrintDialog, nullptr);
  }
}

// A transit report prints no evaluation texts: its sheets hold no long
// sentence twice.
TEST_F(TransitReport, RepeatsNoLongSentence) {
  ChooseSections(true, true, true, true);
  for (auto& kind : model::Settings.Orbs)
    for (auto& planet : kind)
      for (auto& orb : planet) orb = 8.0;
  ASSERT_EQ(PrintTransitChart(nullptr, testing::TransitChart()), ReportOutcome::Printed);
  // Without any sheet the check for repeats would pass without having looked at anything.
  ASSERT_FALSE(job->Sheets.empty());
  const auto [repeats, sentences] = testing::RepeatsInReport(*job);
  // The streamed part is evaluated only when the expectation fails, that is when the map has an
  // entry, so begin() is not dereferenced on an empty map.
  EXPECT_TRUE(repeats.empty()) << repeats.begin()->first;
}

TEST_F(TransitReport, TheCurrentSlotIsKept) {
  // Only the page end is chosen, so no sheet comes out and the log below shows an empty document;
  // the test is about the slot.
  ChooseSections(true, false, false, false);
  int slot = 4;
  ChartData data;
  data.Kind = ChartTransit;
  data.Person1 = testing::KnownPerson();
  data.Person2 = testing::KnownPerson("Transit");
  data.Horoscope1 = std::make_unique<model::Horoscope>(testing::KnownHoroscope());
  data.Horoscope2 = std::make_unique<model::Horoscope>(testing::KnownHoroscope());
  // The chart data moves into the window, so data must not be used after this line. The window is
  // deleted by hand below.
  auto* window = new ChartWindow(nullptr, 4, std::move(data), false);
  PrintTransitChart(nullptr, *window, slot);
  delete window;
  EXPECT_EQ(slot, 4);
  EXPECT_EQ(job->Log, (std::vector<std::string>{"StartDoc", "EndDoc"}));
}

// Derives from the PDF fixture and not from TransitReport, so the printer entry written in the
// SetUp above is not made here.
class TransitPdf : public testing::PdfReportTest {};

TEST_F(TransitPdf, TheKnownChartPrintsOnTwoPages) {
  ChooseSections(true, true, true, true);
  ASSERT_EQ(PrintTransitChart(nullptr, testing::TransitChart()), ReportOutcome::Printed);
  ASSERT_TRUE(Exists());
  EXPECT_EQ(Pages(), 2);
  // The wanted strings are written without blanks, as the page text is read back; line breaks
  // remain, and the grid check uses them to match whole rows. "\nQ\n" is thus a row without any
  // aspect, while "\nS!\n" has exactly one.
  const auto pages = PageTexts();
  ASSERT_EQ(pages.size(), 2u);
  for (const char* t : {"Transit-Chart", "HansMuster", "bornon07.03.1960at14:30", "inZurich",
                        "Transit07.03.1960at12:00GMT"})
    EXPECT_NE(pages[0].find(t), std::string::npos) << "page 1 lacks " << t;
  EXPECT_EQ(pages[0].find("PlanetaryPositions"), std::string::npos);
  // The grid's rows, the transit planets' glyphs each followed by its cells'
  // aspect glyphs: the transit Mercury on the natal Uranus, the transit Venus
  // quincunx the natal Mercury and sextile the natal Pluto; the natal planets
  // in the row under it.
  for (const char* row : {"\nQ\n", "\nS!\n", "\nT&'\n", "\nQRSTUVWXYZ<\n"})
    EXPECT_NE(pages[0].find(row), std::string::npos) << "page 1 lacks the grid row " << row;
  for (const char* t : {"-2-", "PlanetaryPositionsHansMuster", "PlanetaryPositionsTransit",
                        "AnglebetweenthePlanets", "NorthernNode", "House10"})
    EXPECT_NE(pages[1].find(t), std::string::npos) << "page 2 lacks " << t;
  EXPECT_EQ(pages[1].find("Transit-Chart"), std::string::npos);
  EXPECT_FALSE(PagePng(1, "transit").empty());
  EXPECT_FALSE(PagePng(2, "transit").empty());
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace app
