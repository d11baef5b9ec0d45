// Printing: a device context on a printer of the system (a CUPS queue) or on a
// PDF file, with the document and page calls and an abort procedure.
//
// Both draw into a PDF. A printer's is a temporary file laid out for the queue's
// paper and least margins, sent to CUPS as one job when the output is finished;
// a refused job is a failure, with its reason in LastPrintError. A PDF file
// takes the place of an old one only when it is complete.
//
// A page begins at StartPage; StartPage on a page that was begun and not ended
// adds no sheet. EndDoc finishes the job; a document with no page produces no
// job and no file. The abort procedure runs at every StartPage, EndPage and
// EndDoc; when it returns false the job is abandoned (nothing is sent, an old
// PDF file stays as it was, and no file is left that the job made) and the
// document calls fail from then on.
//
// A report that ends its document and starts another on a new context for the
// same printer entry holds a PrintJob for its run: the documents then go into
// one file or one printer job, their pages in order.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/painterdc.h"

namespace platform {

// Results of the document calls.
constexpr int SP_ERROR = -1;
constexpr int SP_APPABORT = -2;

// The driver name of a device entry that prints into a PDF file; the port is the
// file's path ("PDF file,PDF,/home/me/chart.pdf").
inline constexpr const char* kPdfDriver = "PDF";

struct PageSetup {
  std::string paper = "A4";  // "A4", "A5", "Letter" or "Legal"
  // False when the setup named no paper: a printer then prints on its queue's own.
  bool paperChosen = true;
  bool landscape = false;
  int pdfResolution = 300;  // pixels per inch of a PDF file
};

class PrinterDC : public PainterDC {
 public:
  using AbortProc = std::function<bool(PrinterDC& dc, int code)>;

  ~PrinterDC() override;  // a document still open is abandoned

  int StartDoc(const std::string& title);  // > 0 on success
  int StartPage();
  int EndPage();
  int EndDoc();
  int AbortDoc();
  // The SETABORTPROC escape.
  void SetAbortProc(AbortProc proc) { abortProc_ = std::move(proc); }

  bool IsPdf() const;
  const std::string& OutputFile() const;       // the PDF's path, empty for a printer
  int PagesPrinted() const { return pages_; }  // pages begun by this context's documents

  // What CreateDC builds on: a file or printer, shared with the PrintJob that
  // holds it, if any.
  struct Target;
  explicit PrinterDC(std::shared_ptr<Target> target);

 private:
  bool Aborted(int code);
  void Abandon();

  std::shared_ptr<Target> target_;
  AbortProc abortProc_;
  bool inDoc_ = false;
  int pages_ = 0;
};

// How a job ended.
struct PrintResult {
  bool ok = true;       // the file was written, or the printer took the job
  std::string error;    // why not (windows-1252); empty when the job was abandoned
  int jobId = 0;        // the printer's job, 0 for a file or when nothing was sent
  bool paused = false;  // the printer's queue is stopped: the job waits in it
};

// One print job for the run of a report. While it lives, every context that
// CreateDC makes for its printer entry prints into it, and each document ended
// on such a context leaves the job open for the next one; the job is finished
// (the PDF file complete, the printer job sent) at Finish, or when the PrintJob
// ends. A
// document abandoned by its abort procedure, by AbortDoc or by its context's
// end drops the whole job: no file is left, and later documents fail.
class PrintJob {
 public:
  // Without a setup, the one of ReadPageSetup.
  PrintJob(const std::string& driver, const std::string& device, const std::string& port,
           const PageSetup& setup);
  PrintJob(const std::string& driver, const std::string& device, const std::string& port);
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // False when the entry names no printer (as CreateDC returns none then).
  bool IsOpen() const { return target_ != nullptr; }
  int Pages() const;  // sheets begun so far
  // Finishes the job once; later calls give the same result. A job without a
  // sheet sends nothing and is ok.
  PrintResult Finish();
  // Drops the job: nothing is sent, and no file is left that it made.
  void Abandon();

 private:
  PrintResult End(bool send);

  std::shared_ptr<PrinterDC::Target> target_;
  PrintResult result_;
};

// The paper and orientation the printer setup chose: WIN.INI section "windows",
// keys "paper" (default "A4", not chosen) and "orientation" ("portrait" or
// "landscape").
PageSetup ReadPageSetup();
bool WritePageSetup(const PageSetup& setup);

// A printer context for a device entry's pieces: driver kPdfDriver prints into
// the file named by port; any other driver names a printer of the system by its
// device name. Null when that printer does not exist (or the port is empty).
// Without a setup, the one of ReadPageSetup. While a PrintJob for the same file
// or printer lives, the context prints into that job (with the job's setup).
std::unique_ptr<PrinterDC> CreateDC(const std::string& driver, const std::string& device,
                                    const std::string& port, const PageSetup& setup);
std::unique_ptr<PrinterDC> CreateDC(const std::string& driver, const std::string& device,
                                    const std::string& port);
// A PDF file context.
std::unique_ptr<PrinterDC> CreatePdfDC(const std::string& path, const PageSetup& setup = {});
// The WIN.INI entry "windows"/"device" split at its commas into device, driver
// and port; false unless all three pieces are there.
bool SplitDeviceEntry(const std::string& entry, std::string& device, std::string& driver,
                      std::string& port);
// CreateDC from the WIN.INI entry "windows"/"device".
std::unique_ptr<PrinterDC> CreateDefaultPrinterDC();

// The names of the system's printers, and its default printer ("" for none).
std::vector<std::string> SystemPrinters();
std::string DefaultSystemPrinter();

// What a printer of the system prints on, and whether its queue is stopped.
struct SystemPrinterState {
  bool found = false;
  std::string error;  // why not found
  std::string paper;  // the queue's default paper among the setup's, or ""
  bool paused = false;
};
SystemPrinterState QuerySystemPrinter(const std::string& name);

// Why the last context, job or printer list could not be made or finished
// (windows-1252); empty when nothing failed.
std::string LastPrintError();

}  // namespace platform
