#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/datadir.h"
#include "platform/base/profile.h"
#include "platform/ui/printerdc.h"
#include "platform/ui/tests/qtapp.h"

namespace platform {
namespace {

// Returns an empty string when the file cannot be opened, so a missing output shows up as a failed
// text search.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a poppler tool on the PDF and returns what it printed.
std::string Poppler(const std::string& tool, const std::string& pdf, const std::string& dir) {
  const std::string out = dir + "/" + tool + ".txt";
  const std::string cmd =
      tool + " '" + pdf + "' " + (tool == "pdftotext" ? "'" + out + "'" : "> '" + out + "'");
  if (std::system(cmd.c_str()) != 0) return std::string();
  return ReadFile(out);
}

bool Exists(const std::string& path) { return QFile::exists(QString::fromStdString(path)); }

Font TextFont(int height) {
  LOGFONT lf;
  // The tests pass -50: by the Windows convention a negative height means the height of the
  // characters, not of the whole line cell.
  lf.lfHeight = static_cast<std::int16_t>(height);
  lf.lfWeight = FW_NORMAL;
  SetFaceName(lf, "Arial");
  return CreateFontIndirect(lf);
}

class PrintDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::EnsureQtApp();
    ASSERT_TRUE(dir_.isValid());
    // The path lies inside the temporary directory, so whatever a test leaves there is removed
    // with the fixture.
    pdf_ = dir_.path().toStdString() + "/report.pdf";
  }
  QTemporaryDir dir_;
  std::string pdf_;
};

TEST_F(PrintDocument, TwoPagesOfTextReadBackFromThePdf) {
  auto dc = CreatePdfDC(pdf_);
  ASSERT_TRUE(dc);
  EXPECT_TRUE(dc->IsPdf());
  // A4 at 300 dpi: the PDF page is 595 x 842 points, so 2479 x 3508 pixels.
  EXPECT_NEAR(dc->GetDeviceCaps(HORZRES), 2480, 1);
  EXPECT_EQ(dc->GetDeviceCaps(VERTRES), 3508);
  EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSX), 300);
  EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSY), 300);
  int calls = 0;
  // Returning true lets printing go on. The expression counts the call and is true from the first
  // one.
  dc->SetAbortProc([&calls](PrinterDC&, int) { return ++calls > 0; });
  ASSERT_GT(dc->StartDoc("Natal Chart"), 0);
  ASSERT_GT(dc->StartPage(), 0);
  dc->SelectObject(TextFont(-50));
  // The text is given in windows-1252, where \xFC is the u umlaut. The PDF is later searched for
  // the same letter in UTF-8, \xC3\xBC.
  dc->TextOut(300, 300, "Page one for M\xFCller");
  ASSERT_GT(dc->StartPage(), 0);  // still the same sheet
  dc->SetTextAlign(TA_CENTER);
  dc->TextOut(1240, 3300, "- 1 -");
  ASSERT_GT(dc->EndPage(), 0);
  ASSERT_GT(dc->StartPage(), 0);
  dc->SetTextAlign(TA_LEFT | TA_TOP);
  dc->SelectObject(CreatePen(PS_SOLID, 3, 0));
  dc->RoundRect(200, 200, 2280, 500, 9, 11);  // filled white: drawn before its text
  dc->TextOut(300, 300, "Seite zwei");
  // The chart space on the page: a circle and glyphs of the symbol font.
  dc->SetMapMode(MM_ISOTROPIC);
  // Sets up a space of 20000 units with y pointing upwards. Isotropic mapping uses the smaller
  // scale for both axes, 2480 / 20000 = 0.124 pixels per unit. The ellipse from 1000 to 19000 thus
  // spans about x 124 to 2356, and y 5032 lands near 3508 - 624 = 2884. The window extent is set
  // first, because the viewport extent is fitted to it.
  dc->SetWindowExt(20000, 20000);
  dc->SetViewportExt(2480, -3508);
  dc->SetViewportOrg(0, 3508);
  dc->SetBkMode(TRANSPARENT);
  dc->Ellipse(1000, 5032, 19000, 23032);
  LOGFONT glyphs;
  glyphs.lfHeight = 800;
  SetFaceName(glyphs, kSymbolFace);
  dc->SelectObject(CreateFontIndirect(glyphs));
  dc->TextOut(9600, 14432, "QRSTU");
  dc->SetMapMode(MM_TEXT);
  dc->SetViewportOrg(0, 0);
  ASSERT_GT(dc->EndPage(), 0);
  ASSERT_GT(dc->EndDoc(), 0);
  // Three StartPage calls but two pages: the repeated call did not begin a new sheet.
  EXPECT_EQ(dc->PagesPrinted(), 2);
  EXPECT_GE(calls, 5);
  // With VEROZ_SAMPLE_PDF set, a copy is kept for looking at, since the original goes with the
  // temporary directory.
  if (const char* keep = std::getenv("VEROZ_SAMPLE_PDF")) {
    QFile::copy(QString::fromStdString(pdf_), QString::fromLocal8Bit(keep));
  }

  const std::string dir = dir_.path().toStdString();
  const std::string info = Poppler("pdfinfo", pdf_, dir);
  std::string squeezed;
  // pdfinfo pads its values with blanks, so they are taken out before looking for "Pages:2".
  for (char c : info) {
    if (c != ' ') squeezed.push_back(c);
  }
  EXPECT_NE(squeezed.find("Pages:2\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Natal Chart"), std::string::npos) << info;
  const std::string text = Poppler("pdftotext", pdf_, dir);
  // pdftotext ends each page with a form feed, so the first one separates page one from page two.
  const auto formfeed = text.find('\f');
  ASSERT_NE(formfeed, std::string::npos) << text;
  const std::string one = text.substr(0, formfeed);
  const std::string two = text.substr(formfeed + 1);
  EXPECT_NE(one.find("Page one for M\xC3\xBCller"), std::string::npos) << one;
  // The spacing around the page number depends on how the tool joins the glyphs, so both forms are
  // accepted.
  EXPECT_TRUE(one.find("- 1 -") != std::string::npos || one.find("-1-") != std::string::npos)
      << one;
  EXPECT_NE(two.find("Seite zwei"), std::string::npos) << two;
}

