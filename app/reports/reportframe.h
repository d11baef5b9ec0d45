// The frame of the printed reports: the printer entry of WIN.INI and the
// printing device, the fonts scaled from their 120-pixels-per-inch reference to
// the printer, the page geometry, the document with its progress dialog, and the
// page model that the report sections print into (current line, page number,
// the first page's header box, later pages' "- n -").
//
// Pages are tracked by their state, not by the position of the current line:
//   PageNone     no page open (before the first, after a page was ended);
//   PageBegun    a page was started (counted, its number owed) but nothing is
//                on the sheet yet: the sheet is begun, and its number drawn,
//                when the first thing is drawn on it, and a page start reuses
//                it; so no sheet is printed blank;
//   PagePrinted  the sheet holds something; ending it ejects it, and a page
//                start ends it first, so nothing is printed over it.
// Everything drawn on a page goes through Canvas(), which begins the sheet.
//
// One report is one print job: every document of the run (the chart page ends
// its document and the rest follows in a second one) goes into the same PDF file
// or printer job, and the abort procedure is installed on each device context.
//
// A report stands on the frame like this (a transit report):
//   ReportRequest r;
//   r.Owner = mainWindow;
//   r.Title = platform::LoadString(1146);
//   r.SecondPersonLine = PersonLineKind::Transit;
//   r.UsesTexts = false;
//   r.Sections = [&](ReportFrame& f) {
//     if (wheel || grid) PrintTwoChartPage(f, grid, model::Settings.TransitChartColor);
//     if (tables && !f.Skipping()) { PageBreak(f); ...PrintPlanetTable(f, 1)... }
//   };
//   r.EndPage = [&](const ReportFrame&) { return flag1 || tables; };
//   RunReport(r, CopyChart(chartWindow));
// The natal report sets f.FirstPageHeader = NatalHeaderBox (natalpageone.h) and
// uses PrintNatalHeader as its page break.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/charts/chartwheel.h"
#include "model/horoscope.h"
#include "model/persons.h"
#include "model/settings.h"
#include "platform/base/kitdate.h"
#include "platform/ui/devicecontext.h"
#include "platform/ui/gdiobjects.h"
#include "platform/ui/window.h"

namespace app {

class ChartWindow;

// Layout numbers of the frame.
constexpr double ReferencePixelsPerInch = 120.0;
constexpr double CentimetresPerInch = 2.54;
constexpr double HeadingMinimumRoomCm = 6.0;
// A page whose text area is narrower or lower than this is refused: the columns
// of the tables and the heading's room test need at least so much.
constexpr double MinimumTextWidthCm = 5.0;
constexpr double MinimumTextHeightCm = 6.0;

// The pieces of the WIN.INI printer entry "windows"/"device".
struct PrinterEntry {
  std::string Device;
  std::string Driver;
  std::string Port;
  std::string Text() const { return Device + "," + Driver + "," + Port; }
};

// Reads and splits the printer entry at its first two commas; true only when
// device, driver and port are all there (the default ",,," gives false).
bool ReadPrinterDevice(PrinterEntry& entry);

// One document's device: a printer or PDF context with the document calls.
class PrintDevice {
 public:
  virtual ~PrintDevice() = default;
  virtual platform::DeviceContext& Dc() = 0;
  virtual int StartDoc(const std::string& title) = 0;  // > 0 on success
  virtual int StartPage() = 0;
  virtual int EndPage() = 0;
  virtual int EndDoc() = 0;
  // Called by the device during page output; false abandons the job.
  virtual void SetAbortProc(std::function<bool()> proc) = 0;
};

// How a report's job ended at its printer or file.
struct JobResult {
  bool Ok = true;
  std::string Error;    // why the job was refused or the file not written
  bool Paused = false;  // the printer's queue is stopped: the job waits in it
};

// Where reports print. The system's service prints through the platform's
// printer contexts (a printer of the system, or a PDF file for the driver
// "PDF"); tests put their own in its place.
struct PrintService {
  // The job held for one report's run; null when the entry names no printer.
  std::function<std::shared_ptr<void>(const PrinterEntry&)> OpenJob;
  // A device for the entry (inside the open job); null when none can be made.
  std::function<std::unique_ptr<PrintDevice>(const PrinterEntry&)> CreateDC;
  // Sends (or, when send is false, drops) the open job; may be empty: the job
  // then ends when it is released.
  std::function<JobResult(const std::shared_ptr<void>& job, bool send)> FinishJob;
  // Why the last job or device could not be made; may be empty.
  std::function<std::string()> LastError;
};
// An empty service restores the system's.
void SetPrintService(PrintService service);
const PrintService& CurrentPrintService();

// The printed chart, copied when the report starts, so that the report never
// reads a window that could close while it prints.
struct ReportChart {
  std::uint8_t Kind = ChartRadix;
  model::PersonRecord Person1;
  model::PersonRecord Person2;  // the partner, the transit moment, or all zero
  platform::KitDate Date;
  model::Horoscope Horoscope1;
  model::Horoscope Horoscope2;  // unused for a natal chart
  bool BlackWhite = false;
  ChartTools Tools;  // fonts and pens of the wheel, from the settings

