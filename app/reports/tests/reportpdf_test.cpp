// Whole reports printed into PDF files and read back with pdfinfo and
// pdftotext: the sheets of each choice of sections and what each holds, Cancel
// pressed at every status line, and the same report at 300 and 600 dpi giving
// the same layout in centimetres.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/reports/tests/reportfixture.h"
#include "app/reports/tests/reportpdf.h"
#include "app/reports/tests/samplereport.h"
#include "app/reports/natalreport.h"
#include "app/reports/synastryreport.h"
#include "app/reports/transitreport.h"
#include "platform/base/profile.h"

namespace app {
namespace {

using platform::DrawCall;
using testing::ReportTest;
using testing::SampleChoice;

// Prints the sample sections through RunReport, by way of the device entry that
// PdfReportTest::SetUp points at pdf. The tests then judge the file itself through Exists, Pages
// and PageTexts, so a run has to finish before they are called.
class ReportPdf : public testing::PdfReportTest {
 protected:
  ReportOutcome Print(const SampleChoice& choice, bool keepOld = false) {
    // With the old file gone, a file found after the call comes from this run. keepOld is for the
    // case that checks that a refused report leaves an existing file alone.
    if (!keepOld) Remove();
    ReportRequest r;
    r.UsesTexts = false;
    r.Sections = [choice](ReportFrame& f) { testing::SampleSections(f, choice); };
    return RunReport(r, testing::TransitChart());
  }
};

TEST_F(ReportPdf, EachChoiceOfSectionsGivesItsSheets) {
  struct Case {
    const char* name;
    SampleChoice choice;
    // The outer size is also the expected page count, and an empty list means that the report is
    // refused.
    std::vector<std::vector<std::string>> pages;  // texts each page holds
  };
  // The wheel and grid share one sheet, both tables share the next, and each text begins a sheet
  // of its own. So "everything" with two texts gives 1 + 1 + 2 = 4 pages, and two texts of 6000
  // give two pages each.
  const Case cases[] = {
      {"nothing", {}, {}},
      {"wheel", {true, false, false, 0}, {{"Natal Chart", "Hans Muster", "Startime"}}},
      {"wheel and grid", {true, true, false, 0}, {{"Natal Chart", "Fire", "Mutable"}}},
      {"tables",
       {false, false, true, 0},
       {{"Natal Chart", "Planetary Positions", "Northern Node", "Angle between the Planets"}}},
      {"everything",
       {true, true, true, 2},
       {{"Fire", "Cardinal"},
        {"- 2 -", "Planetary Positions", "House 10", "Angle between the Planets", "170.0"},
        {"- 3 -", "Text 1", "Wort1ax"},
        {"- 4 -", "Text 2", "Wort2bx"}}},
      {"texts of two pages each",
       {false, false, false, 2, 6000},
       {{"Natal Chart", "Text 1"}, {"- 2 -", "Wort1"}, {"- 3 -", "Text 2"}, {"- 4 -", "Wort2"}}},
  };
  for (const Case& c : cases) {
    if (c.pages.empty()) {
      // No section: an old file stays as it was, and the user is told.
      std::ofstream(pdf) << "old";
      // Passing true keeps Print from deleting the file just written, without which the comparison
      // with "old" would fail.
      EXPECT_EQ(Print(c.choice, true), ReportOutcome::Refused) << c.name;
      EXPECT_EQ(testing::ReadWholeFile(pdf), "old") << c.name;
      continue;
    }
    EXPECT_EQ(Print(c.choice), ReportOutcome::Printed) << c.name;
    ASSERT_TRUE(Exists()) << c.name;
    EXPECT_EQ(Pages(), static_cast<int>(c.pages.size())) << c.name;
    const auto texts = PageTexts();
    // Must stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(texts.size(), c.pages.size()) << c.name;
    // pdftotext keeps no narrow blanks: texts are compared without blanks.
    auto packed = [](std::string t) {
      std::erase(t, ' ');
      return t;
    };
    for (std::size_t p = 0; p < texts.size(); ++p) {
      const std::string page = packed(texts[p]);
      // The wanted texts need packing too: "- 2 -" is looked up as "-2-" and "Northern Node" as
      // "NorthernNode".
      for (const std::string& want : c.pages[p])
        EXPECT_NE(page.find(packed(want)), std::string::npos)
            << c.name << ": page " << p + 1 << " lacks " << want;
      // The first page carries no page number; numbering shows from "- 2 -" on.
      if (p == 0) {
        EXPECT_EQ(page.find("-1-"), std::string::npos) << c.name;
      }
    }
  }
  // Compared once after the loop, so it proves that the one refused case gave this message and
  // that the printed cases added none.
  EXPECT_EQ(boxes,
            std::vector<std::string>{"No part of the report is chosen: nothing was printed."});
}

TEST_F(ReportPdf, CancelAtAnyStatusLineLeavesNoFile) {
  const SampleChoice everything{true, true, true, 3};
  const std::vector<std::string> steps = {
      "Natal Chart", "Aspectarian", "Planetary Positions", "Angle between the Planets", "Text 1",
      "Text 2",      "Text 3"};
  for (std::size_t k = 0; k < steps.size(); ++k) {
    std::vector<std::string> seen;
    // The observer holds seen by reference, and seen dies with each turn of the loop. It must
    // therefore be replaced before the next Print, as the next turn does here and the reset does
    // after the loop.
    SetPrintStatusObserver([&seen, k](const std::string& s) {
      seen.push_back(s);
      // Clicks during status line k + 1. For k = 2 that is "Planetary Positions", and seen must
      // then hold exactly the first three steps, which shows that no further section was announced
      // after the click.
      if (seen.size() == k + 1) {
        auto* cancel = qobject_cast<QAbstractButton*>(PrintDialog->GetDlgItem(2)->Widget());
        // If the item is not a button the cast gives null and nothing is clicked; the report then
        // prints to its end and the outcome check fails instead of the test crashing.
        if (cancel != nullptr) cancel->click();
      }
    });
    EXPECT_EQ(Print(everything), ReportOutcome::Cancelled) << steps[k];
    EXPECT_EQ(seen,
              std::vector<std::string>(steps.begin(), steps.begin() + static_cast<long>(k) + 1));
    EXPECT_FALSE(Exists()) << steps[k];
    EXPECT_EQ(PrintDialog, nullptr);
  }
  // Drops the last observer, which still refers to a destroyed vector, before printing again.
  SetPrintStatusObserver({});
  EXPECT_EQ(Print(everything), ReportOutcome::Printed);
  // One sheet for wheel and grid, one for the tables and three for the texts. It also shows that
  // the cancelled runs do not hinder a later one.
  EXPECT_EQ(Pages(), 5);
}

// The same report on pages of 300 and 600 dpi: the same sheets, each text at
// the same place in centimetres.
TEST_F(ReportTest, TheLayoutInCentimetresDoesNotDependOnTheResolution) {
  // Each call puts a new job in the fixture and returns a copy of its sheets, so the first result
  // outlives the second run. The sizes are A4 in whole pixels: 21 cm is 2480 at 300 dpi and 4961
  // at 600, not exactly double.
  auto run = [this](int width, int height, int dpi) {
    job = std::make_shared<testing::RecordingJob>();
    job->Width = width;
    job->Height = height;
    job->Dpi = dpi;
    SetPrintService(testing::RecordingService(job));
    ReportFrame f(nullptr, testing::TransitChart(), PrinterEntry{"Recorder", "REC", "LPT1:"});
    f.UsesTexts = false;
    // EXPECT rather than ASSERT, since a failing ASSERT returns without a value and this lambda
    // has to return the sheets.
    EXPECT_TRUE(f.Begin());
    testing::SampleSections(f, SampleChoice{true, true, true, 2, 3000});
    f.End(true);
    return job->Sheets;
  };
  const auto low = run(2480, 3508, 300);
  const auto high = run(4961, 7016, 600);
  ASSERT_EQ(low.size(), high.size());
  ASSERT_GE(low.size(), 4u);
  constexpr double CmPerInch = 2.54;
  for (std::size_t s = 0; s < low.size(); ++s) {
    const auto a = testing::Texts(low[s]);
    const auto b = testing::Texts(high[s]);
    ASSERT_EQ(a.size(), b.size()) << "sheet " << s + 1;
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i]->text, b[i]->text);
      // Pixels become centimetres before comparing: 153 at 300 dpi and 306 at 600 both give 1.295
      // cm. The tolerance of 0.05 cm is about 6 pixels at 300 dpi, room for rounding of positions
      // and text widths.
      EXPECT_NEAR(a[i]->rect.left / 300 * CmPerInch, b[i]->rect.left / 600 * CmPerInch, 0.05)
          << a[i]->text;
      EXPECT_NEAR(a[i]->rect.top / 300 * CmPerInch, b[i]->rect.top / 600 * CmPerInch, 0.1)
          << a[i]->text;
    }
  }
}