TEST_F(PrintDocument, CancelFromTheAbortProcedureRemovesThePdf) {
  auto dc = CreatePdfDC(pdf_);
  ASSERT_TRUE(dc);
  bool cancelled = false;
  // The flag is captured by reference, so setting it later changes the answer at the next call.
  dc->SetAbortProc([&cancelled](PrinterDC&, int) { return !cancelled; });
  ASSERT_GT(dc->StartDoc("Transit"), 0);
  ASSERT_GT(dc->StartPage(), 0);
  dc->TextOut(100, 100, "first page");
  ASSERT_GT(dc->EndPage(), 0);
  cancelled = true;  // the progress dialog's Cancel
  // Only the call that notices the cancel returns SP_APPABORT. After it no document is open, and
  // the following calls return SP_ERROR. The page already finished goes with the file.
  EXPECT_EQ(dc->StartPage(), SP_APPABORT);
  EXPECT_EQ(dc->EndPage(), SP_ERROR);
  EXPECT_EQ(dc->EndDoc(), SP_ERROR);
  EXPECT_FALSE(Exists(pdf_));
}

TEST_F(PrintDocument, AbortDocAndAnOpenDocumentAtDestructionLeaveNoFile) {
  {
    auto dc = CreatePdfDC(pdf_);
    dc->StartDoc("x");
    dc->StartPage();
    dc->TextOut(0, 0, "text");
    EXPECT_GT(dc->AbortDoc(), 0);
    EXPECT_FALSE(Exists(pdf_));
  }
  {
    // No EndDoc follows: destroying the context must act like AbortDoc, so the file is checked
    // only after the block has closed.
    auto dc = CreatePdfDC(pdf_);
    dc->StartDoc("x");
    dc->StartPage();
    dc->TextOut(0, 0, "text");
  }
  EXPECT_FALSE(Exists(pdf_));
}

