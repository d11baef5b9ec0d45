// The reports printed through a CUPS scheduler of the test's own: each report
// reaches its queue as one job with all its pages and its name, laid out as in
// the PDF file on a queue without margins and on the queue's paper and least
// margins otherwise; Cancel sends no job; a refusing queue, a stopped server, a
// server gone while the report prints and a server that does not answer are
// each told, and nothing is reported printed; a paused queue takes the job and
// says so. Skipped where cupsd is not installed.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/reports/natalreport.h"
#include "app/reports/synastryreport.h"
#include "app/reports/tests/reportfixture.h"
#include "app/reports/tests/reportpdf.h"
#include "app/reports/transitreport.h"
#include "engine/dbinterface.h"
#include "model/texts.h"
#include "platform/base/messagebox.h"
#include "platform/base/profile.h"
#include "platform/ui/cupsqueues.h"
#include "platform/ui/printerdc.h"
#include "platform/ui/tests/testcupsd.h"

namespace app {
namespace {

using platform::testing::TestCupsd;

// A printer's description with a Letter default and margins of 18 pt at the
// sides and 36 pt at the top and bottom; PDF goes to the backend as it is.
constexpr const char* MarginsPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "VZMARG.PPD"
*Manufacturer: "Test"
*Product: "(Margins)"
*ModelName: "Margins Test"
*ShortNickName: "Margins Test"
*NickName: "Margins Test"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: Letter
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea A4/A4: "18 36 577 806"
*ImageableArea Letter/Letter: "18 36 594 756"
*DefaultPaperDimension: Letter
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/Letter: "612 792"
)ppd";

// Runs a command-line tool through the shell and returns its standard output, or an empty string
// when it exits with an error. The output goes through a file named after the process, so test
// processes running side by side do not overwrite each other's. Within one process the name is
// reused, so each result is read before the next call. Callers quote the paths in args themselves.
std::string Poppler(const std::string& tool, const std::string& args) {
  const std::string out = std::filesystem::temp_directory_path().string() + "/vz-cups-" +
                          std::to_string(getpid()) + ".txt";
  if (std::system((tool + " " + args + " > '" + out + "' 2>/dev/null").c_str()) != 0) return "";
  std::string s = testing::ReadWholeFile(out);
  std::filesystem::remove(out);
  return s;
}

// -1 when pdfinfo fails or prints no such line, so a missing file never passes for an empty one.
// The newline in the search ties the key to the start of a line; 7 is the length of newline plus
// "Pages:", and atoi skips the blanks that follow.
int PageCount(const std::string& pdf) {
  const std::string info = Poppler("pdfinfo", "'" + pdf + "'");
  const auto at = info.find("\nPages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 7);
}

// The size in points as pdfinfo words it: "Page size:      612 x 792 pts (letter)" gives "612 x
// 792". Empty when pdfinfo fails or has no such line.
std::string PageSize(const std::string& pdf) {
  const std::string info = Poppler("pdfinfo", "'" + pdf + "'");
  const auto at = info.find("Page size:");
  if (at == std::string::npos) return "";
  const auto from = info.find_first_not_of(' ', at + 10);
  return info.substr(from, info.find(" pts", from) - from);
}

// The text of each page, without blanks.
std::vector<std::string> PageTexts(const std::string& pdf) {
  const std::string all = Poppler("pdftotext", "-layout '" + pdf + "' -");
  std::vector<std::string> pages;
  std::size_t from = 0;
  // pdftotext ends every page with a form feed, so each one found closes a page and the vector has
  // one entry per page, blank pages included. Text after the last form feed would be dropped; a
  // failed run gives an empty vector.
  for (std::size_t ff; (ff = all.find('\f', from)) != std::string::npos; from = ff + 1)
    pages.push_back(testing::Packed(all.substr(from, ff - from)));
  return pages;
}

ReportChart SynastryChart() {
  model::Horoscope her = testing::KnownHoroscope();
  // The second chart differs from the first only in its longitudes, each moved on by 100 degrees
  // and wrapped at the full circle: 286 becomes 26.
  for (auto& lon : her.Lon) lon = (lon + 100 * testing::Deg) % model::FullCircle;
  model::PersonRecord anna = testing::KnownPerson("Muster, Anna");
  anna.BirthDate = model::MakePackedDate(1962, 8, 1);
  return MakeReportChart(ChartSynastry, testing::KnownPerson(), anna, testing::KnownHoroscope(),
                         &her);
}

// Hides the fixture's function of the same name for the unqualified calls in this file. The known
// horoscope sets no speeds, so each one gets the value of Deg here.
ReportChart NatalChart() {
  ReportChart c = testing::NatalChart();
  for (auto& s : c.Horoscope1.Speed) s = 360000;
  return c;
}

// Reuses the temporary folder, the settings and the list of message boxes of ReportTest, but
// replaces its recording devices with the system's print service and a scheduler started anew for
// each test. The queue VZQ exists and is the chosen printer when a test body begins.
class ReportCups : public testing::ReportTest {
 protected:
  void SetUp() override {
    // The skip returns before anything has been changed and leaves cupsd null, which is how
    // TearDown knows that there is nothing to undo.
    if (!TestCupsd::Installed()) GTEST_SKIP() << "cupsd is not installed";
    ReportTest::SetUp();
    // Has to follow ReportTest::SetUp, which installs the recording service; an empty service
    // means the system's own, without which no job would reach the scheduler.
    SetPrintService({});
    const char* server = std::getenv("CUPS_SERVER");
    if (server != nullptr) oldServer_ = server;
    // Kept apart from the value, because a variable that was not set must be unset again, not set
    // to an empty string.
    hadServer_ = server != nullptr;
    previousDir_ = std::filesystem::current_path();
    // The texts file is copied into the temporary folder under its plain name, so the working
    // directory has to be that folder while the reports run.
    std::filesystem::current_path(dir_.path().toStdString());
    for (const char* ext : {".DAT", ".IX"})
      std::filesystem::copy_file(std::string(VEROZ_TEXTS_DIR) + "Ks_Text" + ext,
                                 std::string("Ks_Text") + ext);
    // The engine is initialised once for the process; the later tests find the flag set and go on
    // with the same engine.
    if (!engine::EngineInitialised) {
      ASSERT_GT(engine::DbInit(0, 1 << 22), 0);
    }
    model::CloseTextFile();
    // Boxes raised by the lower layer come through this handler, those of the user interface
    // through the answer function below. Both add to boxes, so a test that counts them sees either
    // kind. This one answers OK and takes nothing from answers.
    previousHandler_ = platform::SetMessageBoxHandler(
        [this](platform::WindowHandle, std::string_view text, std::string_view, unsigned) {
          boxes.emplace_back(text);
          return platform::IDOK;
        });
    // Replaces the answer function that ReportTest::SetUp installed. Answers are used up in the
    // order of the questions: with {IDYES, IDNO} the first box gets Yes, the second No, and a
    // third No again because the queue is empty.
    platform::SetMessageBoxAnswer([this](const platform::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      if (answers.empty()) return platform::IDNO;
      const int a = answers.front();
      answers.pop_front();
      return a;
    });
    // The switches are counted from 1, so index 0 is left alone here and in the two loops below.
    for (int i = 1; i <= NatalFlagCount; ++i)
      model::Settings.PrnRadix[static_cast<std::size_t>(i)] = true;
    for (int i = 1; i <= 4; ++i) model::Settings.PrnTransit[static_cast<std::size_t>(i)] = true;
    for (int i = 1; i <= 6; ++i) model::Settings.PrnSynastry[static_cast<std::size_t>(i)] = true;
    cupsd = std::make_unique<TestCupsd>(dir_.path().toStdString() + "/cups");
    ASSERT_TRUE(cupsd->Start()) << "the test's cupsd did not start";
    ASSERT_TRUE(cupsd->AddQueue("VZQ"));
    UsePrinter("VZQ");
  }
  // Undoes SetUp and whatever a test changed on top of it. The message box handler captures this
  // fixture and so must be replaced before the fixture goes. The working directory is left before
  // the temporary folder is removed with the fixture, and ReportTest::TearDown comes last because
  // it resets the service, the observer and the answer function.
  void TearDown() override {
    if (!cupsd) return;  // skipped
    cupsd->Stop();
    // Ends the short wait that the silent server test sets, which would otherwise stay in force
    // for the tests after it.
    platform::SetPrintTimeout(0);
    if (hadServer_)
      setenv("CUPS_SERVER", oldServer_.c_str(), 1);
    else
      unsetenv("CUPS_SERVER");
    model::CloseTextFile();
    platform::SetMessageBoxHandler(previousHandler_);
    std::filesystem::current_path(previousDir_);
    ReportTest::TearDown();
  }

  // Writes the entry as device, driver and port, with the queue name as both first and last piece:
  // "VZQ,CUPS,VZQ". The reports read it when they start, so a call takes effect from the next
  // report on.
  static void UsePrinter(const std::string& queue) {
    platform::WriteProfileString("windows", "device", (queue + ",CUPS," + queue).c_str());
  }
  // The path stands last because the third piece of the entry may itself contain commas.
  static void UsePdf(const std::string& path) {
    platform::WriteProfileString("windows", "device", ("PDF file,PDF," + path).c_str());
  }

  // Cancel pressed at the status line that is the n-th (from 1).
  static void CancelAt(std::size_t n) {
    // The observer is called long after this function has returned, so the count lives on the
    // heap, and copies of the observer share it.
    auto seen = std::make_shared<std::size_t>(0);
    SetPrintStatusObserver([seen, n](const std::string&) {
      // Clicks at exactly one status line. With n larger than the number of lines the report
      // shows, Cancel is never pressed and the report prints to its end.
      if (++*seen != n) return;
      auto* cancel = qobject_cast<QAbstractButton*>(PrintDialog->GetDlgItem(2)->Widget());
      if (cancel != nullptr) cancel->click();
    });
  }

  // Null until SetUp has passed the check for an installed cupsd.
  std::unique_ptr<TestCupsd> cupsd;
  std::deque<int> answers;  // the buttons pressed in the questions, in turn; then No

 private:
  std::string oldServer_;
  bool hadServer_ = false;
  std::filesystem::path previousDir_;
  platform::MessageBoxHandler previousHandler_;
};

// Prints each report twice, first to the queue and then into a PDF file, and compares page count,
// text page by page, and paper size. The job titles show the stored "Muster, Hans" turned into
// "Hans Muster".
TEST_F(ReportCups, EachReportIsOneJobWithItsPagesAndNameLaidOutAsInThePdf) {
  struct Case {
    const char* name;
    std::function<ReportOutcome()> print;
    std::string jobName;
    std::vector<std::string> texts;  // somewhere in the job
  };
  const Case cases[] = {
      {"natal",
       [] { return PrintNatalChart(nullptr, NatalChart(), model::Settings.PrnRadix); },
       "Natal Chart: Hans Muster",
       {"Hans Muster", "Planetary Positions", "Houses according to"}},
      {"transit",
       [] { return PrintTransitChart(nullptr, testing::TransitChart()); },
       "Transit-Chart: Hans Muster",
       {"Transit-Chart", "Planetary Positions Transit", "Angle between the Planets"}},
      {"synastry",
       [] { return PrintSynastryChart(nullptr, SynastryChart()); },
       "Partnership-Horoscope (Synastry): Hans Muster",
       {"Partnership-Horoscope", "Anna Muster", "Planetary Positions"}},
  };
  const std::string pdf = dir_.path().toStdString() + "/same.pdf";
  std::size_t jobs = 0;
  for (const Case& c : cases) {
    // Needed in every pass, since the pass before ended with the PDF file as the chosen printer.
    UsePrinter("VZQ");
    EXPECT_EQ(c.print(), ReportOutcome::Printed) << c.name;
    // The queue's list keeps the jobs of the earlier passes, so the wait is for one, two and then
    // three jobs, and the newest is the last.
    const auto received = cupsd->WaitForJobs("VZQ", ++jobs);
    ASSERT_EQ(received.size(), jobs) << c.name;
    const TestCupsd::Job& sent = received.back();
    EXPECT_EQ(sent.title, c.jobName) << c.name;
    const auto pages = PageTexts(sent.pdf);
    EXPECT_GT(pages.size(), 1u) << c.name;
    std::string all;
    // A text may stand on any page, so the pages are joined for the search. They come without
    // blanks, which is why the text looked for is packed as well.
    for (const std::string& p : pages) all += p;
    for (const std::string& t : c.texts)
      EXPECT_NE(all.find(testing::Packed(t)), std::string::npos) << c.name << " lacks " << t;
    // A queue without margins: the same pages as the PDF file.
    UsePdf(pdf);
    EXPECT_EQ(c.print(), ReportOutcome::Printed) << c.name;
    EXPECT_EQ(PageCount(sent.pdf), PageCount(pdf)) << c.name;
    EXPECT_EQ(pages, PageTexts(pdf)) << c.name;
    EXPECT_EQ(PageSize(sent.pdf), PageSize(pdf)) << c.name;
  }
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty vector.
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(ReportCups, CancelSendsNoJob) {
  struct Case {
    const char* name;
    std::size_t statusLine;
    std::function<ReportOutcome()> print;
  };
  const Case cases[] = {
      {"natal at its third status line", 3,
       [] { return PrintNatalChart(nullptr, NatalChart(), model::Settings.PrnRadix); }},
      {"natal at its tenth status line", 10,
       [] { return PrintNatalChart(nullptr, NatalChart(), model::Settings.PrnRadix); }},
      {"transit at its second status line", 2,
       [] { return PrintTransitChart(nullptr, testing::TransitChart()); }},
      {"synastry at its first status line", 1,
       [] { return PrintSynastryChart(nullptr, SynastryChart()); }},
  };
  // The status lines are chosen so that Cancel comes at the very start of a report as well as
  // further into one. Cancelling is the user's own wish, so no box may appear.
  for (const Case& c : cases) {
    CancelAt(c.statusLine);
    EXPECT_EQ(c.print(), ReportOutcome::Cancelled) << c.name;
    // Without this the observer would go on counting in the next report and could cancel that one
    // too.
    SetPrintStatusObserver({});
  }
  // JobCount also includes jobs still waiting in the queue, whereas Jobs lists those that have
  // come out of it; checking both rules out a job that is merely held back.
  EXPECT_EQ(cupsd->JobCount("VZQ"), 0);
  EXPECT_TRUE(cupsd->Jobs("VZQ").empty());
  EXPECT_TRUE(boxes.empty());
  // The queue works: the next report is a job.
  EXPECT_EQ(PrintTransitChart(nullptr, testing::TransitChart()), ReportOutcome::Printed);
  EXPECT_EQ(cupsd->WaitForJobs("VZQ", 1).size(), 1u);
}

TEST_F(ReportCups, ARefusingQueueIsToldAndTheReportOfferedAsAPdfFile) {
  // cupsreject makes the queue turn new jobs away, unlike cupsdisable, which lets them in and
  // holds them.
  ASSERT_EQ(cupsd->Run("cupsreject", "VZQ"), 0);
  const std::string fallback = FallbackPdfPath();
  // No to the PDF file: nothing printed anywhere.
  EXPECT_EQ(PrintTransitChart(nullptr, testing::TransitChart()), ReportOutcome::Failed);
  // The reason and the offer of the PDF file share one box, so a single answer settles it.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("The report was not printed: "), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("not accepting"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("Print the report into the PDF file"), std::string::npos) << boxes[0];
  EXPECT_FALSE(std::filesystem::exists(fallback));
  // Yes: the report goes into the file.
  boxes.clear();
  answers = {platform::IDYES};
  EXPECT_EQ(PrintTransitChart(nullptr, testing::TransitChart()), ReportOutcome::Printed);
  // Only the offer is asked; the question about replacing comes up only when the file is already
  // there.
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_GT(PageCount(fallback), 1);
  // With the file there, yes to the PDF file and no to replacing it: it stays.
  std::ofstream(fallback) << "old";
  boxes.clear();
  answers = {platform::IDYES, platform::IDNO};
  // Declining to replace the file leaves the report unprinted, so the outcome is that of the
  // refused job, not a cancellation.
  EXPECT_EQ(PrintTransitChart(nullptr, testing::TransitChart()), ReportOutcome::Failed);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].find("exists already. Replace it?"), std::string::npos) << boxes[1];
  EXPECT_EQ(testing::ReadWholeFile(fallback), "old");
  // Yes to both: replaced.
  answers = {platform::IDYES, platform::IDYES};
  EXPECT_EQ(PrintTransitChart(nullptr, testing::TransitChart()), ReportOutcome::Printed);
  EXPECT_GT(PageCount(fallback), 1);
  EXPECT_EQ(cupsd->JobCount("VZQ"), 0);
  EXPECT_TRUE(cupsd->Jobs("VZQ").empty());
}

TEST_F(ReportCups, AStoppedOrSilentServerIsToldAtOnce) {
  cupsd->Stop();
  // The server is gone before a device context can be made, hence NoDevice; when it goes during
  // the printing the outcome is Failed.
  EXPECT_EQ(PrintTransitChart(nullptr, testing::TransitChart()), ReportOutcome::NoDevice);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Unable to initialize Printercontext!"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("cannot be reached"), std::string::npos) << boxes[0];
  // A server that takes the connection and never answers: the wait is cut short.
  platform::testing::SilentServer silent;
  ASSERT_NE(silent.Port(), 0);
  // Points the client at the silent server's port on this machine; TearDown puts the former value
  // back.
  setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(silent.Port())).c_str(), 1);
  platform::SetPrintTimeout(300);
  boxes.clear();
  EXPECT_EQ(PrintNatalChart(nullptr, NatalChart(), model::Settings.PrnRadix),
            ReportOutcome::NoDevice);
  ASSERT_EQ(boxes.size(), 1u);
  // The port differs from run to run, so the message is checked in two pieces, the text before it
  // and the text after it.
  EXPECT_NE(boxes[0].find(
                "Unable to initialize Printercontext!\nThe printing system (CUPS at 127.0.0.1:"),
            std::string::npos)
      << boxes[0];
  EXPECT_NE(boxes[0].find(") does not answer."), std::string::npos) << boxes[0];
  // Listing the printers meets the same silence: it gives an empty list, and the reason is left in
  // LastPrintError.
  EXPECT_TRUE(platform::SystemPrinters().empty());
  EXPECT_NE(platform::LastPrintError().find("does not answer"), std::string::npos);
}

