#include "platform/ui/printerdc.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cctype>

#include "platform/base/profile.h"
#include "platform/ui/codepage.h"

namespace platform {

// The file or printer a context draws on. A context of its own holds the only
// reference; a PrintJob and the contexts made while it lives share one.
struct PrinterDC::Target {
  std::unique_ptr<QPrinter> printer;
  QPainter painter;
  bool pdf = false;
  std::string path;
  std::string key;   // what CreateDC finds a job by
  bool job = false;  // held by a PrintJob: EndDoc leaves it open
  int pages = 0;     // sheets begun since the output was opened
  bool inPage = false;
  bool failed = false;  // abandoned, or the job has ended
  bool ended = false;   // the job is finished: its file is no context's to remove
};

namespace {

QPageSize::PageSizeId PaperOf(const std::string& name) {
  std::string n;
  for (char c : name) n.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (n == "a5") return QPageSize::A5;
  if (n == "letter") return QPageSize::Letter;
  if (n == "legal") return QPageSize::Legal;
  return QPageSize::A4;
}

void ApplySetup(QPrinter& printer, const PageSetup& setup) {
  printer.setPageSize(QPageSize(PaperOf(setup.paper)));
  printer.setPageOrientation(setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

bool EqualsNoCase(const std::string& a, const char* b) {
  std::string lb(b);
  return a.size() == lb.size() && std::equal(a.begin(), a.end(), lb.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool IsPdfDriver(const std::string& driver) { return EqualsNoCase(Trim(driver), kPdfDriver); }

// A file is known by its path, a printer by its name.
std::string TargetKey(const std::string& driver, const std::string& device,
                      const std::string& port) {
  return IsPdfDriver(driver) ? "file:" + Trim(port) : "printer:" + Trim(device);
}

// The targets of the live print jobs, the latest last.
std::vector<std::shared_ptr<PrinterDC::Target>>& Jobs() {
  static std::vector<std::shared_ptr<PrinterDC::Target>> jobs;
  return jobs;
}

std::shared_ptr<PrinterDC::Target> JobFor(const std::string& key) {
  auto& jobs = Jobs();
  for (auto it = jobs.rbegin(); it != jobs.rend(); ++it) {
    if ((*it)->key == key) return *it;
  }
  return nullptr;
}

std::shared_ptr<PrinterDC::Target> PdfTarget(const std::string& path, const PageSetup& setup) {
  if (path.empty()) return nullptr;
  auto t = std::make_shared<PrinterDC::Target>();
  t->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  t->printer->setOutputFormat(QPrinter::PdfFormat);
  t->printer->setOutputFileName(QString::fromStdString(path));
  t->printer->setResolution(setup.pdfResolution > 0 ? setup.pdfResolution : 300);
  ApplySetup(*t->printer, setup);
  t->printer->setFullPage(true);
  t->printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  t->pdf = true;
  t->path = path;
  return t;
}

std::shared_ptr<PrinterDC::Target> NewTarget(const std::string& driver, const std::string& device,
                                             const std::string& port, const PageSetup& setup) {
  std::shared_ptr<PrinterDC::Target> t;
  if (IsPdfDriver(driver)) {
    t = PdfTarget(Trim(port), setup);
  } else {
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(Trim(device)));
    if (info.isNull()) return nullptr;
    t = std::make_shared<PrinterDC::Target>();
    t->printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (!t->printer->isValid()) return nullptr;
    ApplySetup(*t->printer, setup);
  }
  if (t) t->key = TargetKey(driver, device, port);
  return t;
}

}  // namespace

PrinterDC::PrinterDC(std::shared_ptr<Target> target)
    : PainterDC(target->printer->width(), target->printer->height(), target->printer->logicalDpiX(),
                target->printer->logicalDpiY()),
      target_(std::move(target)) {}

PrinterDC::~PrinterDC() {
  if (inDoc_) Abandon();
}

bool PrinterDC::IsPdf() const { return target_->pdf; }
const std::string& PrinterDC::OutputFile() const { return target_->path; }

bool PrinterDC::Aborted(int code) {
  if (target_->failed) return true;
  if (abortProc_ && !abortProc_(*this, code)) {
    Abandon();
    return true;
  }
  return false;
}

// Ends the job without finishing it: the printer drops it, a PDF file goes.
void PrinterDC::Abandon() {
  SetPainter(nullptr);
  Target& t = *target_;
  inDoc_ = false;
  if (t.ended) return;
  if (t.painter.isActive()) {
    t.printer->abort();
    t.painter.end();
  }
  if (t.pdf && t.pages > 0) QFile::remove(QString::fromStdString(t.path));
  t.inPage = false;
  t.failed = true;
}

int PrinterDC::StartDoc(const std::string& title) {
  if (inDoc_) return SP_ERROR;
  Target& t = *target_;
  if (t.job) {
    if (t.failed) return SP_ERROR;  // the job was dropped
  } else {
    t.failed = false;
    t.pages = 0;
  }
  pages_ = 0;
  if (!t.painter.isActive()) t.printer->setDocName(FromCp1252(title));
  inDoc_ = true;
  return 1;
}

int PrinterDC::StartPage() {
  if (!inDoc_ || target_->failed) return SP_ERROR;
  Target& t = *target_;
  if (t.inPage) return 1;  // the page begun last is still open: no new sheet
  if (Aborted(0)) return SP_APPABORT;
  if (!t.painter.isActive()) {
    if (!t.painter.begin(t.printer.get())) {
      inDoc_ = false;
      t.failed = true;
      return SP_ERROR;
    }
  } else if (!t.printer->newPage()) {
    Abandon();
    return SP_ERROR;
  }
  ++t.pages;
  ++pages_;
  t.inPage = true;
  SetPainter(&t.painter);
  return 1;
}

int PrinterDC::EndPage() {
  if (!inDoc_ || target_->failed) return SP_ERROR;
  if (Aborted(0)) return SP_APPABORT;
  target_->inPage = false;
  SetPainter(nullptr);  // drawing between pages goes nowhere
  return 1;
}

// In a job the output stays open for the job's next document, whose first page
// is a new sheet.
int PrinterDC::EndDoc() {
  if (!inDoc_ || target_->failed) return SP_ERROR;
  if (Aborted(0)) return SP_APPABORT;
  Target& t = *target_;
  SetPainter(nullptr);
  if (!t.job && t.painter.isActive()) t.painter.end();
  inDoc_ = false;
  t.inPage = false;
  return 1;
}

int PrinterDC::AbortDoc() {
  if (!inDoc_) return SP_ERROR;
  Abandon();
  return 1;
}

// --- PrintJob

PrintJob::PrintJob(const std::string& driver, const std::string& device, const std::string& port,
                   const PageSetup& setup)
    : target_(NewTarget(driver, device, port, setup)) {
  if (!target_) return;
  target_->job = true;
  Jobs().push_back(target_);
}

PrintJob::PrintJob(const std::string& driver, const std::string& device, const std::string& port)
    : PrintJob(driver, device, port, ReadPageSetup()) {}

// A context that outlives its job can print no more into it.
PrintJob::~PrintJob() {
  if (!target_) return;
  auto& jobs = Jobs();
  jobs.erase(std::remove(jobs.begin(), jobs.end(), target_), jobs.end());
  if (target_->painter.isActive()) target_->painter.end();
  target_->inPage = false;
  target_->failed = true;
  target_->ended = true;
}

int PrintJob::Pages() const { return target_ ? target_->pages : 0; }

// --- Creating contexts

std::unique_ptr<PrinterDC> CreatePdfDC(const std::string& path, const PageSetup& setup) {
  auto t = PdfTarget(path, setup);
  if (!t) return nullptr;
  t->key = TargetKey(kPdfDriver, std::string(), path);
  return std::make_unique<PrinterDC>(std::move(t));
}

std::unique_ptr<PrinterDC> CreateDC(const std::string& driver, const std::string& device,
                                    const std::string& port, const PageSetup& setup) {
  if (auto job = JobFor(TargetKey(driver, device, port))) return std::make_unique<PrinterDC>(job);
  auto t = NewTarget(driver, device, port, setup);
  if (!t) return nullptr;
  return std::make_unique<PrinterDC>(std::move(t));
}

bool SplitDeviceEntry(const std::string& entry, std::string& device, std::string& driver,
                      std::string& port) {
  const auto c1 = entry.find(',');
  const auto c2 = c1 == std::string::npos ? std::string::npos : entry.find(',', c1 + 1);
  if (c2 == std::string::npos) {
    device = driver = port = std::string();
    return false;
  }
  device = Trim(entry.substr(0, c1));
  driver = Trim(entry.substr(c1 + 1, c2 - c1 - 1));
  port = Trim(entry.substr(c2 + 1));
  return !device.empty() && !driver.empty() && !port.empty();
}

std::unique_ptr<PrinterDC> CreateDC(const std::string& driver, const std::string& device,
                                    const std::string& port) {
  return CreateDC(driver, device, port, ReadPageSetup());
}

std::unique_ptr<PrinterDC> CreateDefaultPrinterDC() {
  char buffer[256];
  GetProfileString("windows", "device", ",,,", buffer, sizeof buffer);
  std::string device, driver, port;
  if (!SplitDeviceEntry(buffer, device, driver, port)) return nullptr;
  return CreateDC(driver, device, port);
}

PageSetup ReadPageSetup() {
  PageSetup setup;
  char buffer[64];
  GetProfileString("windows", "paper", "A4", buffer, sizeof buffer);
  setup.paper = Trim(buffer);
  GetProfileString("windows", "orientation", "portrait", buffer, sizeof buffer);
  setup.landscape = EqualsNoCase(Trim(buffer), "landscape");
  return setup;
}

bool WritePageSetup(const PageSetup& setup) {
  return WriteProfileString("windows", "paper", setup.paper.c_str()) &&
         WriteProfileString("windows", "orientation", setup.landscape ? "landscape" : "portrait");
}

std::vector<std::string> SystemPrinters() {
  std::vector<std::string> names;
  for (const QString& n : QPrinterInfo::availablePrinterNames()) names.push_back(ToCp1252(n));
  return names;
}

std::string DefaultSystemPrinter() { return ToCp1252(QPrinterInfo::defaultPrinterName()); }

}  // namespace platform