// A file that was there before is the user's: a dropped job leaves it as it
// was, a finished one replaces it; a path that is no regular file (a device) is
// written into and never removed, and a write that fails there fails the job.
TEST_F(PrintDocument, ADroppedJobRemovesOnlyWhatItMade) {
  const std::string dir = dir_.path().toStdString();
  auto write = [](const std::string& path, bool finish) {
    auto dc = CreatePdfDC(path);
    EXPECT_GT(dc->StartDoc("x"), 0);
    EXPECT_GT(dc->StartPage(), 0);
    dc->TextOut(0, 0, "new text");
    EXPECT_GT(dc->EndPage(), 0);
    return finish ? dc->EndDoc() : dc->AbortDoc();
  };
  std::ofstream(pdf_) << "old";
  EXPECT_GT(write(pdf_, false), 0);
  EXPECT_EQ(ReadFile(pdf_), "old");
  {  // a job dropped at its context's end, as a cancelled report's
    PrintJob job(kPdfDriver, "PDF file", pdf_, PageSetup{});
    auto dc = CreateDC(kPdfDriver, "PDF file", pdf_);
    dc->StartDoc("x");
    dc->StartPage();
    dc->TextOut(0, 0, "new text");
  }
  EXPECT_EQ(ReadFile(pdf_), "old");
  {
    PrintJob job(kPdfDriver, "PDF file", pdf_, PageSetup{});
    auto dc = CreateDC(kPdfDriver, "PDF file", pdf_);
    dc->StartDoc("x");
    dc->StartPage();
    dc->EndPage();
    dc->EndDoc();
    job.Abandon();
  }
  EXPECT_EQ(ReadFile(pdf_), "old");
  EXPECT_GT(write(pdf_, true), 0);
  EXPECT_NE(Poppler("pdftotext", pdf_, dir).find("new text"), std::string::npos);
  // Nothing is left beside the file.
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 2);  // the PDF and pdftotext's output

  // /dev/full takes the file and fails every write: the job fails, the device stays.
  if (std::filesystem::is_character_file("/dev/full")) {
    EXPECT_EQ(write("/dev/full", true), SP_ERROR);
    EXPECT_FALSE(LastPrintError().empty());
    EXPECT_GT(write("/dev/full", false), 0);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  }
}

TEST_F(PrintDocument, ADocumentWithoutPagesMakesNoFile) {
  auto dc = CreatePdfDC(pdf_);
  EXPECT_EQ(dc->StartPage(), SP_ERROR);  // no document begun
  ASSERT_GT(dc->StartDoc("empty"), 0);
  // The second StartDoc is refused but does not disturb the document already open, which EndDoc
  // still ends with success.
  EXPECT_EQ(dc->StartDoc("again"), SP_ERROR);
  dc->TextOut(0, 0, "between pages: dropped");
  ASSERT_GT(dc->EndDoc(), 0);
  EXPECT_FALSE(Exists(pdf_));
  EXPECT_EQ(dc->PagesPrinted(), 0);
}

// The pages of a PDF as pdftotext reads them, one text per page.
std::vector<std::string> PdfPages(const std::string& pdf, const std::string& dir) {
  std::vector<std::string> pages;
  std::string text = Poppler("pdftotext", pdf, dir);
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t ff = text.find('\f', from);
    // Text after the last form feed is not a page: "a\fb\f" gives two entries. Empty text from a
    // failed tool gives an empty vector.
    if (ff == std::string::npos) break;
    pages.push_back(text.substr(from, ff - from));
    from = ff + 1;
  }
  return pages;
}

// One page of text on a context of the job's entry.
void PrintPage(PrinterDC& dc, const char* text) {
  ASSERT_GT(dc.StartPage(), 0);
  dc.SelectObject(TextFont(-50));
  dc.TextOut(300, 300, text);
  ASSERT_GT(dc.EndPage(), 0);
}

