// The synastry report: its sheets on the recording printer and in a PDF file
// read back, with evaluation texts packed into a small texts file of the test's
// own, with the delivered texts, and without any texts file.
#include <gtest/gtest.h>

#include <QDir>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/reports/synastryreport.h"
#include "app/reports/tests/reportfixture.h"
#include "app/reports/tests/reportpdf.h"
#include "app/reports/tests/reporttexts.h"
#include "engine/dbinterface.h"
#include "model/texts.h"
#include "platform/base/messagebox.h"
#include "platform/base/profile.h"

namespace app {
namespace {

using platform::DrawCall;
using testing::Deg;
using testing::FindText;
using testing::Texts;

// Her data set: his 120 degrees on, so that every planet of his trines the
// same planet of hers and his Moon is on her Sun.
ReportChart SynastryChart() {
  const model::Horoscope his = testing::KnownHoroscope();
  model::Horoscope her = his;
  for (auto& lon : her.Lon) lon = (lon + 120 * Deg) % model::FullCircle;
  her.OrbKind = model::OrbSynastry;
  model::PersonRecord herPerson = testing::KnownPerson("Beispiel, Anna");
  herPerson.BirthPlace.Assign("Bern");
  herPerson.TimeKind = model::TimeSummer;
  return MakeReportChart(ChartSynastry, testing::KnownPerson(), herPerson, his, &her);
}

struct ChosenSections {
  bool end = true, wheel = true, grid = true, tables = true, prologue = true, partner = true;
};

void Choose(const ChosenSections& c) {
  auto& f = model::Settings.PrnSynastry;
  f[SynastryFlagEnd] = c.end;
  f[SynastryFlagWheel] = c.wheel;
  f[SynastryFlagGrid] = c.grid;
  f[SynastryFlagTables] = c.tables;
  f[SynastryFlagPrologue] = c.prologue;
  f[SynastryFlagPartnerTexts] = c.partner;
}

const char* const AllTexts =
    "@ 0 0 0 0 0 5\nVorwort der Partnerschaft.\n"
    "@ 0 0 0 0 0 6\nZweites Vorwort.\n"
    "@ 7 0 0 0 0 4\nSeine Sonne im Trigon zu ihrer Sonne.\n"
    "@ 7 1 0 0 0 1\nSein Mond auf ihrer Sonne.\n"
    "@ 7 0 2 0 0 1\nOhne Aspekt: nie gedruckt.\n";

// The report tests' ground in a folder of their own, which holds the texts file
// when a test packs one.
template <class Base>
class WithTexts : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    previous_ = QDir::currentPath();
    QDir::setCurrent(this->dir_.path());
    if (!engine::EngineInitialised) engine::DbInit(0, 1 << 22);
    model::CloseTextFile();
    // The engine's boxes come through the lower layer's handler.
    previousBox_ = platform::SetMessageBoxHandler(
        [this](platform::WindowHandle, std::string_view text, std::string_view, unsigned) {
          this->boxes.emplace_back(text);
          return platform::IDOK;
        });
    PrinterEntry entry;
    if (!ReadPrinterDevice(entry))
      platform::WriteProfileString("windows", "device", "Recorder,REC,LPT1:");
    Choose({});
  }
  void TearDown() override {
    model::CloseTextFile();
    model::TextFileName = "Ks_Text";
    platform::SetMessageBoxHandler(previousBox_);
    QDir::setCurrent(previous_);
    Base::TearDown();
  }
  // Packs the source into the texts file of the given name and reports from it.
  void Pack(const std::string& source, const std::string& name = "Ks_Text") {
    std::ofstream("texts.src", std::ios::binary) << source;
    const std::string cmd = std::string(VEROZ_TEXTPACK) + " texts.src " + name + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    model::TextFileName = name;
  }

  QString previous_;
  platform::MessageBoxHandler previousBox_;
};

using SynastryReport = WithTexts<testing::ReportTest>;
using SynastryPdf = WithTexts<testing::PdfReportTest>;

TEST(SynastryHeadings, HisPlanetTheAspectAndHerPlanet) {
  testing::EnsureApp();
  EXPECT_EQ(PartnerAspectHeading(0, 4, 1), "His Sun in Trine with Her Moon");
  EXPECT_EQ(PartnerAspectHeading(1, 1, 0), "HIs Moon in Conjunktion with Her Sun");
  EXPECT_EQ(PartnerAspectHeading(10, 11, 10), "His N. Node in Biquintile with Her N. Node");
}

