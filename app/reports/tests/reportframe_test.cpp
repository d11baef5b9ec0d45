// The report frame on recording devices of an A4 page at 300 dpi (2480 x 3508
// pixels, 118.11 pixels per centimetre): the scaled fonts, the page geometry, the
// header box and person lines, page numbers, the page states, the heading's page
// break, and what the user is told when the printer cannot be used. Positions
// below are worked out by hand from the default printer options (margins 1.3,
// 1.5, 2.5 and 1.9 cm, head 1.2 cm; fonts of 17, 23 and 15 pixels at 120 dpi)
// and the recording context's metrics (cell 1.25 x the character height,
// characters half a cell wide).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/charts/chartwindow.h"
#include "app/reports/tests/reportfixture.h"
#include "engine/dbinterface.h"
#include "platform/base/messagebox.h"
#include "model/texts.h"
#include "platform/base/profile.h"

namespace app {
namespace {

using platform::DrawCall;
using testing::FindText;
using testing::ReportTest;
using testing::Texts;

TEST_F(ReportTest, ScalesTheFontsAndLaysOutTheA4PageAt300Dpi) {
  auto f = Begin();
  ASSERT_TRUE(f);
  EXPECT_DOUBLE_EQ(f->FontScale, 2.5);
  // -17 x 2.5 = -42.5 and -23 x 2.5 = -57.5 round to the even neighbour.
  EXPECT_EQ(f->SettingsCopy.HeadFont.lfHeight, -42);
  EXPECT_EQ(f->SettingsCopy.TitleFont.lfHeight, -58);
  EXPECT_EQ(f->SettingsCopy.TextFont.lfHeight, -42);
  EXPECT_EQ(f->SettingsCopy.TableFont.lfHeight, -38);
  EXPECT_EQ(model::Settings.TextFont.lfHeight, -17);  // the global settings stay
  EXPECT_EQ(f->PageWidth, 2480);
  EXPECT_EQ(f->PageHeight, 3508);
  EXPECT_EQ(f->LeftX, 153);     // 1.3 cm
  EXPECT_EQ(f->RightX, 2303);   // 2480 - 1.5 cm
  EXPECT_EQ(f->TopY, 295);      // 2.5 cm
  EXPECT_EQ(f->BottomY, 3284);  // 3508 - 1.9 cm
  EXPECT_EQ(f->HeadY, 141);     // 1.2 cm
  EXPECT_EQ(f->PrintWidth, 2150);
  EXPECT_EQ(f->LineHeight, 53);  // the text font: a cell of 1.25 x 42
  EXPECT_EQ(f->DigitWidth, 26);  // ten digits of 26.5
  EXPECT_EQ(f->PageNo, 0);
  EXPECT_EQ(f->Page, PageNone);
  f->End(true);
  EXPECT_TRUE(job->Sheets.empty());  // no section, no sheet
}

TEST_F(ReportTest, FactorsBelowOneShrinkThePageAndCentreThePageNumberOnIt) {
  model::Settings.XFactor = 0.8;
  model::Settings.YFactor = 0.9;
  auto f = Begin();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->PageWidth, 1984);
  EXPECT_EQ(f->PageHeight, 3157);  // 3157.2
  // The chart page inside the margins of the shrunk page.
  EXPECT_EQ(f->ChartRect.left, f->LeftX);
  EXPECT_EQ(f->ChartRect.right, f->RightX);
  EXPECT_EQ(f->ChartRect.right, 1984 - 177);
  EXPECT_EQ(f->ChartRect.top, f->TopY);
  EXPECT_EQ(f->ChartRect.bottom, f->BottomY);
  StartPrintPage(*f);
  PageBreak(*f);
  PrintTextAt(*f, f->LeftX, f->CurY, "x");
  f->End(true);
  ASSERT_EQ(job->Sheets.size(), 2u);
  const auto* number = FindText(job->Sheets[1], "- 2 -");
  ASSERT_NE(number, nullptr);
  EXPECT_DOUBLE_EQ((number->rect.left + number->rect.right) / 2, 992);
}

TEST_F(ReportTest, FirstPageHasTheHeaderBoxWithTitleAndPersonLines) {
  auto f = Begin();
  ASSERT_TRUE(f);
  StartPrintPage(*f);
  EXPECT_EQ(f->PageNo, 1);
  EXPECT_EQ(f->CurY, 353);  // HeadY + 4 lines of the head font
  f->End(true);
  ASSERT_EQ(job->Sheets.size(), 1u);
  const auto& sheet = job->Sheets[0];
  ASSERT_FALSE(sheet.empty());
  const DrawCall& box = sheet[0];
  ASSERT_EQ(box.kind, DrawCall::RoundRect);
  EXPECT_DOUBLE_EQ(box.rect.left, 153);
  EXPECT_DOUBLE_EQ(box.rect.top, 141);
  EXPECT_DOUBLE_EQ(box.rect.right, 2303);
  EXPECT_DOUBLE_EQ(box.rect.bottom, 406);  // 5 lines of 53
  EXPECT_DOUBLE_EQ(box.pen.width, 3);
  struct Cell {
    const char* text;
    double x, y;
  };
  // Columns: 153 + 2 x 26, 153 + Trunc(4.5 cm), 153 + Trunc(12.5 cm).
  const Cell cells[] = {
      {"Transit-Chart", 205, 194},
      {"Hans Muster", 205, 247},
      {" born on 07.03.1960 at 14:30", 684, 247},
      {" in Zurich", 1629, 247},
      {"Transit", 205, 300},
      {"Transit07.03.1960 at 12:00 GMT", 684, 300},
  };
  const auto texts = Texts(sheet);
  ASSERT_EQ(texts.size(), std::size(cells));  // the transit line has no place
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(texts[i]->text, cells[i].text);
    EXPECT_DOUBLE_EQ(texts[i]->rect.left, cells[i].x) << cells[i].text;
    EXPECT_DOUBLE_EQ(texts[i]->rect.top, cells[i].y) << cells[i].text;
  }
}