  bool HasSecond() const { return Kind != ChartRadix; }
  ChartWheel Wheel();
};

// A copy of the chart window's persons and data sets, with tools of its own;
// black-and-white unless the settings print in colour.
ReportChart CopyChart(const ChartWindow& chart);
// The same from data sets (h2 null for a natal chart).
ReportChart MakeReportChart(std::uint8_t kind, const model::PersonRecord& person1,
                            const model::PersonRecord& person2, const model::Horoscope& h1,
                            const model::Horoscope* h2);

enum PageState : std::uint8_t { PageNone, PageBegun, PagePrinted };

// How the person line of the header reads.
enum class PersonLineKind : std::uint8_t {
  Birth,    // the name (reordered at its comma), " born on " date " at " time, " in " place
  Transit,  // the name as stored, "Transit" date " at " time, no place
};

// How a run ended.
enum class ReportOutcome : std::uint8_t {
  Printed,    // the document was ended and sent (or written)
  Cancelled,  // the user cancelled: no sheet, no file
  Refused,    // nothing was started (no printer, page too small, ...), user told
  NoDevice,   // no device context could be made for the entry
  Failed,     // the device failed a document or page call: the job is dropped
};

class ReportFrame {
 public:
  // owner: the window whose program is disabled while the report prints and that
  // owns the progress dialog (may be null).
  ReportFrame(platform::Window* owner, ReportChart chart, PrinterEntry entry);
  // The clean-up of every end: the dialog closed, a document still open (End
  // never came) abandoned with the whole job, fonts and pen released, the texts
  // file closed when the frame opened it.
  ~ReportFrame();
  ReportFrame(const ReportFrame&) = delete;
  ReportFrame& operator=(const ReportFrame&) = delete;

  // The report start: the texts file, fonts, device, geometry, document, dialog.
  // False when nothing can be printed; Outcome() says why (the user was told
  // where the page is too small).
  bool Begin();
  // The report end: the last page ended when endPage is set, then the document.
  void End(bool endPage);
  ReportOutcome Outcome() const { return outcome_; }
  // Why the printer or file failed the report, when it said; empty otherwise.
  const std::string& FailureText() const { return failureText_; }
  // The printer took the job into a stopped queue.
  bool Paused() const { return paused_; }
  // Sheets that got something on them.
  int Sheets() const { return sheets_; }
  // The name of the report's job: its title and the person's name.
  std::string JobName() const;

  // True once the user cancelled or the device failed: every section is skipped.
  bool Skipping() const;
  // The evaluation-texts file could be opened; text sections are skipped when not
  // (the user was told once, when it was opened).
  bool TextsAvailable() const { return texts_; }

  // The device context for drawing on the current page; begins the sheet (and
  // draws the owed page number) when nothing is on it yet.
  platform::DeviceContext& Canvas();
  // The device context for measuring and selecting; draws nothing.
  platform::DeviceContext& Measure() { return *Dc; }

  // The chart page: page 1 with its header, the wheel over the whole page, then
  // (when given) the drawings in the chart space the wheel left selected; then
  // the page and the document end and the rest follows in a second document of
  // the same job.
  void PrintChartPage(const std::function<void(ReportFrame&)>& afterWheel);
  // Ends the sheet of the current page when something is printed on it (the
  // text mapping and the text font selected again).
  void EndSheet();

  // Layout in device pixels.
  std::int32_t PageWidth = 0, PageHeight = 0;
  std::int32_t LeftX = 0, RightX = 0, TopY = 0, BottomY = 0, HeadY = 0;
  std::int32_t CurY = 0;
  std::uint16_t PageNo = 0;
  std::int16_t LineHeight = 0;
  std::int16_t DigitWidth = 0;
  double FontScale = 1.0;
  double PxPerCmX = 0, PxPerCmY = 0;
  std::int16_t PrintWidth = 0;
  PageState Page = PageNone;

  platform::Font HeadFont, TitleFont, TextFont, TableFont;
  platform::Pen FramePen;
  model::SettingsRecord SettingsCopy;  // its printout fonts scaled to the printer
  ReportChart Chart;
  platform::RECT ChartRect;
  PrinterEntry Entry;
  platform::DeviceContext* Dc = nullptr;  // of the current document

  // The report's title on the first page (the two-chart header).
  std::string Title;
  // Whether the report reads evaluation texts: only then is the texts file opened.
  bool UsesTexts = true;
  // Draws the first page's header below HeadY; the default is the two-chart
  // header box (title, then the lines of both persons). The natal report puts
  // its own in its place.
  std::function<void(ReportFrame&)> FirstPageHeader;
  // Person-line kind of the second person in the default header.
  PersonLineKind SecondPersonLine = PersonLineKind::Birth;

