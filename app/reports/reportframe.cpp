/*
 * Takes a report from its printer entry to a finished job. RunReport makes a new ReportFrame for
 * each attempt; Begin opens job, device and document, the section callbacks print, and End closes
 * them again in the opposite order. Sections share the frame's CurY as the position down the page
 * and draw through Canvas(), while the state in Page decides when a sheet starts or ends. A cancel
 * (PrintAborted) and a device failure (failed_) both show in Skipping(), and the outcome they
 * leave decides whether the job is sent or dropped. After a failure RunReport may start again with
 * a PDF file as the printer.
 */
#include "app/reports/reportframe.h"

#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "app/charts/chartwindow.h"
#include "app/reports/printprogress.h"
#include "model/texts.h"
#include "model/utilities.h"
#include "platform/base/datadir.h"
#include "platform/base/messagebox.h"
#include "platform/base/profile.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/printerdc.h"
#include "platform/ui/resources.h"

namespace app {
namespace {

using platform::DeviceContext;

// String-table texts.
constexpr unsigned TextError = 1005;
constexpr unsigned TextNatalChart = 1058;
constexpr unsigned TextNoPrinterContext = 1109;
constexpr unsigned TextBornOn = 1118;
constexpr unsigned TextAt = 1119;
constexpr unsigned TextIn = 1120;
constexpr unsigned TextTransit = 1145;
constexpr unsigned TextNoPrinter = 1160;
constexpr unsigned TextPrinterFailed = 1161;
constexpr unsigned TextOfferPdf = 1162;
constexpr unsigned TextPageTooSmall = 1163;
constexpr unsigned TextNotPrinted = 1164;
constexpr unsigned TextPaused = 1165;
constexpr unsigned TextNothingChosen = 1166;
constexpr unsigned TextReplaceFile = 1167;

// Lines of the two-chart header box when each person takes one: the empty line, the title, two
// person lines and one line of room below.
constexpr int HeaderLines = 5;
constexpr int CornerWidth = 9;
constexpr int CornerHeight = 11;
constexpr int FramePenWidth = 3;
constexpr int HeadingExtraLines = 3;
// Share of the digits that fit on a line which the heading's estimate counts as filled with text.
constexpr double HeadingLineShare = 0.9;

// The result is signed: 40000 (0x9C40) becomes -25536, so positions hold their value only up to
// 32767.
int Low16(std::int32_t v) { return static_cast<std::int16_t>(v & 0xFFFF); }
// Cuts toward zero: 472.4 gives 472, -2.9 gives -2.
std::int32_t Trunc(double v) { return static_cast<std::int32_t>(v); }
// Rounded to the nearest integer, a half to the even neighbour.
std::int32_t RoundEven(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

// --- The system's print service

class SystemDevice : public PrintDevice {
 public:
  explicit SystemDevice(std::unique_ptr<platform::PrinterDC> dc) : dc_(std::move(dc)) {}
  // The reference lives only as long as this device; ReportFrame therefore resets its Dc pointer
  // whenever device_ is released or replaced.
  DeviceContext& Dc() override { return *dc_; }
  int StartDoc(const std::string& title) override { return dc_->StartDoc(title); }
  int StartPage() override { return dc_->StartPage(); }
  int EndPage() override { return dc_->EndPage(); }
  int EndDoc() override { return dc_->EndDoc(); }
  void SetAbortProc(std::function<bool()> proc) override {
    // The platform passes the context and a number to the procedure; the report's procedure needs
    // neither, so the wrapper drops them.
    dc_->SetAbortProc([proc = std::move(proc)](platform::PrinterDC&, int) { return proc(); });
  }

 private:
  std::unique_ptr<platform::PrinterDC> dc_;
};

PrintService SystemPrintService() {
  PrintService s;
  s.OpenJob = [](const PrinterEntry& e) -> std::shared_ptr<void> {
    // The job travels as shared_ptr<void>, so that a replacement service can use a type of its
    // own. The pointer still destroys it as a PrintJob when the last holder lets go.
    auto job = std::make_shared<platform::PrintJob>(e.Driver, e.Device, e.Port);
    if (!job->IsOpen()) return nullptr;
    return job;
  };
  s.CreateDC = [](const PrinterEntry& e) -> std::unique_ptr<PrintDevice> {
    auto dc = platform::CreateDC(e.Driver, e.Device, e.Port);
    if (!dc) return nullptr;
    return std::make_unique<SystemDevice>(std::move(dc));
  };
  s.FinishJob = [](const std::shared_ptr<void>& job, bool send) {
    // The cast holds because the job comes from this same service's OpenJob; a job of another
    // service must not be passed here.
    auto& j = *std::static_pointer_cast<platform::PrintJob>(job);
    JobResult r;
    // A dropped job returns the default result, with Ok true; ReportFrame::FinishJob does not read
    // it.
    if (!send) {
      j.Abandon();
      return r;
    }
    const platform::PrintResult p = j.Finish();
    r.Ok = p.ok;
    r.Error = p.error;
    r.Paused = p.paused;
    return r;
  };
  s.LastError = [] { return platform::LastPrintError(); };
  return s;
}

// One service for the whole program, built at the first call. SetPrintService assigns into this
// same object, so references handed out earlier see the new service.
PrintService& Service() {
  static PrintService service = SystemPrintService();
  return service;
}

// The header box of the two-chart reports: an empty line, the title, the lines
// of both persons.
void TwoChartHeader(ReportFrame& f) {
  DeviceContext& dc = f.Canvas();
  // The box is drawn before its text, so its height is worked out first by laying out both person
  // lines. One line each gives 5 - 2 + 1 + 1 = 5; a place moved to a second line makes it 6.
  const int lines = HeaderLines - 2 + PersonLineLines(f, f.Chart.Person1, PersonLineKind::Birth) +
                    PersonLineLines(f, f.Chart.Person2, f.SecondPersonLine);
  dc.SelectObject(f.FramePen);
  dc.RoundRect(Low16(f.LeftX), Low16(f.HeadY), Low16(f.RightX),
               Low16(f.HeadY + lines * f.LineHeight), CornerWidth, CornerHeight);
  // Leaves the empty line under the top edge of the box; CurY started at HeadY, which is that
  // edge.
  f.CurY += f.LineHeight;
  PrintTextAt(f, f.LeftX + 2 * f.DigitWidth, f.CurY, f.Title);
  f.CurY += f.LineHeight;
  PrintPersonLine(f, f.Chart.Person1, PersonLineKind::Birth);
  PrintPersonLine(f, f.Chart.Person2, f.SecondPersonLine);
}

std::string Replace(std::string text, const std::string& with) {
  // Only the first "%s" is filled in, and a text without one comes back unchanged.
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, with);
  return text;
}

void StopBox(platform::Window* owner, const std::string& text) {
  platform::MessageBox(owner, text, platform::LoadString(TextError),
                       platform::MB_OK | platform::MB_ICONSTOP);
}

// Compares the driver name without regard to case, so "pdf" counts as well. The cast to unsigned
// char is needed because toupper is undefined for negative values.
bool IsPdfEntry(const PrinterEntry& e) {
  std::string d;
  for (char c : e.Driver)
    d.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return d == platform::kPdfDriver;
}

// Tells why the printer cannot be used and offers the PDF file; on yes (and yes
// to replacing a file already there) the entry names that file.
bool OfferPdf(platform::Window* owner, const std::string& why, PrinterEntry& entry) {
  const std::string path = FallbackPdfPath();
  const std::string text = why + "\n\n" + Replace(platform::LoadString(TextOfferPdf), path);
  const int answer = platform::MessageBox(owner, text, platform::LoadString(TextError),
                                          platform::MB_YESNO | platform::MB_ICONQUESTION);
  if (answer != platform::IDYES) return false;
  // The second question is asked only when a file of that name is there; a no to it counts as
  // declining the offer.
  if (QFileInfo::exists(QString::fromLocal8Bit(path.c_str())) &&
      platform::MessageBox(owner, Replace(platform::LoadString(TextReplaceFile), path),
                           platform::LoadString(TextError),
                           platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
    return false;
  // The entry changes only after the last yes, so a refusal leaves the caller's printer as it was.
  entry = PrinterEntry{"PDF file", platform::kPdfDriver, path};
  return true;
}

// The reason the service gave for the last failure, if any.
std::string ServiceError() {
  const PrintService& s = Service();
  return s.LastError ? s.LastError() : std::string();
}

}  // namespace

bool ReadPrinterDevice(PrinterEntry& entry) {
  char buffer[256] = {};
  platform::GetProfileString("windows", "device", ",,,", buffer, sizeof buffer);
  entry = PrinterEntry{};
  // The port is the rest of the entry: a PDF file's path may hold a comma.
  return platform::SplitDeviceEntry(buffer, entry.Device, entry.Driver, entry.Port);
}

void SetPrintService(PrintService service) {
  // OpenJob and CreateDC are called without a test elsewhere, so a service lacking either is
  // replaced by the system's. FinishJob and LastError may be missing.
  Service() = service.OpenJob && service.CreateDC ? std::move(service) : SystemPrintService();
}

const PrintService& CurrentPrintService() { return Service(); }

std::string FallbackPdfPath() {
  std::string dir = platform::ProgramDirectory();
  // An empty directory gets no slash, which would point at the root; the result is then the bare
  // file name.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + "Report.pdf";
}

// --- The printed chart

ChartWheel ReportChart::Wheel() {
  // The wheel gets the addresses of this chart's own tools and data, so it must not be used after
  // the chart is destroyed or moved.
  return ChartWheel{Kind, BlackWhite, &Tools, &Horoscope1, HasSecond() ? &Horoscope2 : nullptr};
}

ReportChart MakeReportChart(std::uint8_t kind, const model::PersonRecord& person1,
                            const model::PersonRecord& person2, const model::Horoscope& h1,
                            const model::Horoscope* h2) {
  ReportChart c;
  c.Kind = kind;
  c.Person1 = person1;
  c.Person2 = person2;
  c.Horoscope1 = h1;
  if (h2 != nullptr)
    c.Horoscope2 = *h2;
  else
    c.Kind = ChartRadix;  // without a second data set only the first is drawn
  // Set before the tools are made, because they depend on it and on the final Kind.
  c.BlackWhite = !model::Settings.ColorPrint;
  c.Tools = MakeChartTools(c.Kind, c.BlackWhite);
  return c;
}

ReportChart CopyChart(const ChartWindow& chart) {
  // Takes the place of the first data set when the window has none, as MakeReportChart needs a
  // reference.
  const model::Horoscope none;
  ReportChart c = MakeReportChart(chart.Kind(), chart.Person1(), chart.Person2(),
                                  chart.Horoscope1() != nullptr ? *chart.Horoscope1() : none,
                                  chart.Horoscope2());
  c.Date = chart.Date();
  return c;
}

// --- The frame

ReportFrame::ReportFrame(platform::Window* owner, ReportChart chart, PrinterEntry entry)
    : Chart(std::move(chart)), Entry(std::move(entry)), owner_(owner) {}

// Also runs after a Begin that stopped halfway, so each step copes with what was never opened. The
// device goes before the job it was made in, and a texts file that was open before the report
// stays open.
ReportFrame::~ReportFrame() {
  if (dialogOpen_) ClosePrintDlg();
  device_.reset();  // a document left open (End never came) is abandoned with its job
  Dc = nullptr;
  job_.reset();
  if (openedTexts_) model::CloseTextFile();
}

// PrintAborted is shared by the whole program, failed_ belongs to this frame; either one is enough
// to stop the sections.
bool ReportFrame::Skipping() const { return PrintAborted || failed_; }

bool ReportFrame::Begin() {
  // Cleared here although OpenPrintDlg does it too: the document starts before the dialog opens,
  // and a cancel left from the last report would make the abort procedure refuse it.
  PrintAborted = false;
  // The early returns below leave this outcome standing; later steps set their own where they
  // stop.
  outcome_ = ReportOutcome::NoDevice;
  const PrintService& service = Service();
  job_ = service.OpenJob(Entry);
  if (!job_) {
    failureText_ = ServiceError();
    return false;
  }

  FramePen = platform::CreatePen(platform::PS_SOLID, FramePenWidth, model::ColorBlack);
  // The fonts are scaled in this copy, so the program's own settings keep their reference sizes
  // and the next report does not scale them twice.
  SettingsCopy = model::Settings;
  {
    // A context made only to read the resolution; it is released at the end of this block, before
    // the report's own device is made.
    auto probe = service.CreateDC(Entry);
    if (!probe) {
      failureText_ = ServiceError();
      return false;
    }
    // A printer with 600 pixels per inch gives 600 / 120 = 5, so a font height of 13 becomes 65.
    FontScale = probe->Dc().GetDeviceCaps(platform::LOGPIXELSY) / ReferencePixelsPerInch;
  }
  ScalePrintFont(FontScale, SettingsCopy.HeadFont);
  ScalePrintFont(FontScale, SettingsCopy.TitleFont);
  ScalePrintFont(FontScale, SettingsCopy.TextFont);
  ScalePrintFont(FontScale, SettingsCopy.TableFont);
  HeadFont = platform::CreateFontIndirect(SettingsCopy.HeadFont);
  TitleFont = platform::CreateFontIndirect(SettingsCopy.TitleFont);
  TextFont = platform::CreateFontIndirect(SettingsCopy.TextFont);
  TableFont = platform::CreateFontIndirect(SettingsCopy.TableFont);

  // The device must be there before the geometry, which reads the page size and resolution from
  // its context.
  if (!OpenDevice()) return false;
  ComputeGeometry();
  // At 600 pixels per inch a centimetre is 236.2 pixels, so the text area must be at least about
  // 1181 wide and 1417 high. Checked before StartDocument, so that a refused page leaves no
  // document begun.
  if (PrintWidth < MinimumTextWidthCm * PxPerCmX ||
      BottomY - TopY < MinimumTextHeightCm * PxPerCmY) {
    outcome_ = ReportOutcome::Refused;
    StopBox(owner_, platform::LoadString(TextPageTooSmall));
    return false;
  }
  if (!StartDocument()) return false;

  // The texts are opened after the checks, so that a report refused early shows
  // no message about them.
  if (UsesTexts && !model::TextFileOpen) {
    // A file already open is used as it is; openedTexts_ stays false then, and the destructor
    // leaves it to whoever opened it.
    model::OpenTextFile(model::TextFileName);
    openedTexts_ = model::TextFileOpen;
  }
  texts_ = UsesTexts && model::TextFileOpen;

  // False when another dialog is already open; this frame then must not close it.
  dialogOpen_ = OpenPrintDlg(owner_, Entry.Text());
  // Gives LineHeight and DigitWidth their first values, which the sections' layout relies on.
  SelectPrintFont(*this, TextFont);
  PageNo = 0;
  Page = PageNone;
  // Set in advance: DeviceFailed and EndDocument turn it into Failed or Cancelled only while it
  // still reads Printed.
  outcome_ = ReportOutcome::Printed;
  return true;
}

bool ReportFrame::OpenDevice() {
  // Kept in a local until it is known to exist, so that device_ and Dc always change together.
  auto device = Service().CreateDC(Entry);
  if (!device) {
    outcome_ = ReportOutcome::NoDevice;
    failureText_ = ServiceError();
    return false;
  }
  device_ = std::move(device);
  Dc = &device_->Dc();
  Dc->SetMapMode(platform::MM_TEXT);
  // On every context of the job, so that Cancel reaches every document.
  device_->SetAbortProc(PrintAbortProc);
  return true;
}

std::string ReportFrame::JobName() const {
  const std::string title = Title.empty() ? platform::LoadString(TextNatalChart) : Title;
  return title + ": " + ReorderedName(Chart.Person1.Name.View());
}

// inDoc_ is set only on success; InkPage and EndDocument do nothing without it, so no page call
// reaches a device that has no document.
bool ReportFrame::StartDocument() {
  if (device_->StartDoc(JobName()) <= 0) {
    outcome_ = ReportOutcome::Failed;
    failed_ = true;
    return false;
  }
  inDoc_ = true;
  return true;
}

void ReportFrame::ComputeGeometry() {
  const model::SettingsRecord& s = SettingsCopy;
  // The factors stretch or shrink the page the printer reports, and the right and bottom margins
  // are measured from this adjusted size.
  PageWidth = RoundEven(Dc->GetDeviceCaps(platform::HORZRES) * s.XFactor);
  PageHeight = RoundEven(Dc->GetDeviceCaps(platform::VERTRES) * s.YFactor);
  // 600 pixels per inch give 600 / 2.54 = 236.22 per centimetre; a left margin of 2 cm then makes
  // LeftX 472.
  PxPerCmX = Dc->GetDeviceCaps(platform::LOGPIXELSX) / CentimetresPerInch;
  PxPerCmY = Dc->GetDeviceCaps(platform::LOGPIXELSY) / CentimetresPerInch;
  LeftX = Trunc(PxPerCmX * s.LMargin);
  RightX = PageWidth - Trunc(PxPerCmX * s.RMargin);
  TopY = Trunc(PxPerCmY * s.TMargin);
  BottomY = PageHeight - Trunc(PxPerCmY * s.BMargin);
  // Measured from the top of the page like TopY, not from the top margin.
  HeadY = Trunc(PxPerCmY * s.Head);
  // The chart page's drawings stay inside the margins.
  ChartRect = platform::RECT{Low16(LeftX), Low16(TopY), Low16(RightX), Low16(BottomY)};
  PrintWidth = static_cast<std::int16_t>((RightX - LeftX) & 0xFFFF);
  CurY = PageHeight;  // no page open
}

void ReportFrame::DeviceFailed() {
  failed_ = true;
  // Only the first cause is kept. A cancel makes the abort procedure return false, which can end a
  // device call in failure too, so PrintAborted is asked to tell the two apart.
  if (outcome_ == ReportOutcome::Printed)
    outcome_ = PrintAborted ? ReportOutcome::Cancelled : ReportOutcome::Failed;
  if (outcome_ == ReportOutcome::Failed && failureText_.empty()) failureText_ = ServiceError();
}

// Returns the context even when the sheet could not be begun, so callers need no test; failed_
// then makes the sections skip what follows.
DeviceContext& ReportFrame::Canvas() {
  if (Page != PagePrinted) InkPage();
  return *Dc;
}

// Begins the sheet of the current page; a later page gets its number centred
// at HeadY in the head font, the caller's font and alignment kept.
void ReportFrame::InkPage() {
  if (failed_ || !inDoc_) return;
  // Read before Page changes below. The first page gets no number, and neither does a sheet begun
  // without StartPrintPage.
  const bool numbered = Page == PageBegun && PageNo > 1;
  if (device_->StartPage() <= 0) {
    DeviceFailed();
    return;
  }
  ++sheets_;
  Page = PagePrinted;
  if (!numbered) return;
  // Canvas() can be called in the middle of a section's printing, so the font, colour and
  // alignment are put back afterwards. SelectPrintFont is not used here because it would change
  // the caller's LineHeight and DigitWidth.
  const platform::Font font = Dc->SelectObject(HeadFont);
  const platform::COLORREF color = Dc->SetTextColor(PrintFontColor(*this, HeadFont));
  const unsigned align = Dc->SetTextAlign(platform::TA_CENTER | platform::TA_TOP);
  Dc->TextOut(Low16(PageWidth / 2), Low16(HeadY), "- " + std::to_string(PageNo) + " -");
  Dc->SetTextAlign(align);
  Dc->SetTextColor(color);
  Dc->SelectObject(font);
}

void ReportFrame::EndSheet() {
  // A page only begun stays begun, so the next StartPrintPage takes it over with its number
  // instead of counting another.
  if (Page != PagePrinted) return;
  Page = PageNone;
  if (!failed_ && device_->EndPage() <= 0) DeviceFailed();
  // A section may have left another mapping selected. Pixel mapping comes back first, because
  // SelectPrintFont measures in the units of the current mapping.
  Dc->SetMapMode(platform::MM_TEXT);
  SelectPrintFont(*this, TextFont);
}

void ReportFrame::PrintChartPage(const std::function<void(ReportFrame&)>& afterWheel) {
  EndPrintPage(*this);
  StartPrintPage(*this);
  // Lets a waiting message be handled, so a press of Cancel can arrive here; that is why
  // Skipping() is asked right after it.
  SetPrintStatus(platform::LoadString(TextNatalChart));
  if (!Skipping()) {
    DrawChart(Canvas(), Chart.Wheel(), model::DevicePrinter, ChartRect);
    // Asked again, since beginning the sheet for the wheel may have failed.
    if (afterWheel && !Skipping()) afterWheel(*this);
  }
  // The page and the document end; the rest of the report is a second document
  // of the same job, on a context of its own.
  if (Page == PagePrinted && !failed_ && device_->EndPage() <= 0) DeviceFailed();
  Page = PageNone;
  // The document is ended after a cancel as well; the outcome is settled later, in EndDocument or
  // DeviceFailed.
  if (!failed_ && device_->EndDoc() <= 0) DeviceFailed();
  if (failed_) return;  // the old context stays, abandoned, until the end
  inDoc_ = false;
  // The old context stays until the new one is made, so that a failure leaves
  // the frame a context to measure on.
  auto next = Service().CreateDC(Entry);
  if (!next) {
    failed_ = true;
    outcome_ = ReportOutcome::Failed;
    return;
  }
  // Releases the old context, so Dc must point at the new one before anything else is measured or
  // drawn.
  device_ = std::move(next);
  Dc = &device_->Dc();
  // A new context has none of the first one's settings: mapping, abort procedure and font are all
  // set again. PageNo goes on counting across both documents.
  Dc->SetMapMode(platform::MM_TEXT);
  device_->SetAbortProc(PrintAbortProc);
  if (!StartDocument()) {
    DeviceFailed();
    return;
  }
  SelectPrintFont(*this, TextFont);
  platform::PumpMessages();
}

// The order matters: the sheet is ended before its document, and the document before its job.
// Called once, after a Begin that returned true.
void ReportFrame::End(bool endPage) {
  if (endPage) EndPrintPage(*this);
  EndDocument();
  FinishJob();
  // Closed only after the job is finished, so the program's other windows stay disabled until
  // then.
  if (dialogOpen_) ClosePrintDlg();
  dialogOpen_ = false;
  device_.reset();
  Dc = nullptr;
  job_.reset();  // the file is complete, the printer job sent
}

void ReportFrame::EndDocument() {
  if (!inDoc_) return;
  inDoc_ = false;
  if (failed_) return;  // abandoned when the context goes
  if (device_->EndDoc() <= 0) DeviceFailed();
  // A cancel can come after the last page call succeeded; marking it here makes FinishJob drop the
  // job instead of sending it.
  if (PrintAborted && outcome_ == ReportOutcome::Printed) outcome_ = ReportOutcome::Cancelled;
}

// A report printed whole is sent; any other end drops its job, so that nothing
// of it reaches the printer.
void ReportFrame::FinishJob() {
  const PrintService& service = Service();
  // Without a FinishJob function the job simply ends when End releases it.
  if (!job_ || !service.FinishJob) return;
  const bool send = outcome_ == ReportOutcome::Printed && !failed_;
  // The device was made inside the job, so it is released before the job is sent or dropped.
  device_.reset();
  Dc = nullptr;
  const JobResult r = service.FinishJob(job_, send);
  if (!send) return;
  paused_ = r.Ok && r.Paused;
  if (r.Ok) return;
  failed_ = true;
  outcome_ = ReportOutcome::Failed;
  // The reason goes to RunReport, which shows it before offering the PDF file.
  failureText_ = r.Error;
}

// --- Frame routines

void PrintTextAt(ReportFrame& f, std::int32_t x, std::int32_t y, std::string_view s) {
  // Leaves before Canvas() is called, so an empty text does not begin a sheet.
  if (s.empty()) return;
  f.Canvas().TextOut(Low16(x), Low16(y), s);
}

platform::COLORREF PrintFontColor(const ReportFrame& f, const platform::Font& font) {
  const model::SettingsRecord& s = f.SettingsCopy;
  if (!s.ColorPrint) return model::ColorBlack;
  // The first match counts, in the order head, title, text, table; a font that is none of these
  // prints black.
  if (font == f.HeadFont) return s.ColHead;
  if (font == f.TitleFont) return s.ColTitle;
  if (font == f.TextFont) return s.ColText;
  if (font == f.TableFont) return s.ColTable;
  return model::ColorBlack;
}

namespace {
bool IsFrameFont(const ReportFrame& f, const platform::Font& font) {
  return font == f.HeadFont || font == f.TitleFont || font == f.TextFont || font == f.TableFont;
}
}  // namespace

void SelectPrintFont(ReportFrame& f, const platform::Font& font) {
  // Measuring needs no sheet, so choosing a font never begins one.
  DeviceContext& dc = f.Measure();
  dc.SelectObject(font);
  // Texts print in the colour chosen with their font; the chart's own fonts
  // leave the colour to the drawing that selects them.
  if (IsFrameFont(f, font)) dc.SetTextColor(PrintFontColor(f, font));
  f.LineHeight = static_cast<std::int16_t>(dc.GetTextExtent("f").cy);
  // The average of ten digits, rounded down: an extent of 125 gives 12.
  f.DigitWidth = static_cast<std::int16_t>(dc.GetTextExtent("0123456789").cx / 10);
}

void ScalePrintFont(double scale, platform::LOGFONT& font) {
  // A half goes to the even neighbour: 13 * 2.5 = 32.5 gives 32. The sign of the height is kept,
  // and a width of 0 stays 0, which leaves the width to the font mapper.
  font.lfHeight = static_cast<std::int16_t>(RoundEven(font.lfHeight * scale));
  font.lfWidth = static_cast<std::int16_t>(RoundEven(font.lfWidth * scale));
}

void StartPrintPage(ReportFrame& f) {
  if (f.Page == PageBegun) return;  // the page begun last holds nothing yet
  if (f.Page == PagePrinted) f.EndSheet();
  SelectPrintFont(f, f.HeadFont);
  ++f.PageNo;
  f.CurY = f.HeadY;
  // Set before the header is drawn: drawing it turns the state into PagePrinted, and setting it
  // afterwards would make a printed sheet look empty.
  f.Page = PageBegun;
  if (f.PageNo > 1) {
    f.CurY = f.TopY;  // the number is drawn when the sheet is begun
  } else if (f.FirstPageHeader) {
    f.FirstPageHeader(f);
  } else {
    TwoChartHeader(f);
  }
  // The header was laid out in the head font; the sections expect the text font's line height and
  // digit width.
  SelectPrintFont(f, f.TextFont);
}

void EndPrintPage(ReportFrame& f) { f.EndSheet(); }

void PageBreak(ReportFrame& f) {
  EndPrintPage(f);
  StartPrintPage(f);
}

void PrintSectionHeading(ReportFrame& f, std::string_view s, std::size_t followingText) {
  // An example: 4000 pixels of width and digits of 50 give 80 characters per line, of which 72
  // count as usable.
  const std::int32_t perLine = (f.RightX - f.LeftX) / std::max<std::int32_t>(1, f.DigitWidth);
  // Fewer than two characters per line count as one: the estimate never divides by 0.
  const std::int32_t usable = std::max<std::int32_t>(1, Trunc(perLine * HeadingLineShare));
  std::int32_t lines = static_cast<std::uint16_t>(followingText / static_cast<std::size_t>(usable));
  // Adds a third for short lines and three lines for the heading: 720 characters at 72 per line
  // are 10 lines, and 10 * 4 / 3 + 3 = 16.
  lines = lines * 4 / 3 + HeadingExtraLines;
  // Both conditions must hold. A text longer than the rest of the page still starts here while 6
  // cm or more are left, and a short one that fits stays even near the bottom.
  if (f.CurY + lines * f.LineHeight > f.BottomY &&
      (f.BottomY - f.CurY) / f.PxPerCmY < HeadingMinimumRoomCm)
    PageBreak(f);
  SelectPrintFont(f, f.TitleFont);
  if (f.CurY != f.TopY) f.CurY += f.LineHeight;
  PrintTextAt(f, f.LeftX, f.CurY, s);
  // This step is a line of the title font, the one below a line of the text font, which is why the
  // font changes between them.
  f.CurY += f.LineHeight;
  SelectPrintFont(f, f.TextFont);
  f.CurY += f.LineHeight;
}

// The section's text must already be in the buffer when this is called, as its length is the
// estimate.
void PrintSectionHeading(ReportFrame& f, std::string_view s) {
  PrintSectionHeading(f, s, model::TextBufferLength());
}

std::uint16_t PrintTextWidth(ReportFrame& f, std::string_view s) {
  return static_cast<std::uint16_t>(f.Measure().GetTextExtent(s).cx);
}

// --- The person line

std::string ReorderedName(std::string_view name) {
  const std::size_t comma = name.find(',');
  if (comma == std::string_view::npos) return std::string(name);
  std::size_t first = comma + 1;
  while (first < name.size() && name[first] == ' ') ++first;
  // Only the first comma counts: "Doe, John, Jr." becomes "John, Jr. Doe".
  return std::string(name.substr(first)) + " " + std::string(name.substr(0, comma));
}

std::string BirthDateText(const model::PersonRecord& person) {
  platform::KitDate d;
  model::PackedDateToKitDate(person.BirthDate, d);
  return platform::DATEDMYTOSTRING(d, model::DatePicture);
}

std::string BirthTimeText(const model::PersonRecord& person) {
  const model::PackedTime& t = person.BirthTime;
  platform::KitTime time;
  // Tens and units are stored apart: 1 and 7 give 17.
  time.Hours = static_cast<std::int16_t>(t.HourTens * 10 + t.HourUnits);
  time.Minutes = static_cast<std::int16_t>(t.MinuteTens * 10 + t.MinuteUnits);
  std::string text = platform::TIMEHMSTOSTRING(time, model::TimePicture);
  switch (person.TimeKind) {
    case model::TimeSummer:
      text += " SZ";
      break;
    case model::TimeWar:
      text += " DSZ";
      break;
    case model::TimeGmt:
      text += " GMT";
      break;
    default:
      break;
  }
  return text;
}

PersonLinePieces PersonLineOf(const model::PersonRecord& person, PersonLineKind kind) {
  PersonLinePieces p;
  const std::string when =
      BirthDateText(person) + platform::LoadString(TextAt) + BirthTimeText(person);
  // A transit leaves Place empty, which keeps its line to one row and prints nothing in the place
  // column.
  if (kind == PersonLineKind::Transit) {
    p.Name = person.Name.Str();
    p.DateTime = platform::LoadString(TextTransit) + when;
  } else {
    p.Name = ReorderedName(person.Name.View());
    p.DateTime = platform::LoadString(TextBornOn) + when;
    p.Place = platform::LoadString(TextIn) + person.BirthPlace.Str();
  }
  return p;
}

PersonLineLayout LayOutPersonLine(ReportFrame& f, const PersonLinePieces& p) {
  // Uses the current font, and DigitWidth must belong to it, so the font has to be chosen with
  // SelectPrintFont first.
  DeviceContext& dc = f.Canvas();
  const std::int32_t gap = dc.GetTextExtent(" ").cx;
  // The column, or a blank after the piece before where that reaches it.
  auto at = [&](std::int32_t column, std::int32_t x, const std::string& before) {
    const std::int32_t end = x + dc.GetTextExtent(before).cx;
    return column >= end ? column : end + gap;
  };
  PersonLineLayout l;
  l.NameX = f.LeftX + 2 * f.DigitWidth;
  // With LeftX 472 and 236.22 pixels per centimetre the column is 472 + 1062 = 1534. A name ending
  // at 1472 leaves the date there; one ending at 1572 moves it to 1572 plus a blank.
  l.DateTimeX = at(f.LeftX + Trunc(4.5 * f.PxPerCmX), l.NameX, p.Name);
  l.PlaceX = at(f.LeftX + Trunc(12.5 * f.PxPerCmX), l.DateTimeX, p.DateTime);
  // One digit's width is kept free at the right edge, so the place does not touch the header box.
  if (!p.Place.empty() && l.PlaceX + dc.GetTextExtent(p.Place).cx > f.RightX - f.DigitWidth) {
    l.PlaceX = l.DateTimeX;
    l.Lines = 2;
  }
  return l;
}

void PrintPersonLine(ReportFrame& f, const model::PersonRecord& person, PersonLineKind kind) {
  const PersonLinePieces p = PersonLineOf(person, kind);
  const PersonLineLayout l = LayOutPersonLine(f, p);
  PrintTextAt(f, l.NameX, f.CurY, p.Name);
  PrintTextAt(f, l.DateTimeX, f.CurY, p.DateTime);
  // One line adds nothing to CurY; with two the place goes one line lower, under the date.
  PrintTextAt(f, l.PlaceX, f.CurY + (l.Lines - 1) * f.LineHeight, p.Place);
  f.CurY += l.Lines * f.LineHeight;
}

// Gives the lines PrintPersonLine will use only if the same font is selected for both calls.
int PersonLineLines(ReportFrame& f, const model::PersonRecord& person, PersonLineKind kind) {
  return LayOutPersonLine(f, PersonLineOf(person, kind)).Lines;
}

// --- A whole run

ReportOutcome RunReport(const ReportRequest& request, const ReportChart& chart) {
  PrinterEntry entry;
  if (!ReadPrinterDevice(entry) &&
      !OfferPdf(request.Owner, platform::LoadString(TextNoPrinter), entry))
    return ReportOutcome::Refused;
  // Each pass is a complete attempt with a new frame; it repeats only after the user accepted the
  // PDF file.
  for (;;) {
    ReportOutcome outcome;
    std::string failure;
    {
      ReportFrame frame(request.Owner, chart, entry);
      frame.Title = request.Title;
      frame.SecondPersonLine = request.SecondPersonLine;
      frame.UsesTexts = request.UsesTexts;
      if (frame.Begin()) {
        if (request.Sections) request.Sections(frame);
        // EndPage is asked after the sections have run, so its answer can depend on what they
        // printed. Without one the last page is ended.
        frame.End(!request.EndPage || request.EndPage(frame));
      }
      // Outcome and reason are copied out because the frame is destroyed at the end of this block,
      // which releases device, job and dialog before the questions below are asked.
      outcome = frame.Outcome();
      failure = frame.FailureText();
      if (outcome == ReportOutcome::Printed && frame.Sheets() == 0) {
        StopBox(request.Owner, platform::LoadString(TextNothingChosen));
        return ReportOutcome::Refused;
      }
      if (outcome == ReportOutcome::Printed && frame.Paused())
        platform::MessageBox(
            request.Owner, Replace(platform::LoadString(TextPaused), entry.Device),
            request.Title.empty() ? platform::LoadString(TextNatalChart) : request.Title,
            platform::MB_OK | platform::MB_ICONINFORMATION);
    }
    // Printed, cancelled and refused reports are done; only a missing or failing device leads to
    // the PDF offer.
    if (outcome != ReportOutcome::NoDevice && outcome != ReportOutcome::Failed) return outcome;
    std::string why;
    if (outcome == ReportOutcome::NoDevice)
      why = platform::LoadString(TextNoPrinterContext) + (failure.empty() ? "" : "\n" + failure);
    else if (failure.empty())
      why = platform::LoadString(TextPrinterFailed);
    else
      why = Replace(platform::LoadString(TextNotPrinted), failure);
    // A PDF file that failed is not offered again: the user is told why and the run ends.
    if (IsPdfEntry(entry)) {
      StopBox(request.Owner, why);
      return outcome;
    }
    // Yes puts the PDF file into entry and the loop starts the whole report again; no returns the
    // outcome of the failed attempt.
    if (!OfferPdf(request.Owner, why, entry)) return outcome;
  }
}

}  // namespace app