// A report ends its document after the chart page and starts another on a new
// context for the same entry; both documents are one file, pages in order.
TEST_F(PrintDocument, TheDocumentsOfAJobGoIntoOneFile) {
  const std::string dir = dir_.path().toStdString();
  {
    PrintJob job("PDF", "PDF file", pdf_);
    ASSERT_TRUE(job.IsOpen());
    // The report reads the resolution on a context of its own first.
    EXPECT_EQ(CreateDC("PDF", "PDF file", pdf_)->GetDeviceCaps(LOGPIXELSY), 300);

    auto dc = CreateDC("PDF", "PDF file", pdf_);
    ASSERT_TRUE(dc);
    ASSERT_GT(dc->StartDoc(""), 0);
    PrintPage(*dc, "Chart page");
    ASSERT_GT(dc->EndDoc(), 0);
    dc.reset();

    dc = CreateDC(" pdf ", "PDF file", " " + pdf_);  // the same entry, written loosely
    ASSERT_GT(dc->StartDoc(""), 0);
    ASSERT_GT(dc->StartPage(), 0);          // the report begins the page at once ...
    PrintPage(*dc, "Planetary Positions");  // ... and its section begins it again
    PrintPage(*dc, "Angle between the Planets");
    ASSERT_GT(dc->EndDoc(), 0);
    EXPECT_EQ(dc->PagesPrinted(), 2);
    dc.reset();
    EXPECT_EQ(job.Pages(), 3);
  }
  const std::vector<std::string> pages = PdfPages(pdf_, dir);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_NE(pages[0].find("Chart page"), std::string::npos) << pages[0];
  EXPECT_NE(pages[1].find("Planetary Positions"), std::string::npos) << pages[1];
  EXPECT_NE(pages[2].find("Angle between the Planets"), std::string::npos) << pages[2];

  // The job is over: the next report writes its own file.
  auto dc = CreateDC("PDF", "PDF file", pdf_);
  ASSERT_GT(dc->StartDoc(""), 0);
  PrintPage(*dc, "Next report");
  ASSERT_GT(dc->EndDoc(), 0);
  ASSERT_EQ(PdfPages(pdf_, dir).size(), 1u);
}

TEST_F(PrintDocument, CancelInALaterDocumentDropsTheWholeJob) {
  bool cancelled = false;
  {
    PrintJob job("PDF", "PDF file", pdf_);
    auto dc = CreateDC("PDF", "PDF file", pdf_);
    ASSERT_GT(dc->StartDoc(""), 0);
    PrintPage(*dc, "Chart page");
    ASSERT_GT(dc->EndDoc(), 0);
    // The new context has no abort procedure yet, so it is set again before StartDoc.
    dc = CreateDC("PDF", "PDF file", pdf_);
    dc->SetAbortProc([&cancelled](PrinterDC&, int) { return !cancelled; });
    ASSERT_GT(dc->StartDoc(""), 0);
    ASSERT_GT(dc->StartPage(), 0);
    cancelled = true;
    EXPECT_EQ(dc->EndPage(), SP_APPABORT);
    EXPECT_EQ(dc->EndDoc(), SP_ERROR);
    // Another document of the dropped job fails too.
    dc = CreateDC("PDF", "PDF file", pdf_);
    // The failure stays with the job until it is destroyed, so a fresh context for the same entry
    // cannot start over. The finished chart page is lost too.
    EXPECT_EQ(dc->StartDoc(""), SP_ERROR);
    EXPECT_EQ(dc->StartPage(), SP_ERROR);
  }
  EXPECT_FALSE(Exists(pdf_));
}

TEST_F(PrintDocument, AJobHoldsOnlyItsOwnEntry) {
  const std::string dir = dir_.path().toStdString();
  const std::string other = dir + "/other.pdf";
  {
    PrintJob job("PDF", "PDF file", pdf_);
    // A document left open when its context goes drops the job.
    {
      PrintJob second("PDF", "PDF file", other);
      // Declared after the job, so it is destroyed first. Its document is still open then, which
      // drops the job's file.
      auto dc = CreateDC("PDF", "PDF file", other);
      ASSERT_GT(dc->StartDoc(""), 0);
      PrintPage(*dc, "unfinished");
    }
    EXPECT_FALSE(Exists(other));
    // Another file next to the job is a document of its own.
    for (const char* text : {"first", "second"}) {
      auto dc = CreateDC("PDF", "PDF file", other);
      ASSERT_GT(dc->StartDoc(""), 0);
      PrintPage(*dc, text);
      ASSERT_GT(dc->EndDoc(), 0);
    }
    const std::vector<std::string> pages = PdfPages(other, dir);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("second"), std::string::npos);
    // A job with no page leaves no file.
  }
  EXPECT_FALSE(Exists(pdf_));
  PrintJob none("IPP", "No such printer 4711", "usb");
  EXPECT_FALSE(none.IsOpen());
  EXPECT_EQ(none.Pages(), 0);
  EXPECT_FALSE(CreateDC("IPP", "No such printer 4711", "usb"));
}

