// The natal report of a known chart against a small texts file made by the
// packing tool: printed into PDF files and read back with pdfinfo and pdftotext
// (the sheets, their headings and page numbers), each section flag on its own, a
// missing text of each kind, a missing texts file; and on recording devices the
// order of the items as the status line shows them; and the delivered texts in
// the reports of a few charts, which repeat no long sentence.
#include <gtest/gtest.h>

#include <QFile>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/charts/chartwindow.h"
#include "app/reports/natalreport.h"
#include "app/reports/tests/reportfixture.h"
#include "app/reports/tests/reporttexts.h"
#include "engine/dbinterface.h"
#include "model/aspects.h"
#include "model/charthelpers.h"
#include "model/texts.h"
#include "platform/base/messagebox.h"
#include "platform/base/profile.h"

namespace app {
namespace {

using testing::ReportTest;

// The known chart (reportfixture.h) by hand: the sign and the house of each
// planet; the Ascendant in Cancer; Mercury retrograde.
const char* const PlanetNames[11] = {"Sun",     "Moon",    "Mercury",      "Venus",
                                     "Mars",    "Jupiter", "Saturn",       "Uranus",
                                     "Neptune", "Pluto",   "Northern Node"};
const char* const SignNames[12] = {"Aries",       "Taurus",    "Gemini",   "Cancer",
                                   "Leo",         "Virgo",     "Libra",    "Scorpio",
                                   "Sagittarius", "Capricorn", "Aquarius", "Pisces"};
const int PlanetSign[11] = {0, 4, 9, 4, 6, 5, 5, 9, 6, 2, 7};
const int PlanetHouse[11] = {10, 2, 7, 2, 4, 3, 3, 7, 4, 12, 5};
constexpr int AscendantSign = 3;

struct KnownAspect {
  int p, q, aspect;
  const char* heading;
};
const KnownAspect Aspects[] = {
    {0, 1, 4, "Sun in Aries in Trine with Moon in Leo"},
    {0, 4, 2, "Sun in Aries in Opposition with Mars in Libra"},
    {1, 4, 5, "Moon in Leo in Sextile with Mars in Libra"},
    {2, 9, 7, "Mercury in Capricorn in Quincunx with Pluto in Gemini"},
    {5, 6, 1, "Jupiter in Virgo in Conjunktion with Saturn in Virgo"},
};

std::string Ordinal(int house) {
  const char* suffix = house == 1   ? "st House "
                       : house == 2 ? "nd House"
                       : house == 3 ? "rd House"
                                    : "th House";
  return std::to_string(house) + suffix;
}

std::string Key(int kind, int a, int b, int c, int d, int e) {
  return std::to_string(kind) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
         std::to_string(c) + " " + std::to_string(d) + " " + std::to_string(e);
}

// One stored text: its key and the words it holds.
struct StoredText {
  std::string key;
  std::string text;
};

// Every text the known chart looks up, each a few words naming itself, and two
// that it must not find (an aspect it does not have, a sign its Sun is not in).
std::vector<StoredText> KnownTexts() {
  std::vector<StoredText> t;
  auto add = [&t](const std::string& key, const std::string& name) {
    t.push_back({key, "Txt" + name + " says what the stars say of it, in a few plain words."});
  };
  t.push_back({Key(0, 0, 0, 0, 0, 1),
               "TxtP1 first paragraph of the prologue.\n\nSecond paragraph after an empty "
               "line.\nSame paragraph on the next source line."});
  add(Key(0, 0, 0, 0, 0, 2), "P2");
  add(Key(0, 0, 0, 0, 0, 3), "E3");
  add(Key(0, 0, 0, 0, 0, 4), "E4");
  add(Key(4, 0, 0, 0, AscendantSign, 0), "SA");
  for (int p = 0; p < 11; ++p) {
    for (int n = 1; n <= 3; ++n)
      add(Key(3, p, 0, 0, 0, n), "M" + std::to_string(p) + "x" + std::to_string(n));
    add(Key(1, p, 0, PlanetSign[p], 0, 0), "S" + std::to_string(p));
    add(Key(2, p, 0, 0, 0, PlanetHouse[p]), "H" + std::to_string(p));
  }
  for (const KnownAspect& a : Aspects)
    add(Key(5, a.p, a.q, 0, 0, a.aspect), "A" + std::to_string(a.p) + "x" + std::to_string(a.q));
  add(Key(6, 1, 0, PlanetSign[1], 0, 0), "Luna");
  add(Key(5, 0, 3, 0, 0, 1), "NoAspect");
  add(Key(1, 0, 0, 1, 0, 0), "NoSign");
  return t;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// pdftotext keeps no narrow blanks: texts are compared without blanks.
std::string Packed(std::string t) {
  std::erase(t, ' ');
  return t;
}

model::PrintOptions Flags(std::initializer_list<int> on) {
  model::PrintOptions f{};
  for (int i : on) f[static_cast<std::size_t>(i)] = true;
  return f;
}

model::PrintOptions AllFlags() {
  model::PrintOptions f{};
  for (int i = 1; i <= NatalFlagCount; ++i) f[static_cast<std::size_t>(i)] = true;
  return f;
}

class NatalReportTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    previousDir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path().toStdString());
    if (!engine::EngineInitialised) {
      ASSERT_GT(engine::DbInit(0, 1 << 22), 0);
    }
    previousHandler_ = platform::SetMessageBoxHandler(
        [this](platform::WindowHandle, std::string_view text, std::string_view, unsigned) {
          boxes.emplace_back(text);
          return platform::IDOK;
        });
    model::CloseTextFile();
    pdf = dir_.path().toStdString() + "/natal.pdf";
  }
  void TearDown() override {
    model::CloseTextFile();
    platform::SetMessageBoxHandler(previousHandler_);
    std::filesystem::current_path(previousDir_);
    ReportTest::TearDown();
  }

