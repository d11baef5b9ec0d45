// Printing: a device context on a printer of the system (through Qt's print
// service) or on a PDF file, with the document and page calls and an abort
// procedure.
//
// A page begins at StartPage; StartPage on a page that was begun and not ended
// adds no sheet. EndDoc finishes the job; a document with no page produces no
// job and no file. The abort procedure runs at every StartPage, EndPage and
// EndDoc; when it returns false the job is abandoned (a PDF file is removed, a
// printer job aborted) and the document calls fail from then on.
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

// One print job for the run of a report. While it lives, every context that
// CreateDC makes for its printer entry prints into it, and each document ended
// on such a context leaves the job open for the next one; the job is finished
// (the PDF file complete, the printer job sent) when the PrintJob ends. A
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

 private:
  std::shared_ptr<PrinterDC::Target> target_;
};

// The paper and orientation the printer setup chose: WIN.INI section "windows",
// keys "paper" (default "A4") and "orientation" ("portrait" or "landscape").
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

}  // namespace platform