TEST_F(ReportTest, LaterPagesCarryTheirNumberCentredAtTheHeadLine) {
  auto f = Begin();
  ASSERT_TRUE(f);
  StartPrintPage(*f);
  PageBreak(*f);
  EXPECT_EQ(f->CurY, f->TopY);
  PrintTextAt(*f, f->LeftX, f->CurY, "second");
  f->End(true);
  ASSERT_EQ(job->Sheets.size(), 2u);
  const auto texts = Texts(job->Sheets[1]);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->text, "- 2 -");
  EXPECT_DOUBLE_EQ((texts[0]->rect.left + texts[0]->rect.right) / 2, 1240);
  EXPECT_DOUBLE_EQ(texts[0]->rect.top, 141);
  EXPECT_EQ(texts[0]->font.lf.lfHeight, -42);
  EXPECT_EQ(texts[1]->text, "second");
  EXPECT_DOUBLE_EQ(texts[1]->rect.top, 295);
}

// A begun page is used by the next page start; a page with nothing on it is
// never put on paper, and one with a few lines is ended before the next begins.
TEST_F(ReportTest, PagesAreNeitherBlankNorPrintedOver) {
  auto f = Begin();
  ASSERT_TRUE(f);
  StartPrintPage(*f);  // page 1, the header box
  PageBreak(*f);       // page 2 begun, nothing on it
  PageBreak(*f);       // reused: still page 2
  EXPECT_EQ(f->PageNo, 2);
  EXPECT_EQ(f->Page, PageBegun);
  PrintTextAt(*f, f->LeftX, f->CurY, "one line");  // one line below TopY
  f->CurY += f->LineHeight;
  StartPrintPage(*f);  // without a page end: page 2 is ended first
  EXPECT_EQ(f->PageNo, 3);
  PrintTextAt(*f, f->LeftX, f->CurY, "third");
  f->CurY += f->LineHeight;
  EndPrintPage(*f);
  StartPrintPage(*f);  // page 4 begun, never printed on
  f->End(true);
  ASSERT_EQ(job->Sheets.size(), 3u);
  EXPECT_EQ(Texts(job->Sheets[1]).size(), 2u);
  EXPECT_NE(FindText(job->Sheets[1], "one line"), nullptr);
  EXPECT_EQ(FindText(job->Sheets[1], "third"), nullptr);
  EXPECT_NE(FindText(job->Sheets[2], "- 3 -"), nullptr);
  EXPECT_EQ(job->Stray, 0);
}