  // Packs the texts into Ks_Text with the packing tool, leaving out the keys given.
  void PackTexts(const std::set<std::string>& leftOut = {}) {
    std::string source = "# the known chart's texts\n";
    for (const StoredText& t : KnownTexts())
      if (!leftOut.contains(t.key)) source += "@ " + t.key + "\n" + t.text + "\n";
    std::ofstream("natal.src", std::ios::binary) << source;
    const std::string cmd = std::string(VEROZ_TEXTPACK) + " natal.src Ks_Text >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }

  static ReportChart Chart() {
    ReportChart c = testing::NatalChart();
    for (auto& s : c.Horoscope1.Speed) s = 360000;  // a degree a day
    c.Horoscope1.Speed[2] = -50000;                 // Mercury retrograde
    return c;
  }

  // The report printed into the PDF file; the text of each page, or none when
  // no file was written.
  std::vector<std::string> PrintPdf(const model::PrintOptions& flags, ReportChart chart = Chart(),
                                    ReportOutcome expected = ReportOutcome::Printed) {
    SetPrintService({});
    platform::WriteProfileString("windows", "device", ("PDF file,PDF," + pdf).c_str());
    QFile::remove(QString::fromStdString(pdf));
    EXPECT_EQ(PrintNatalChart(nullptr, chart, flags), expected);
    std::vector<std::string> pages;
    if (!QFile::exists(QString::fromStdString(pdf))) return pages;
    const std::string info = dir_.path().toStdString() + "/info.txt";
    EXPECT_EQ(std::system(("pdfinfo '" + pdf + "' > '" + info + "' 2>&1").c_str()), 0);
    const std::string text = ReadFile(info);
    const auto at = text.find("\nPages:");
    const int count = at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 7);
    const std::string out = dir_.path().toStdString() + "/text.txt";
    EXPECT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + out + "'").c_str()), 0);
    const std::string all = ReadFile(out);
    std::size_t from = 0;
    for (std::size_t ff; (ff = all.find('\f', from)) != std::string::npos; from = ff + 1)
      pages.push_back(Packed(all.substr(from, ff - from)));
    EXPECT_EQ(static_cast<int>(pages.size()), count) << "pdfinfo and pdftotext disagree";
    return pages;
  }

  // The report on the recording devices; the status lines in their order.
  std::vector<std::string> PrintRecorded(const model::PrintOptions& flags,
                                         ReportOutcome expected = ReportOutcome::Printed) {
    platform::WriteProfileString("windows", "device", "Recorder,REC,LPT1:");
    std::vector<std::string> statuses;
    SetPrintStatusObserver([&statuses](const std::string& s) { statuses.push_back(s); });
    EXPECT_EQ(PrintNatalChart(nullptr, Chart(), flags), expected);
    SetPrintStatusObserver({});
    return statuses;
  }

  // The page (from 0) whose text holds the packed words, or -1.
  static int PageOf(const std::vector<std::string>& pages, const std::string& words) {
    for (std::size_t p = 0; p < pages.size(); ++p)
      if (pages[p].find(Packed(words)) != std::string::npos) return static_cast<int>(p);
    return -1;
  }

  std::string pdf;

 private:
  std::filesystem::path previousDir_;
  platform::MessageBoxHandler previousHandler_;
};