 private:
  bool OpenDevice();
  bool StartDocument();
  void ComputeGeometry();
  void InkPage();
  void DeviceFailed();
  void EndDocument();
  void FinishJob();

  platform::Window* owner_;
  std::shared_ptr<void> job_;
  std::unique_ptr<PrintDevice> device_;
  bool inDoc_ = false;
  bool dialogOpen_ = false;
  bool openedTexts_ = false;
  bool texts_ = false;
  bool failed_ = false;
  bool paused_ = false;
  int sheets_ = 0;
  std::string failureText_;
  ReportOutcome outcome_ = ReportOutcome::Refused;
};

// --- Frame routines

// TextOut at (x, y) with the current font, colour and alignment; the low 16 bits
// of the position are used. Nothing for an empty text.
void PrintTextAt(ReportFrame& f, std::int32_t x, std::int32_t y, std::string_view s);
// The colour chosen with one of the frame's four printout fonts (head, title,
// text, table) when the report prints in colour; black otherwise.
platform::COLORREF PrintFontColor(const ReportFrame& f, const platform::Font& font);
// Selects the font and takes LineHeight from the extent of "f" and DigitWidth
// from that of "0123456789" divided by 10; one of the frame's fonts brings its
// colour (PrintFontColor) with it.
void SelectPrintFont(ReportFrame& f, const platform::Font& font);
// lfHeight and lfWidth times the scale, rounded half to even.
void ScalePrintFont(double scale, platform::LOGFONT& font);
// The page start: reuses a begun page that holds nothing; otherwise ends a
// printed one, counts the page and gives it its header (page 1) or its number.
void StartPrintPage(ReportFrame& f);
// Ends the current page when something is printed on it.
void EndPrintPage(ReportFrame& f);
// EndPrintPage, then StartPrintPage.
void PageBreak(ReportFrame& f);
// A section heading in the title font: a new page first when the estimated
// height of the text that follows (followingText characters) does not fit and
// less than 6 cm are left; an empty line above it (not at the top of a page)
// and one under it.
void PrintSectionHeading(ReportFrame& f, std::string_view s, std::size_t followingText);
// The same, estimating from the evaluation text in model::TextBuffer.
void PrintSectionHeading(ReportFrame& f, std::string_view s);
// Width of the text's extent on the device with the current font.
std::uint16_t PrintTextWidth(ReportFrame& f, std::string_view s);

// The pieces of a person line: the name (reordered at its first comma for a
// birth), the date-and-time piece and the place piece (empty for a transit).
struct PersonLinePieces {
  std::string Name;
  std::string DateTime;
  std::string Place;
};
PersonLinePieces PersonLineOf(const model::PersonRecord& person, PersonLineKind kind);
// "Doe, John" as "John Doe": the text after the first comma and the blanks that
// follow it, a blank, the text before the comma; a name without comma as it is.
std::string ReorderedName(std::string_view name);
// The birth time in the program's time format with " SZ", " DSZ" or " GMT" for
// summer time, war time and GMT.
std::string BirthTimeText(const model::PersonRecord& person);
std::string BirthDateText(const model::PersonRecord& person);
// Where a person line's pieces go: each at its column (the name two digits in,
// the date at 4.5 cm, the place at 12.5 cm) or, when the piece before it reaches
// that far, a blank after it. A place that would pass the right edge goes on a
// line of its own under the date (Lines 2).
struct PersonLineLayout {
  std::int32_t NameX = 0, DateTimeX = 0, PlaceX = 0;
  int Lines = 1;
};
PersonLineLayout LayOutPersonLine(ReportFrame& f, const PersonLinePieces& p);
// Prints a person line as laid out and advances its lines.
void PrintPersonLine(ReportFrame& f, const model::PersonRecord& person, PersonLineKind kind);
// The lines a person line takes.
int PersonLineLines(ReportFrame& f, const model::PersonRecord& person, PersonLineKind kind);

// --- A whole run

// Runs the report: reads the printer entry, begins the frame, calls the
// sections, ends the report. When no printer is set up, or the printer cannot
// be used, fails or refuses the job, the user is told why and offered the PDF
// file instead (asked again before an existing one is replaced; the report then
// starts again on it). A report with no section chosen prints nothing and says
// so (Refused); a job taken into a stopped queue is told. endPage tells the end
// whether to end the last page.
using ReportSections = std::function<void(ReportFrame&)>;
struct ReportRequest {
  platform::Window* Owner = nullptr;
  std::string Title;  // of the first page's header box (two-chart reports)
  PersonLineKind SecondPersonLine = PersonLineKind::Birth;
  ReportSections Sections;
  std::function<bool(const ReportFrame&)> EndPage;  // default: always
  bool UsesTexts = true;
};
ReportOutcome RunReport(const ReportRequest& request, const ReportChart& chart);
// The PDF file offered when the printer cannot be used.
std::string FallbackPdfPath();

}  // namespace app