TEST_F(ReportTest, HeadingMovesToANewPageOnlyWithLessThanSixCentimetresLeft) {
  struct Case {
    int room;          // pixels from CurY to BottomY
    std::size_t text;  // characters of the text that follows
    bool newPage;
  };
  // 6 cm are 708.7 pixels. 2000 characters at 73 a line: 27 x 4 / 3 + 3 = 39 lines.
  const Case cases[] = {
      {700, 2000, true},   // 5.9 cm left, the text does not fit
      {720, 2000, false},  // 6.1 cm left: the heading stays, the text breaks itself
      {700, 0, false},     // three lines fit
      {150, 0, true},      // three lines do not fit, 1.3 cm left
  };
  for (const Case& c : cases) {
    auto f = Begin();
    ASSERT_TRUE(f);
    StartPrintPage(*f);
    const std::int32_t y = f->BottomY - c.room;
    f->CurY = y;
    PrintSectionHeading(*f, "Heading", c.text);
    EXPECT_EQ(f->PageNo, c.newPage ? 2 : 1) << c.room;
    // The heading at TopY of a new page has no empty line above it; elsewhere
    // one line of the title font (73) comes first; one text line follows it.
    const std::int32_t top = c.newPage ? f->TopY : y + 73;
    EXPECT_EQ(f->CurY, top + 73 + 53) << c.room;
    f->End(true);
    const auto* heading = FindText(job->Sheets.back(), "Heading");
    ASSERT_NE(heading, nullptr);
    EXPECT_DOUBLE_EQ(heading->rect.top, top);
    EXPECT_EQ(heading->font.lf.lfHeight, -58);
    job->Sheets.clear();
  }
}

TEST_F(ReportTest, HeadingEstimateOnALineNarrowerThanTwoDigitsDoesNotDivideByZero) {
  auto f = Begin();
  ASSERT_TRUE(f);
  StartPrintPage(*f);
  f->RightX = f->LeftX + 30;  // one digit of 26 per line
  PrintSectionHeading(*f, "Narrow", 8192);
  f->DigitWidth = 0;
  f->RightX = f->LeftX;
  PrintSectionHeading(*f, "None", 8192);
  f->End(true);
  EXPECT_FALSE(job->Sheets.empty());
}

TEST_F(ReportTest, APageTooSmallForTheTextIsRefusedWithAMessage) {
  model::Settings.XFactor = 0.4;  // 8.4 cm wide, less 5.5 + 5.5 cm of margins
  model::Settings.LMargin = 5.5;
  model::Settings.RMargin = 5.5;
  ReportFrame f(nullptr, testing::TransitChart(), PrinterEntry{"Recorder", "REC", "LPT1:"});
  f.UsesTexts = false;
  EXPECT_FALSE(f.Begin());
  EXPECT_EQ(f.Outcome(), ReportOutcome::Refused);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("too small"), std::string::npos);
  EXPECT_TRUE(job->Log.empty());  // no document was started
  EXPECT_EQ(PrintDialog, nullptr);
}

TEST_F(ReportTest, AMissingTextsFileIsToldOnceAndTheReportPrintsTheRest) {
  if (!engine::EngineInitialised) engine::DbInit(0, 1 << 22);
  // The engine's boxes come through the lower layer's handler.
  const auto previous = platform::SetMessageBoxHandler(
      [this](platform::WindowHandle, std::string_view text, std::string_view, unsigned) {
        boxes.emplace_back(text);
        return platform::IDOK;
      });
  ReportFrame f(nullptr, testing::NatalChart(), PrinterEntry{"Recorder", "REC", "LPT1:"});
  model::CloseTextFile();
  model::TextFileName = "Ks_None";  // not there
  ASSERT_TRUE(f.Begin());
  EXPECT_FALSE(f.TextsAvailable());
  EXPECT_EQ(boxes.size(), 1u);
  StartPrintPage(f);
  PrintTextAt(f, f.LeftX, f.CurY, "the rest");
  f.End(true);
  EXPECT_EQ(job->Sheets.size(), 1u);
  EXPECT_EQ(boxes.size(), 1u);
  model::TextFileName = "Ks_Text";
  platform::SetMessageBoxHandler(previous);
}

TEST_F(ReportTest, TheReportWorksOnCopiesOfTheChartsDataSets) {
  ChartData data;
  data.Kind = ChartTransit;
  data.Person1 = testing::KnownPerson();
  data.Person2 = testing::KnownPerson("Transit");
  data.Horoscope1 = std::make_unique<model::Horoscope>(testing::KnownHoroscope());
  data.Horoscope2 = std::make_unique<model::Horoscope>(testing::KnownHoroscope());
  data.Horoscope2->OrbKind = model::OrbTransit;
  auto* window = new ChartWindow(nullptr, 1, std::move(data), false);
  const ReportChart chart = CopyChart(*window);
  delete window;  // the chart window closes while the report prints
  EXPECT_EQ(chart.Kind, ChartTransit);
  EXPECT_EQ(chart.Horoscope1.Lon[1], 130 * testing::Deg);
  EXPECT_EQ(chart.Horoscope2.OrbKind, model::OrbTransit);
  EXPECT_EQ(chart.Person1.Name.Str(), "Muster, Hans");
  EXPECT_TRUE(chart.BlackWhite);  // the settings print in black
  auto f = Begin(chart);
  ASSERT_TRUE(f);
  StartPrintPage(*f);
  f->End(true);
  EXPECT_NE(FindText(job->Sheets.at(0), "Hans Muster"), nullptr);
  EXPECT_EQ(ReportChart(chart).Wheel().Horoscope2 != nullptr, true);
  EXPECT_EQ(testing::NatalChart().Wheel().Horoscope2, nullptr);
}