// Letter is 8.5 x 11 inches. Lying at 100 dpi that makes 1100 x 850 pixels.
TEST_F(PrintDocument, PaperAndOrientationSetThePage) {
  PageSetup setup;
  setup.paper = "Letter";
  setup.landscape = true;
  setup.pdfResolution = 100;
  auto dc = CreatePdfDC(pdf_, setup);
  EXPECT_EQ(dc->GetDeviceCaps(HORZRES), 1100);
  EXPECT_EQ(dc->GetDeviceCaps(VERTRES), 850);
}

// Only the first two commas separate, so a path such as "/tmp/a,b.pdf" keeps its own. Blanks
// around the parts are cut off, and an entry with an empty driver fails. The parts are compared
// only for entries that succeed.
TEST(PrintDevice, SplitsTheDeviceEntry) {
  struct Case {
    const char* entry;
    bool ok;
    const char *device, *driver, *port;
  } cases[] = {
      {",,,", false, "", "", ""},
      {"", false, "", "", ""},
      {"HP LaserJet,HPPCL", false, "", "", ""},
      {"HP LaserJet,HPPCL,LPT1:", true, "HP LaserJet", "HPPCL", "LPT1:"},
      {" Office , IPP , usb ", true, "Office", "IPP", "usb"},
      {"PDF file,PDF,/tmp/a,b.pdf", true, "PDF file", "PDF", "/tmp/a,b.pdf"},
      {"HP,,LPT1:", false, "HP", "", "LPT1:"},
  };
  for (const Case& c : cases) {
    std::string device, driver, port;
    EXPECT_EQ(SplitDeviceEntry(c.entry, device, driver, port), c.ok) << c.entry;
    if (c.ok) {
      EXPECT_EQ(device, c.device);
      EXPECT_EQ(driver, c.driver);
      EXPECT_EQ(port, c.port);
    }
  }
}

TEST(PrintDevice, CreatesAPdfContextOrNoneForAnUnknownPrinter) {
  testing::EnsureQtApp();
  EXPECT_FALSE(CreateDC("IPP", "No such printer 4711", "usb"));
  // A PDF context needs an output path, so an empty port gives none.
  EXPECT_FALSE(CreateDC("PDF", "PDF file", ""));
  auto dc = CreateDC("pdf", "PDF file", "/tmp/x.pdf");
  ASSERT_TRUE(dc);
  EXPECT_EQ(dc->OutputFile(), "/tmp/x.pdf");
}

TEST(PrintDevice, ReadsThePrinterFromWinIni) {
  testing::EnsureQtApp();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Starts from an empty directory, so that no printer entry from elsewhere decides the first
  // check.
  SetProgramDirectory(dir.path().toStdString() + "/");
  EXPECT_FALSE(CreateDefaultPrinterDC());  // no entry: ",,,"
  const std::string pdf = dir.path().toStdString() + "/out.pdf";
  // The entry has the order device, driver, port, and for a PDF the port is the path of the output
  // file.
  ASSERT_TRUE(WriteProfileString("windows", "device", ("PDF file,PDF," + pdf).c_str()));
  auto dc = CreateDefaultPrinterDC();
  ASSERT_TRUE(dc);
  EXPECT_TRUE(dc->IsPdf());
  EXPECT_EQ(dc->OutputFile(), pdf);
  const int portraitWidth = dc->GetDeviceCaps(HORZRES);
  // The setup's paper and orientation come with it.
  EXPECT_FALSE(ReadPageSetup().landscape);
  PageSetup setup;
  setup.paper = "A5";
  setup.landscape = true;
  ASSERT_TRUE(WritePageSetup(setup));
  EXPECT_EQ(ReadPageSetup().paper, "A5");
  // Made anew after WritePageSetup, so that the context is built with the stored paper and
  // orientation.
  dc = CreateDefaultPrinterDC();
  ASSERT_TRUE(dc);
  // Both widths are 210 mm. The tolerance of 2 pixels allows for rounding.
  EXPECT_NEAR(dc->GetDeviceCaps(HORZRES), portraitWidth, 2);  // A5 lying is as wide as A4 standing
  EXPECT_GT(dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
}

}  // namespace
}  // namespace platform