TEST(NatalHeadings, HousesReadFirstSecondThirdAndNth) {
  const std::pair<int, const char*> cases[] = {
      {1, "Sun in the 1st House "}, {2, "Sun in the 2nd House"},   {3, "Sun in the 3rd House"},
      {4, "Sun in the 4th House"},  {11, "Sun in the 11th House"}, {12, "Sun in the 12th House"},
  };
  for (const auto& [house, heading] : cases) EXPECT_EQ(PlanetInHouseHeading(0, house), heading);
  EXPECT_EQ(HouseCuspHeading(model::HousePlacidus), "Houses according to  Placidus");
  EXPECT_EQ(HouseCuspHeading(model::HouseVehlow), "Houses according to  Vehlow");
  EXPECT_EQ(HouseCuspHeading(model::HouseEqual), "Equal Houses from the Ascendant");
}

TEST(NatalHeadings, TheLastPageIsEndedForFlagOneAndEveryTextOrTableSection) {
  EXPECT_FALSE(NatalEndsLastPage(Flags({})));
  EXPECT_FALSE(NatalEndsLastPage(Flags({NatalWheel, NatalAspectarian})));
  for (int flag : {1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})
    EXPECT_TRUE(NatalEndsLastPage(Flags({flag}))) << flag;
}

// The whole report: page 1 the wheel, then the tables, the prologue, the Sun
// with the Ascendant, the planets one after the other, the Moon horoscope on a
// page of its own, the epilogue.
TEST_F(NatalReportTest, AKnownChartPrintsEverySectionOnItsPages) {
  PackTexts();
  const auto pages = PrintPdf(AllFlags());
  ASSERT_GE(pages.size(), 7u);
  EXPECT_TRUE(boxes.empty());

  EXPECT_EQ(PageOf(pages, "Natal Chart"), 0);
  EXPECT_NE(pages[0].find("HansMuster"), std::string::npos);
  EXPECT_NE(pages[0].find("Mutable"), std::string::npos);  // the element table
  EXPECT_EQ(pages[0].find("-1-"), std::string::npos);      // page 1 has no number
  for (std::size_t p = 1; p < pages.size(); ++p)
    EXPECT_NE(pages[p].find("-" + std::to_string(p + 1) + "-"), std::string::npos)
        << "page " << p + 1 << " lacks its number";

  EXPECT_EQ(PageOf(pages, "Planetary Positions"), 1);
  const int tables = 1;
  EXPECT_GE(PageOf(pages, "Houses according to  Placidus"), tables);
  EXPECT_GE(PageOf(pages, "Angle between the Planets"), tables);
  EXPECT_NE(pages[1].find(Packed("Mercury 16° 0' 0\" Capricorn R")), std::string::npos)
      << "Mercury's retrograde mark";
  EXPECT_EQ(pages[1].find(Packed("Capricorn R  1")), std::string::npos) << "Uranus is direct";

  // Each text section starts a page; the planet items follow each other.
  const int prologue = PageOf(pages, "Prologue");
  EXPECT_GT(prologue, PageOf(pages, "Angle between the Planets"));
  EXPECT_EQ(PageOf(pages, "TxtP1"), prologue);
  EXPECT_EQ(PageOf(pages, "TxtP2"), prologue);
  const int sunAsc = PageOf(pages, "Signs Aries / Aszendant Cancer");
  EXPECT_EQ(sunAsc, prologue + 1);
  EXPECT_EQ(PageOf(pages, "Sun astronomical"), sunAsc);  // no page break after flag 6
  EXPECT_GE(PageOf(pages, "Northern Node astrological"), sunAsc);
  for (const KnownAspect& a : Aspects) EXPECT_GE(PageOf(pages, a.heading), sunAsc) << a.heading;
  EXPECT_EQ(PageOf(pages, "TxtNoAspect"), -1);
  EXPECT_EQ(PageOf(pages, "TxtNoSign"), -1);
  EXPECT_GE(PageOf(pages, "Sun in the 10th House"), sunAsc);
  EXPECT_GE(PageOf(pages, "Pluto in the 12th House"), sunAsc);
  EXPECT_GE(PageOf(pages, "Mercury in 16°"), sunAsc);

  const int moon = PageOf(pages, "Moon Horoscope: Moon 10°");
  EXPECT_GT(moon, PageOf(pages, "Northern Node in the 5th House"));
  EXPECT_EQ(pages[static_cast<std::size_t>(moon)].find("Node"), std::string::npos)
      << "the Moon horoscope is on a page of its own";
  const int epilogue = PageOf(pages, "Epilogue");
  EXPECT_EQ(epilogue, moon + 1);
  EXPECT_EQ(PageOf(pages, "TxtE4"), epilogue);
  EXPECT_EQ(static_cast<int>(pages.size()), epilogue + 1);

  // No heading ends a page without its text: the last line of every text page
  // is a text's.
  for (int p = prologue; p <= epilogue; ++p) {
    std::string page = pages[static_cast<std::size_t>(p)];
    while (!page.empty() && page.back() == '\n') page.pop_back();
    const std::string last = page.substr(page.rfind('\n') + 1);
    EXPECT_EQ(last.rfind("Txt", 0), 0u) << "page " << p + 1 << " ends with " << last;
  }
}