TEST_F(ReportTest, AFrameLeftWithoutItsEndCleansUp) {
  {
    auto f = Begin();
    ASSERT_TRUE(f);
    ASSERT_NE(PrintDialog, nullptr);
    StartPrintPage(*f);
    PrintTextAt(*f, f->LeftX, f->CurY, "never sent");
  }
  EXPECT_EQ(PrintDialog, nullptr);
  EXPECT_TRUE(job->Abandoned);
  EXPECT_TRUE(job->Sheets.empty());
}

TEST_F(ReportTest, ReadsThePrinterEntryOfWinIni) {
  struct Case {
    const char* entry;
    bool complete;
    PrinterEntry pieces;
  };
  const Case cases[] = {
      {",,,", false, {}},
      {"HP LaserJet III,HPPCL,LPT1:", true, {"HP LaserJet III", "HPPCL", "LPT1:"}},
      {"PDF file,PDF,/home/me/a,b.pdf", true, {"PDF file", "PDF", "/home/me/a,b.pdf"}},
      {"HP LaserJet III,HPPCL", false, {}},
      {"HP LaserJet III,,LPT1:", false, {}},
  };
  for (const Case& c : cases) {
    platform::WriteProfileString("windows", "device", c.entry);
    PrinterEntry e;
    EXPECT_EQ(ReadPrinterDevice(e), c.complete) << c.entry;
    if (!c.complete) continue;
    EXPECT_EQ(e.Device, c.pieces.Device);
    EXPECT_EQ(e.Driver, c.pieces.Driver);
    EXPECT_EQ(e.Port, c.pieces.Port);
  }
}

// --- The person line

TEST(PersonLine, ReordersTheNameAtItsFirstComma) {
  const std::pair<const char*, const char*> cases[] = {
      {"Doe, John", "John Doe"},
      {"Doe,John", "John Doe"},     // no blank after the comma: no letter lost
      {"Doe,   John", "John Doe"},  // every blank after it skipped
      {"Doe", "Doe"},
      {"Doe,", " Doe"},
      {"van Gogh, Vincent Willem", "Vincent Willem van Gogh"},
      {"A, B, C", "B, C A"},
  };
  for (const auto& [stored, printed] : cases) EXPECT_EQ(ReorderedName(stored), printed) << stored;
}

TEST(PersonLine, TimeKindsGiveTheirSuffix) {
  model::TimePicture = platform::KitTimeFormat{1, 0, ':', 1};
  const std::pair<std::uint8_t, const char*> cases[] = {
      {model::TimeNormal, "09:05"},
      {model::TimeSummer, "09:05 SZ"},
      {model::TimeWar, "09:05 DSZ"},
      {model::TimeGmt, "09:05 GMT"},
  };
  model::PersonRecord p = testing::KnownPerson();
  p.BirthTime = model::MakePackedTime(9, 5);
  for (const auto& [kind, text] : cases) {
    p.TimeKind = kind;
    EXPECT_EQ(BirthTimeText(p), text);
  }
}

TEST(PersonLine, TransitLineKeepsTheNameAndHasNoPlace) {
  testing::EnsureApp();
  model::DatePicture = platform::KitDateFormat{1, '.', platform::DateOrderDayMonthYear, 0};
  model::TimePicture = platform::KitTimeFormat{1, 0, ':', 1};
  model::PersonRecord p = testing::KnownPerson("Transit, Moment");
  p.TimeKind = model::TimeGmt;
  const PersonLinePieces transit = PersonLineOf(p, PersonLineKind::Transit);
  EXPECT_EQ(transit.Name, "Transit, Moment");
  EXPECT_EQ(transit.DateTime, "Transit07.03.1960 at 14:30 GMT");
  EXPECT_EQ(transit.Place, "");
  const PersonLinePieces birth = PersonLineOf(p, PersonLineKind::Birth);
  EXPECT_EQ(birth.Name, "Moment Transit");
  EXPECT_EQ(birth.Place, " in Zurich");
}

// --- When the printer cannot be used