TEST_F(SynastryPdf, TheKnownChartWithItsTextsOnFourPages) {
  Pack(AllTexts);
  ASSERT_EQ(PrintSynastryChart(nullptr, SynastryChart()), ReportOutcome::Printed);
  ASSERT_TRUE(Exists());
  EXPECT_EQ(Pages(), 4);
  const auto pages = PageTexts();
  ASSERT_EQ(pages.size(), 4u);
  const std::vector<std::vector<std::string>> want = {
      {"Partnership-Horoscope(Synastry)", "HansMuster", "bornon07.03.1960at14:30", "inZurich",
       "AnnaBeispiel", "at14:30SZ", "inBern",
       // the grid: her Sun's row trines his Sun, is on his Moon; his planets under it
       "\nQ$!'\n", "\nQRSTUVWXYZ<\n"},
      {"-2-", "PlanetaryPositionsHansMuster", "PlanetaryPositionsAnnaBeispiel",
       "AnglebetweenthePlanets", "120.0"},
      {"-3-", "Prologue", "VorwortderPartnerschaft.", "ZweitesVorwort."},
      {"-4-", "HisSuninTrinewithHerSun", "SeineSonneimTrigonzuihrerSonne.",
       "HIsMooninConjunktionwithHerSun", "SeinMondaufihrerSonne."},
  };
  for (std::size_t p = 0; p < want.size(); ++p)
    for (const std::string& t : want[p])
      EXPECT_NE(pages[p].find(t), std::string::npos) << "page " << p + 1 << " lacks " << t;
  // An aspect without a text, and a text without an aspect, print nothing.
  EXPECT_EQ(pages[3].find("HisMercury"), std::string::npos);
  EXPECT_EQ(pages[3].find("OhneAspekt"), std::string::npos);
  // The second prologue text goes under the first, without a heading of its own.
  EXPECT_EQ(pages[2].find("Prologue"), pages[2].rfind("Prologue"));
  for (int p = 1; p <= 4; ++p) EXPECT_FALSE(PagePng(p, "synastry").empty());
  EXPECT_TRUE(boxes.empty());
}

// In colour the grid's rows are her planets in her colour, its columns his in his.
TEST_F(SynastryReport, TheGridLabelsHerPlanetsInHerColourAndHisInHis) {
  model::Settings.ColorPrint = true;
  Choose({true, false, true, false, false, false});
  ASSERT_EQ(PrintSynastryChart(nullptr, SynastryChart()), ReportOutcome::Printed);
  ASSERT_EQ(job->Sheets.size(), 1u);
  // The grid's labels are the planet glyphs that stand eleven in one column (her
  // planets) or eleven in one row (his); the wheel has no such line.
  std::map<double, std::vector<platform::COLORREF>> byX, byY;
  for (const DrawCall* t : Texts(job->Sheets[0])) {
    if (std::string(platform::FaceName(t->font.lf)) != "VEROZ" || t->text.size() != 1) continue;
    const char c = t->text[0];
    if ((c < 'Q' || c > 'Z') && c != '<') continue;
    byX[t->rect.left].push_back(t->color);
    byY[t->rect.top].push_back(t->color);
  }
  auto eleven = [](const std::map<double, std::vector<platform::COLORREF>>& lines) {
    for (const auto& [at, colours] : lines)
      if (colours.size() == 11) return colours;
    return std::vector<platform::COLORREF>{};
  };
  const std::vector<platform::COLORREF> rows = eleven(byX), columns = eleven(byY);
  const model::SettingsRecord& s = model::Settings;
  ASSERT_NE(s.PartnerChartColor, s.FirstChartColor);
  EXPECT_EQ(rows, std::vector<platform::COLORREF>(11, s.PartnerChartColor));
  EXPECT_EQ(columns, std::vector<platform::COLORREF>(11, s.FirstChartColor));
}

TEST_F(SynastryReport, WithoutTheTextsFileTheOtherSectionsPrintAndTheUserIsToldOnce) {
  model::TextFileName = "Ks_None";  // not there
  ASSERT_EQ(PrintSynastryChart(nullptr, SynastryChart()), ReportOutcome::Printed);
  EXPECT_EQ(boxes.size(), 1u);
  ASSERT_EQ(job->Sheets.size(), 2u);  // the chart page and the tables
  EXPECT_NE(FindText(job->Sheets[0], "Partnership-Horoscope (Synastry)"), nullptr);
  EXPECT_NE(FindText(job->Sheets[1], "Angle between the Planets"), nullptr);
  EXPECT_FALSE(model::TextFileOpen);
  // Without a text section the missing file is not even looked for.
  boxes.clear();
  job->Sheets.clear();
  Choose({true, true, true, true, false, false});
  ASSERT_EQ(PrintSynastryChart(nullptr, SynastryChart()), ReportOutcome::Printed);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(job->Sheets.size(), 2u);
}