// One flag set at a time: the sheets it gives and the headings on them.
TEST_F(NatalReportTest, EachFlagOnItsOwn) {
  PackTexts();
  struct Case {
    int flag;
    int pages;
    std::vector<std::string> present;  // on page 1
    std::vector<std::string> absent;   // nowhere
  };
  const std::vector<std::string> all = {"Mutable",
                                        "Planetary Positions",
                                        "Prologue",
                                        "Signs Aries",
                                        "Sun astronomical",
                                        "Sun archetypical",
                                        "Sun astrological",
                                        "Sun in  10°",
                                        "Sun in the 10th House",
                                        "Sun in Aries in Trine",
                                        "Moon Horoscope",
                                        "Epilogue"};
  const Case cases[] = {
      {NatalClosingPage, 0, {}, {}},
      {NatalWheel, 1, {"Natal Chart", "Startime"}, {"Mutable"}},
      {NatalAspectarian, 1, {"Natal Chart", "Mutable", "Fire"}, {}},
      {NatalTables, 1, {"Natal Chart", "Planetary Positions", "Houses according to  Placidus"}, {}},
      {NatalPrologue, 1, {"Natal Chart", "Prologue", "TxtP1", "TxtP2"}, {}},
      {NatalSunAscendant, 1, {"Signs Aries / Aszendant Cancer", "TxtSA"}, {}},
      {NatalMeaningAstronomical, 1, {"Sun astronomical", "Northern Node astronomical"}, {}},
      {NatalMeaningArchetypical, 1, {"Sun archetypical", "Pluto archetypical"}, {}},
      {NatalMeaningAstrological, 1, {"Sun astrological", "Moon astrological"}, {}},
      {NatalPlanetInSign, 1, {"Sun in  10°", "Northern Node in  22°"}, {}},
      {NatalPlanetInHouse, 1, {"Sun in the 10th House", "Jupiter in the 3rd House"}, {}},
      {NatalAspects,
       1,
       {"Sun in Aries in Trine with Moon in Leo", "Jupiter in Virgo in Conjunktion"},
       {}},
      {NatalMoonHoroscope, 1, {"Natal Chart", "Moon Horoscope: Moon 10°", "TxtLuna"}, {}},
      {NatalEpilogue, 1, {"Natal Chart", "Epilogue", "TxtE3", "TxtE4"}, {}},
  };
  for (const Case& c : cases) {
    // Only the closing page: nothing is chosen, nothing printed, and the user is told.
    const auto pages = PrintPdf(Flags({c.flag}), Chart(),
                                c.pages == 0 ? ReportOutcome::Refused : ReportOutcome::Printed);
    EXPECT_EQ(static_cast<int>(pages.size()), c.pages) << "flag " << c.flag;
    if (pages.empty()) continue;
    for (const std::string& want : c.present)
      EXPECT_EQ(PageOf(pages, want), 0) << "flag " << c.flag << ": " << want;
    EXPECT_EQ(PageOf(pages, "Natal Chart"), 0) << "flag " << c.flag << ": the natal header";
    for (const std::string& other : all) {
      const bool wanted =
          std::find_if(c.present.begin(), c.present.end(), [&](const std::string& w) {
            return Packed(w).find(Packed(other)) != std::string::npos ||
                   Packed(other).find(Packed(w)) != std::string::npos;
          }) != c.present.end();
      if (!wanted) {
        EXPECT_EQ(PageOf(pages, other), -1) << "flag " << c.flag << " prints " << other;
      }
    }
    for (const std::string& no : c.absent) EXPECT_EQ(PageOf(pages, no), -1) << "flag " << c.flag;
  }
  EXPECT_EQ(boxes,
            std::vector<std::string>{"No part of the report is chosen: nothing was printed."});
}