TEST_F(ReportCups, AServerGoneWhileTheReportPrintsIsTold) {
  SetPrintStatusObserver([this](const std::string& s) {
    // A match at position 0 means that the line begins with this text. By then the device context
    // exists and the report is under way, so the loss shows up as a failed report instead of a
    // missing device.
    if (s.rfind("Planetary Positions", 0) == 0) cupsd->Stop();
  });
  EXPECT_EQ(PrintTransitChart(nullptr, testing::TransitChart()), ReportOutcome::Failed);
  SetPrintStatusObserver({});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("The report was not printed: The printing system"), std::string::npos)
      << boxes[0];
  EXPECT_NE(boxes[0].find("cannot be reached"), std::string::npos) << boxes[0];
}

TEST_F(ReportCups, APausedQueueTakesTheJobAndSaysSo) {
  ASSERT_EQ(cupsd->Run("cupsdisable", "VZQ"), 0);
  // The notice about the pause does not alter the outcome: the scheduler has accepted the job, and
  // that counts as printed.
  EXPECT_EQ(PrintTransitChart(nullptr, testing::TransitChart()), ReportOutcome::Printed);
  EXPECT_TRUE(platform::QuerySystemPrinter("VZQ").paused);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("VZQ: the printer is paused"), std::string::npos) << boxes[0];
  // The job is in the queue but has not come out of it; once cupsenable starts the queue again,
  // the same job arrives without the report being printed anew.
  EXPECT_EQ(cupsd->JobCount("VZQ"), 1);
  EXPECT_TRUE(cupsd->Jobs("VZQ").empty());
  ASSERT_EQ(cupsd->Run("cupsenable", "VZQ"), 0);
  EXPECT_EQ(cupsd->WaitForJobs("VZQ", 1).size(), 1u);
}

