#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/datadir.h"
#include "platform/base/profile.h"
#include "platform/ui/printerdc.h"
#include "platform/ui/tests/qtapp.h"

namespace platform {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a poppler tool on the PDF and returns what it printed.
std::string Poppler(const std::string& tool, const std::string& pdf, const std::string& dir) {
  const std::string out = dir + "/" + tool + ".txt";
  const std::string cmd = tool + " '" + pdf + "' " + (tool == "pdftotext" ? "'" + out + "'" : "> '" + out + "'");
  if (std::system(cmd.c_str()) != 0) return std::string();
  return ReadFile(out);
}

bool Exists(const std::string& path) { return QFile::exists(QString::fromStdString(path)); }

Font TextFont(int height) {
  LOGFONT lf;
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
  dc->SetAbortProc([&calls](PrinterDC&, int) { return ++calls > 0; });
  ASSERT_GT(dc->StartDoc("Natal Chart"), 0);
  ASSERT_GT(dc->StartPage(), 0);
  dc->SelectObject(TextFont(-50));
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
  EXPECT_EQ(dc->PagesPrinted(), 2);
  EXPECT_GE(calls, 5);
  if (const char* keep = std::getenv("VEROZ_SAMPLE_PDF")) {
    QFile::copy(QString::fromStdString(pdf_), QString::fromLocal8Bit(keep));
  }

  const std::string dir = dir_.path().toStdString();
  const std::string info = Poppler("pdfinfo", pdf_, dir);
  std::string squeezed;
  for (char c : info) {
    if (c != ' ') squeezed.push_back(c);
  }
  EXPECT_NE(squeezed.find("Pages:2\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Natal Chart"), std::string::npos) << info;
  const std::string text = Poppler("pdftotext", pdf_, dir);
  const auto formfeed = text.find('\f');
  ASSERT_NE(formfeed, std::string::npos) << text;
  const std::string one = text.substr(0, formfeed);
  const std::string two = text.substr(formfeed + 1);
  EXPECT_NE(one.find("Page one for M\xC3\xBCller"), std::string::npos) << one;
  EXPECT_TRUE(one.find("- 1 -") != std::string::npos || one.find("-1-") != std::string::npos)
      << one;
  EXPECT_NE(two.find("Seite zwei"), std::string::npos) << two;
}

TEST_F(PrintDocument, CancelFromTheAbortProcedureRemovesThePdf) {
  auto dc = CreatePdfDC(pdf_);
  ASSERT_TRUE(dc);
  bool cancelled = false;
  dc->SetAbortProc([&cancelled](PrinterDC&, int) { return !cancelled; });
  ASSERT_GT(dc->StartDoc("Transit"), 0);
  ASSERT_GT(dc->StartPage(), 0);
  dc->TextOut(100, 100, "first page");
  ASSERT_GT(dc->EndPage(), 0);
  cancelled = true;  // the progress dialog's Cancel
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
    auto dc = CreatePdfDC(pdf_);
    dc->StartDoc("x");
    dc->StartPage();
    dc->TextOut(0, 0, "text");
  }
  EXPECT_FALSE(Exists(pdf_));
}

TEST_F(PrintDocument, ADocumentWithoutPagesMakesNoFile) {
  auto dc = CreatePdfDC(pdf_);
  EXPECT_EQ(dc->StartPage(), SP_ERROR);  // no document begun
  ASSERT_GT(dc->StartDoc("empty"), 0);
  EXPECT_EQ(dc->StartDoc("again"), SP_ERROR);
  dc->TextOut(0, 0, "between pages: dropped");
  ASSERT_GT(dc->EndDoc(), 0);
  EXPECT_FALSE(Exists(pdf_));
  EXPECT_EQ(dc->PagesPrinted(), 0);
}

TEST_F(PrintDocument, PaperAndOrientationSetThePage) {
  PageSetup setup;
  setup.paper = "Letter";
  setup.landscape = true;
  setup.pdfResolution = 100;
  auto dc = CreatePdfDC(pdf_, setup);
  EXPECT_EQ(dc->GetDeviceCaps(HORZRES), 1100);
  EXPECT_EQ(dc->GetDeviceCaps(VERTRES), 850);
}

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
  EXPECT_FALSE(CreateDC("PDF", "PDF file", ""));
  auto dc = CreateDC("pdf", "PDF file", "/tmp/x.pdf");
  ASSERT_TRUE(dc);
  EXPECT_EQ(dc->OutputFile(), "/tmp/x.pdf");
}

TEST(PrintDevice, ReadsThePrinterFromWinIni) {
  testing::EnsureQtApp();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  SetProgramDirectory(dir.path().toStdString() + "/");
  EXPECT_FALSE(CreateDefaultPrinterDC());  // no entry: ",,,"
  const std::string pdf = dir.path().toStdString() + "/out.pdf";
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
  dc = CreateDefaultPrinterDC();
  ASSERT_TRUE(dc);
  EXPECT_NEAR(dc->GetDeviceCaps(HORZRES), portraitWidth, 2);  // A5 lying is as wide as A4 standing
  EXPECT_GT(dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
}

}  // namespace
}  // namespace platform