// A text that is not in the file is left out with its heading; the rest prints.
TEST_F(NatalReportTest, AMissingTextOfEachKindIsLeftOutWithItsHeading) {
  struct Case {
    const char* what;
    std::set<std::string> leftOut;
    model::PrintOptions flags;
    std::string gone;   // heading (or text) that must not print
    std::string stays;  // what still prints
  };
  const Case cases[] = {
      {"planet in sign",
       {Key(1, 4, 0, 6, 0, 0)},
       Flags({NatalPlanetInSign}),
       "Mars in  10°",
       "Jupiter in  28°"},
      {"planet in house",
       {Key(2, 9, 0, 0, 0, 12)},
       Flags({NatalPlanetInHouse}),
       "Pluto in the 12th",
       "Northern Node in the 5th"},
      {"meaning",
       {Key(3, 3, 0, 0, 0, 2)},
       Flags({NatalMeaningArchetypical}),
       "Venus archetypical",
       "Mars archetypical"},
      {"aspect",
       {Key(5, 2, 9, 0, 0, 7)},
       Flags({NatalAspects}),
       "Mercury in Capricorn in Quincunx",
       "Jupiter in Virgo in Conjunktion"},
      {"Sun with Ascendant",
       {Key(4, 0, 0, 0, 3, 0)},
       Flags({NatalSunAscendant, NatalPrologue}),
       "Signs Aries",
       "TxtP2"},
      {"Moon horoscope",
       {Key(6, 1, 0, 4, 0, 0)},
       Flags({NatalMoonHoroscope, NatalEpilogue}),
       "Moon Horoscope",
       "TxtE3"},
      {"first prologue text", {Key(0, 0, 0, 0, 0, 1)}, Flags({NatalPrologue}), "Prologue", "TxtP2"},
      {"first epilogue text", {Key(0, 0, 0, 0, 0, 3)}, Flags({NatalEpilogue}), "Epilogue", "TxtE4"},
  };
  for (const Case& c : cases) {
    PackTexts(c.leftOut);
    const auto pages = PrintPdf(c.flags);
    EXPECT_EQ(PageOf(pages, c.gone), -1) << c.what;
    EXPECT_NE(PageOf(pages, c.stays), -1) << c.what;
  }
  EXPECT_TRUE(boxes.empty());
}