// The longest name and place the dialogs take, in each report: on the first
// sheet no two texts of a line overlap, and nothing is drawn outside the margins.
class LongNames : public testing::PdfReportTest {
 protected:
  void SetUp() override {
    PdfReportTest::SetUp();
    // Margins in centimetres. The test below repeats 1.5 and 1.9 as plain numbers when it works
    // out the limits, so change them together.
    model::Settings.LMargin = 1.5;
    model::Settings.RMargin = 1.5;
    model::Settings.TMargin = 1.5;
    model::Settings.BMargin = 1.9;
  }
  static model::PersonRecord Long(const char* name) {
    model::PersonRecord p = testing::KnownPerson(name);
    // The umlaut is a single byte here, while the text read back from the PDF is compared in
    // UTF-8, where it takes two.
    p.BirthPlace.Assign("Z\xFCrich-Oerlikon Seebach Nord 1");
    p.TimeKind = model::TimeWar;
    return p;
  }
  static ReportChart Chart(std::uint8_t kind) {
    const model::Horoscope h = testing::KnownHoroscope();
    model::PersonRecord second = Long("Schwarzenberg-Ost, Maria-Luise");
    // A transit has only one long name; the synastry is the kind that puts two of them on the
    // sheet.
    if (kind == ChartTransit) second = testing::KnownPerson("Transit");
    return MakeReportChart(kind,
                           Long("M\xFCller-L\xFC"
                                "denscheid, J\xFCrg-Hans"),
                           second, h, kind == ChartRadix ? nullptr : &h);
  }
  static ReportOutcome Print(std::uint8_t kind) {
    switch (kind) {
      case ChartRadix: {
        // Value-initialised, so sections other than the two set below stay off. The transit and
        // synastry calls take no flags; the test sets PrnTransit and PrnSynastry in the settings
        // before them.
        model::PrintOptions flags{};
        flags[NatalWheel] = flags[NatalAspectarian] = true;
        return PrintNatalChart(nullptr, Chart(kind), flags);
      }
      case ChartTransit:
        return PrintTransitChart(nullptr, Chart(kind));
      default:
        return PrintSynastryChart(nullptr, Chart(kind));
    }
  }
};