TEST_F(ReportCups, TheQueuesPaperAndLeastMarginsLayOutThePage) {
  const std::string ppd = dir_.path().toStdString() + "/margins.ppd";
  std::ofstream(ppd) << MarginsPpd;
  ASSERT_TRUE(cupsd->AddQueue("MARGQ", "-P '" + ppd + "'"));
  ASSERT_TRUE(cupsd->AddQueue("LETTERQ", "-o media-default=na_letter_8.5x11in"));
  // The names come back in alphabetical order, although VZQ was added first and LETTERQ last.
  EXPECT_EQ(platform::SystemPrinters(), (std::vector<std::string>{"LETTERQ", "MARGQ", "VZQ"}));
  // LETTERQ has its paper from the media-default option, MARGQ from the default page size in its
  // PPD. VZQ names none, and the cases below show such a queue printing on A4.
  EXPECT_EQ(platform::QuerySystemPrinter("LETTERQ").paper, "Letter");
  EXPECT_EQ(platform::QuerySystemPrinter("MARGQ").paper, "Letter");
  EXPECT_EQ(platform::QuerySystemPrinter("VZQ").paper, "");
  EXPECT_FALSE(platform::QuerySystemPrinter("NOSUCHQ").found);
  EXPECT_FALSE(platform::QuerySystemPrinter("VZQ").paused);
  ASSERT_EQ(cupsd->Run("lpadmin", "-d LETTERQ"), 0);
  EXPECT_EQ(platform::DefaultSystemPrinter(), "LETTERQ");
  struct Case {
    const char* queue;
    const char* paper;  // of the setup, or none chosen
    int width, height;  // of the drawing area at 300 dpi
    const char* pageSize;
  };
  // Points become pixels by 300 / 72, so side margins of 18 pt take 75 pixels each and those of 36
  // pt at top and bottom 150 each. MARGQ on Letter leaves 2400 x 3000, on A4 2330 x 3208; LETTERQ
  // without margins has the full 2550 x 3300. The last two cases show that a paper chosen in the
  // setup wins over the queue's default.
  const Case cases[] = {
      {"MARGQ", "", (612 - 36) * 300 / 72, (792 - 72) * 300 / 72, "612 x 792"},
      {"LETTERQ", "", 612 * 300 / 72, 792 * 300 / 72, "612 x 792"},
      {"VZQ", "", 2480, 3508, "595 x 842"},
      {"LETTERQ", "A4", 2480, 3508, "595 x 842"},
      {"MARGQ", "A4", 2480 - 150, 3508 - 300, "595 x 842"},
  };
  std::map<std::string, std::size_t> jobs;
  for (const Case& c : cases) {
    // Each case has to write the paper or clear it, as the choice made by the case before would
    // otherwise still hold.
    if (*c.paper != '\0')
      platform::WriteProfileString("windows", "paper", c.paper);
    else
      platform::WriteProfileString("windows", "paper", nullptr);
    // This context serves only to read the drawing area; the report printed below makes its own
    // from the profile entry.
    auto dc = platform::CreateDC("CUPS", c.queue, c.queue);
    ASSERT_NE(dc, nullptr) << c.queue;
    EXPECT_NEAR(dc->GetDeviceCaps(platform::HORZRES), c.width, 1) << c.queue << " " << c.paper;
    EXPECT_NEAR(dc->GetDeviceCaps(platform::VERTRES), c.height, 1) << c.queue << " " << c.paper;
    UsePrinter(c.queue);
    EXPECT_EQ(PrintTransitChart(nullptr, testing::TransitChart()), ReportOutcome::Printed);
    // Jobs are counted for each queue separately, starting from zero: the fourth case waits for
    // the second job of LETTERQ.
    const auto received = cupsd->WaitForJobs(c.queue, ++jobs[c.queue]);
    ASSERT_EQ(received.size(), jobs[c.queue]) << c.queue;
    // The sheet keeps its full size even where margins narrow the drawing area: MARGQ draws on
    // 2400 x 3000 pixels but sends a page of 612 x 792 points.
    EXPECT_EQ(PageSize(received.back().pdf), c.pageSize) << c.queue << " " << c.paper;
  }
  // Landscape: the sheet turned, its margins with it.
  platform::WriteProfileString("windows", "paper", nullptr);
  platform::WriteProfileString("windows", "orientation", "landscape");
  auto dc = platform::CreateDC("CUPS", "MARGQ", "MARGQ");
  ASSERT_NE(dc, nullptr);
  // The 36 pt margins now lie at the left and right and the 18 pt ones at top and bottom, so the
  // area is 3000 x 2400, the upright one with its sides exchanged.
  EXPECT_NEAR(dc->GetDeviceCaps(platform::HORZRES), (792 - 72) * 300 / 72, 1);
  EXPECT_NEAR(dc->GetDeviceCaps(platform::VERTRES), (612 - 36) * 300 / 72, 1);
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace app