// Where a missing first text takes its page break along, and where the Moon
// horoscope keeps its own.
TEST_F(NatalReportTest, PageBreaksOfMissingTexts) {
  // Only the second prologue text: it follows the tables without a break.
  PackTexts({Key(0, 0, 0, 0, 0, 1)});
  auto pages = PrintPdf(Flags({NatalTables, NatalPrologue}));
  EXPECT_EQ(PageOf(pages, "TxtP2"), PageOf(pages, "Angle between the Planets"));

  // Without its text the Moon horoscope still begins a page: the second
  // epilogue text (the first is missing too) prints there, not after the aspects.
  PackTexts({Key(6, 1, 0, 4, 0, 0), Key(0, 0, 0, 0, 0, 3)});
  pages = PrintPdf(Flags({NatalAspects, NatalMoonHoroscope, NatalEpilogue}));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(PageOf(pages, "TxtE4"), 1);
  EXPECT_NE(pages[1].find("-2-"), std::string::npos);

  // Without the Sun-and-Ascendant text the planets follow the prologue on its page.
  PackTexts({Key(4, 0, 0, 0, 3, 0)});
  pages = PrintPdf(Flags({NatalPrologue, NatalSunAscendant, NatalMeaningAstronomical}));
  EXPECT_EQ(PageOf(pages, "Sun astronomical"), PageOf(pages, "TxtP2"));

  // After the wheel page, text printed without a break of its own goes on page 2
  // under its number.
  PackTexts({Key(0, 0, 0, 0, 0, 1)});
  pages = PrintPdf(Flags({NatalWheel, NatalPrologue}));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(PageOf(pages, "TxtP2"), 1);
  EXPECT_NE(pages[1].find("-2-"), std::string::npos);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(NatalReportTest, AMissingTextsFileIsToldOnceAndTheRestPrints) {
  // No Ks_Text in the folder.
  const auto pages = PrintPdf(AllFlags());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("9903"), std::string::npos) << boxes[0];
  ASSERT_EQ(pages.size(), 2u);  // the wheel, the tables
  EXPECT_NE(PageOf(pages, "Planetary Positions"), -1);
  EXPECT_NE(PageOf(pages, "Angle between the Planets"), -1);
  for (const char* heading : {"Prologue", "Signs", "astronomical", "Moon Horoscope", "Epilogue"})
    EXPECT_EQ(PageOf(pages, heading), -1) << heading;
  EXPECT_FALSE(model::TextFileOpen);
}

// A text window that holds the file open keeps it open after the report; a
// file the report opened itself it closes.
TEST_F(NatalReportTest, TheReportClosesOnlyATextsFileItOpened) {
  PackTexts();
  model::OpenTextFile(model::TextFileName);  // as the text window does
  ASSERT_TRUE(model::TextFileOpen);
  PrintRecorded(Flags({NatalPrologue}));
  EXPECT_TRUE(model::TextFileOpen);
  std::int32_t ref = 0;
  engine::FindKeyRetry(model::TextFile, 1, ref, model::MakeTextKey(0, 0, 0, 0, 0, 2));
  EXPECT_TRUE(engine::DbOk) << "the window's file still answers";
  model::CloseTextFile();
  PrintRecorded(Flags({NatalPrologue}));
  EXPECT_FALSE(model::TextFileOpen);
  EXPECT_TRUE(boxes.empty());
}