class ReportRun : public ReportTest {
 protected:
  ReportOutcome Run() {
    ReportRequest r;
    r.Title = "Transit-Chart";
    r.UsesTexts = false;
    r.Sections = [](ReportFrame& f) {
      StartPrintPage(f);
      PageBreak(f);
      PrintTextAt(f, f.LeftX, f.CurY, "page two");
      f.CurY += f.LineHeight;
    };
    return RunReport(r, testing::TransitChart());
  }
  void SetEntry(const char* entry) { platform::WriteProfileString("windows", "device", entry); }
};

TEST_F(ReportRun, PrintsOnThePrinterOfTheEntry) {
  SetEntry("Recorder,REC,LPT1:");
  EXPECT_EQ(Run(), ReportOutcome::Printed);
  EXPECT_EQ(job->Sheets.size(), 2u);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(PrintDialog, nullptr);
}

TEST_F(ReportRun, EachFailureTellsTheUserAndOffersThePdfFile) {
  struct Case {
    const char* entry;
    void (*arrange)(testing::RecordingJob&);
    const char* told;
    ReportOutcome outcome;
  };
  const Case cases[] = {
      {",,,", [](testing::RecordingJob&) {}, "No printer is set up.", ReportOutcome::Refused},
      {"Recorder,REC,LPT1:", [](testing::RecordingJob& j) { j.FailCreate = true; },
       "Unable to initialize Printercontext!", ReportOutcome::NoDevice},
      {"Recorder,REC,LPT1:", [](testing::RecordingJob& j) { j.NoJob = true; },
       "Unable to initialize Printercontext!", ReportOutcome::NoDevice},
      {"Recorder,REC,LPT1:", [](testing::RecordingJob& j) { j.FailStartDoc = true; },
       "The printer reported an error", ReportOutcome::Failed},
      {"Recorder,REC,LPT1:", [](testing::RecordingJob& j) { j.FailStartPageAt = 2; },
       "The printer reported an error", ReportOutcome::Failed},
  };
  for (const Case& c : cases) {
    *job = testing::RecordingJob{};
    c.arrange(*job);
    SetEntry(c.entry);
    boxes.clear();
    answer = platform::IDNO;
    EXPECT_EQ(Run(), c.outcome) << c.told;
    ASSERT_EQ(boxes.size(), 1u) << c.told;
    EXPECT_NE(boxes[0].find(c.told), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find(FallbackPdfPath()), std::string::npos) << boxes[0];
    EXPECT_EQ(PrintDialog, nullptr);
  }
}

// A printer of the system that does not exist: the print service gives no
// context, and the user is offered the PDF file.
TEST_F(ReportRun, AnUnknownSystemPrinterIsToldAndThePdfFileOffered) {
  SetEntry("No Such Printer,HPPCL,LPT1:");
  SetPrintService({});
  answer = platform::IDNO;
  EXPECT_EQ(Run(), ReportOutcome::NoDevice);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Unable to initialize Printercontext!"), std::string::npos);
}

// A PDF entry whose file cannot be written: the reason is told, and nothing at
// its path is removed (a device stays a device).
TEST_F(ReportRun, APdfFileThatCannotBeWrittenIsToldWithItsReason) {
  SetPrintService({});
  struct Case {
    std::string path;
    const char* reason;
  };
  std::vector<Case> cases = {{dir_.path().toStdString() + "/no/such/folder/r.pdf", ""}};
  if (std::filesystem::is_character_file("/dev/full"))
    cases.push_back({"/dev/full", "No space left on device"});
  for (const Case& c : cases) {
    SetEntry(("PDF file,PDF," + c.path).c_str());
    boxes.clear();
    EXPECT_EQ(Run(), ReportOutcome::Failed) << c.path;
    ASSERT_EQ(boxes.size(), 1u) << c.path;
    EXPECT_EQ(boxes[0].rfind("The report was not printed: ", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find(c.reason), std::string::npos) << boxes[0];
  }
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

TEST_F(ReportRun, AcceptingTheOfferPrintsThePdfFile) {
  SetEntry(",,,");
  SetPrintService({});  // the system's service: a real PDF file
  answer = platform::IDYES;
  EXPECT_EQ(Run(), ReportOutcome::Printed);
  ASSERT_EQ(boxes.size(), 1u);
  const std::string pdf = FallbackPdfPath();
  const std::string info = dir_.path().toStdString() + "/info.txt";
  ASSERT_EQ(std::system(("pdfinfo '" + pdf + "' > '" + info + "'").c_str()), 0);
  std::ifstream in(info);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_NE(s.str().find("\nPages:           2\n"), std::string::npos) << s.str();
}

}  // namespace
}  // namespace app