TEST_F(LongNames, AreReadableInEveryReportAndAllStaysInsideTheMargins) {
  model::Settings.PrnTransit.fill(true);
  model::Settings.PrnSynastry.fill(false);
  model::Settings.PrnSynastry[1] = model::Settings.PrnSynastry[2] = true;
  for (const std::uint8_t kind : {ChartRadix, ChartTransit, ChartSynastry}) {
    SCOPED_TRACE(kind);
    // On the recording device: the geometry.
    job = std::make_shared<testing::RecordingJob>();
    SetPrintService(testing::RecordingService(job));
    platform::WriteProfileString("windows", "device", "Recorder,REC,LPT1:");
    ASSERT_EQ(Print(kind), ReportOutcome::Printed);
    ASSERT_FALSE(job->Sheets.empty());
    // At 300 dpi and a width of 2480 this is 118.11 pixels, which puts the left limit at 177.17
    // and the right one at 2302.83.
    const double pxPerCm = job->Dpi / 2.54;
    const double left = 1.5 * pxPerCm, right = job->Width - 1.5 * pxPerCm;
    // The header box stands at the head line's position, above the top margin.
    const double top = model::Settings.Head * pxPerCm, bottom = job->Height - 1.9 * pxPerCm;
    std::vector<DrawCall> texts;
    for (const DrawCall& c : job->Sheets[0]) {
      const platform::DRect& r = c.rect;
      // A line may be recorded with its ends in either order, so the edges are sorted before they
      // are compared.
      const double x1 = std::min(r.left, r.right), x2 = std::max(r.left, r.right);
      const double y1 = std::min(r.top, r.bottom), y2 = std::max(r.top, r.bottom);
      // One pixel of slack lets a position cut to whole pixels pass, such as 177 for 177.17.
      EXPECT_GE(x1, left - 1) << c.text << " kind " << c.kind;
      EXPECT_LE(x2, right + 1) << c.text << " kind " << c.kind;
      EXPECT_GE(y1, top - 1) << c.text << " kind " << c.kind;
      EXPECT_LE(y2, bottom + 1) << c.text << " kind " << c.kind;
      // Single characters, such as the symbols of the chart font, are held to the margins but left
      // out of the overlap check.
      if (c.kind == DrawCall::Text && c.text.size() > 1) texts.push_back(c);
    }
    for (std::size_t a = 0; a < texts.size(); ++a) {
      for (std::size_t b = a + 1; b < texts.size(); ++b) {
        const platform::DRect &p = texts[a].rect, &q = texts[b].rect;
        // Two boxes are apart if one ends before the other begins in at least one direction;
        // touching edges count as apart.
        const bool apart =
            p.right <= q.left || q.right <= p.left || p.bottom <= q.top || q.bottom <= p.top;
        EXPECT_TRUE(apart) << '"' << texts[a].text << "\" on \"" << texts[b].text << '"';
      }
    }
    // In a real PDF, for a look at it.
    SetPrintService({});
    // Points the device back at pdf after the recorder's entry above, since PageTexts and PagePng
    // read that file.
    platform::WriteProfileString("windows", "device", ("PDF file,PDF," + pdf).c_str());
    // Keeps the PDF of the previous kind from being read as this one's.
    Remove();
    ASSERT_EQ(Print(kind), ReportOutcome::Printed);
    // at() throws if no page could be read, which fails the test instead of reading past an empty
    // list.
    const std::string page = PageTexts().at(0);
    // pdftotext writes UTF-8.
    for (const char* t : {"J\xC3\xBCrg-HansM\xC3\xBCller-L\xC3\xBC"
                          "denscheid",
                          "Z\xC3\xBCrich-OerlikonSeebachNord1"})
      EXPECT_NE(page.find(testing::Packed(t)), std::string::npos) << t;
    // The kind in the name keeps the pictures of the three reports from overwriting each other. An
    // empty result means that pdftoppm failed.
    EXPECT_FALSE(PagePng(1, "long" + std::to_string(kind)).empty());
  }
}

}  // namespace
}  // namespace app