// The status line names every item as it prints: planet by planet, the three
// meanings, the sign, the house, the aspects with the higher planets.
// The delivered texts in the reports of a few charts, with wide orbs so that
// many aspects print: no sentence of eight words or more stands twice in one.
TEST_F(NatalReportTest, TheDeliveredTextsRepeatNoLongSentenceInAReport) {
  testing::UseDeliveredTexts();
  for (auto& kind : model::Settings.Orbs)
    for (auto& planet : kind)
      for (auto& orb : planet) orb = 8.0;
  platform::WriteProfileString("windows", "device", "Recorder,REC,LPT1:");
  for (int k = 0; k < 5; ++k) {
    ReportChart chart = Chart();
    for (int p = 0; p < 11; ++p) {
      auto& lon = chart.Horoscope1.Lon[static_cast<std::size_t>(p)];
      lon = (lon + k * (47 * p + 13) * testing::Deg) % model::FullCircle;
    }
    job = std::make_shared<testing::RecordingJob>();
    SetPrintService(testing::RecordingService(job));
    ASSERT_EQ(PrintNatalChart(nullptr, chart, AllFlags()), ReportOutcome::Printed);
    const auto [repeats, sentences] = testing::RepeatsInReport(*job);
    EXPECT_GT(sentences, 150) << "chart " << k;
    for (const auto& [sentence, where] : repeats)
      ADD_FAILURE() << "chart " << k << ": \"" << sentence << "\" stands " << where.size()
                    << " times";
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(NatalReportTest, ItemsPrintPlanetByPlanet) {
  PackTexts();
  const auto statuses = PrintRecorded(AllFlags());
  std::vector<std::string> expected = {"Natal Chart",
                                       "Aspectarian",
                                       "Planetary Positions",
                                       "Houses according to  Placidus",
                                       "Angle between the Planets",
                                       "Prologue",
                                       "Signs Aries / Aszendant Cancer"};
  for (int p = 0; p < 11; ++p) {
    const std::string name = PlanetNames[p];
    for (const char* meaning : {" astronomical", " archetypical", " astrological"})
      expected.push_back(name + meaning);
    expected.push_back(name + " in " + SignNames[PlanetSign[p]]);
    expected.push_back(name + " in the " + Ordinal(PlanetHouse[p]));
    expected.push_back("Aspects:" + name);
  }
  expected.push_back("Moon Horoscope: Moon in Leo");
  expected.push_back("Epilogue");
  EXPECT_EQ(statuses, expected);
  ASSERT_FALSE(job->Sheets.empty());
  // Each aspect text once, under the lower planet.
  for (const KnownAspect& a : Aspects) {
    int count = 0;
    for (const auto& sheet : job->Sheets)
      for (const auto* t : testing::Texts(sheet)) count += t->text == a.heading;
    EXPECT_EQ(count, 1) << a.heading;
  }
}

TEST_F(NatalReportTest, CancelStopsAtTheNextItemAndEndsTheReport) {
  PackTexts();
  platform::WriteProfileString("windows", "device", "Recorder,REC,LPT1:");
  std::vector<std::string> statuses;
  SetPrintStatusObserver([&statuses](const std::string& s) {
    statuses.push_back(s);
    if (s == "Aspects:Sun") PrintAborted = true;  // as the Cancel button sets it
  });
  EXPECT_EQ(PrintNatalChart(nullptr, Chart(), AllFlags()), ReportOutcome::Cancelled);
  SetPrintStatusObserver({});
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back(), "Aspects:Sun");
  EXPECT_EQ(PrintDialog, nullptr);
  EXPECT_FALSE(model::TextFileOpen);
}

// The report prints the chart's own data sets: the cusps and the house system
// the chart was made with, whatever the settings say now; the current slot is
// as before.
TEST_F(NatalReportTest, TheTablesShowTheHouseSystemTheChartWasMadeWith) {
  PackTexts();
  model::Settings.HouseSystem = model::HousePlacidus;
  struct Case {
    std::uint8_t system;
    const char* heading;
  };
  for (const Case& c : {Case{model::HouseKoch, "Houses according to  Koch"},
                        Case{model::HouseEqual, "Equal Houses from the Ascendant"}}) {
    ChartData data;
    data.Kind = ChartRadix;
    data.Person1 = testing::KnownPerson();
    data.Horoscope1 = std::make_unique<model::Horoscope>(testing::KnownHoroscope());
    data.Horoscope1->HouseSystem = c.system;
    data.Horoscope1->Cusp[5] = 216 * testing::Deg;
    auto* window = new ChartWindow(nullptr, 3, std::move(data), false);
    model::Settings.PrnRadix = Flags({NatalTables});
    SetPrintService({});
    platform::WriteProfileString("windows", "device", ("PDF file,PDF," + pdf).c_str());
    QFile::remove(QString::fromStdString(pdf));
    int slot = 3;
    PrintNatalChart(nullptr, *window, slot);
    delete window;
    EXPECT_EQ(slot, 3);
    const std::string out = dir_.path().toStdString() + "/text.txt";
    ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + out + "'").c_str()), 0);
    const std::string text = Packed(ReadFile(out));
    EXPECT_NE(text.find(Packed(c.heading)), std::string::npos) << c.heading;
    EXPECT_EQ(text.find("Placidus"), std::string::npos);
    EXPECT_NE(text.find(Packed("House 5   6° 0' 0\" Scorpio")), std::string::npos)
        << "the chart's own cusp";
  }
}

}  // namespace
}  // namespace app