TEST_F(SynastryReport, TextsAndTheirHeadingsByWhatTheFileHolds) {
  struct Case {
    const char* name;
    const char* source;
    ChosenSections sections;
    std::vector<std::vector<std::string>> sheets;
    std::vector<std::string> nowhere;
  };
  const Case cases[] = {
      {"only the second prologue text: no page break, no heading",
       "@ 0 0 0 0 0 6\nZweites.\n",
       {true, false, false, true, true, false},
       {{"Planetary Positions Hans Muster", "Zweites. "}},
       {"Prologue"}},
      {"both prologue texts: a page of their own",
       "@ 0 0 0 0 0 5\nErstes.\n@ 0 0 0 0 0 6\nZweites.\n",
       {true, false, false, true, true, false},
       {{"Planetary Positions Hans Muster"}, {"- 2 -", "Prologue", "Erstes. ", "Zweites. "}},
       {}},
      {"partner texts without any aspect: no sheet of their own",
       "@ 7 0 0 0 0 4\nTrigon.\n",
       {true, false, false, true, false, true},
       {{"Planetary Positions Hans Muster"}},
       {"Trigon. "}},
  };
  int n = 0;
  for (const Case& c : cases) {
    job = std::make_shared<testing::RecordingJob>();
    SetPrintService(testing::RecordingService(job));
    model::CloseTextFile();
    Pack(c.source, "Ks_Tx" + std::to_string(++n));
    Choose(c.sections);
    model::Settings.AspectSwitches.fill(c.sections.partner ? false : true);
    EXPECT_EQ(PrintSynastryChart(nullptr, SynastryChart()), ReportOutcome::Printed) << c.name;
    ASSERT_EQ(job->Sheets.size(), c.sheets.size()) << c.name;
    for (std::size_t s = 0; s < c.sheets.size(); ++s)
      for (const std::string& t : c.sheets[s])
        EXPECT_NE(FindText(job->Sheets[s], t), nullptr)
            << c.name << ": sheet " << s + 1 << " lacks " << t;
    for (const auto& sheet : job->Sheets)
      for (const std::string& t : c.nowhere)
        EXPECT_EQ(FindText(sheet, t), nullptr) << c.name << ": " << t;
    EXPECT_EQ(job->Stray, 0) << c.name;
  }
  EXPECT_TRUE(boxes.empty());
}

// The delivered texts in the reports of a few couples, with wide orbs so that
// many partner aspects print: no sentence of eight words or more stands twice
// in one.
TEST_F(SynastryReport, TheDeliveredTextsRepeatNoLongSentenceInAReport) {
  testing::UseDeliveredTexts();
  for (auto& kind : model::Settings.Orbs)
    for (auto& planet : kind)
      for (auto& orb : planet) orb = 8.0;
  for (int k = 0; k < 5; ++k) {
    ReportChart chart = SynastryChart();
    for (int p = 0; p < 11; ++p) {
      auto& lon = chart.Horoscope2.Lon[static_cast<std::size_t>(p)];
      lon = (lon + k * (29 * p + 41) * Deg) % model::FullCircle;
    }
    job = std::make_shared<testing::RecordingJob>();
    SetPrintService(testing::RecordingService(job));
    ASSERT_EQ(PrintSynastryChart(nullptr, chart), ReportOutcome::Printed);
    const auto [repeats, sentences] = testing::RepeatsInReport(*job);
    EXPECT_GT(sentences, 60) << "couple " << k;
    for (const auto& [sentence, where] : repeats)
      ADD_FAILURE() << "couple " << k << ": \"" << sentence << "\" stands " << where.size()
                    << " times";
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SynastryReport, CancelDuringThePartnerTextsEndsTheDocument) {
  Pack(AllTexts);
  Choose({true, false, false, false, false, true});
  SetPrintStatusObserver([](const std::string& s) {
    if (s == "Partnership-Horoscope (Synastry)") PrintAborted = true;
  });
  EXPECT_EQ(PrintSynastryChart(nullptr, SynastryChart()), ReportOutcome::Cancelled);
  EXPECT_TRUE(job->Sheets.empty());
  EXPECT_EQ(PrintDialog, nullptr);
}

}  // namespace
}  // namespace app
