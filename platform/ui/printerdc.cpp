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

struct PrinterDC::Target {
  std::unique_ptr<QPrinter> printer;
  QPainter painter;
  bool pdf = false;
  std::string path;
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

}  // namespace

PrinterDC::PrinterDC(std::unique_ptr<Target> target)
    : PainterDC(target->printer->width(), target->printer->height(),
                target->printer->logicalDpiX(), target->printer->logicalDpiY()),
      target_(std::move(target)) {}

PrinterDC::~PrinterDC() {
  if (inDoc_) Abandon();
}

bool PrinterDC::IsPdf() const { return target_->pdf; }
const std::string& PrinterDC::OutputFile() const { return target_->path; }

bool PrinterDC::Aborted(int code) {
  if (failed_) return true;
  if (abortProc_ && !abortProc_(*this, code)) {
    Abandon();
    return true;
  }
  return false;
}

// Ends the job without finishing it: the printer drops it, a PDF file goes.
void PrinterDC::Abandon() {
  SetPainter(nullptr);
  if (target_->painter.isActive()) {
    target_->printer->abort();
    target_->painter.end();
  }
  if (target_->pdf && pages_ > 0) QFile::remove(QString::fromStdString(target_->path));
  inDoc_ = false;
  inPage_ = false;
  failed_ = true;
}

int PrinterDC::StartDoc(const std::string& title) {
  if (inDoc_) return SP_ERROR;
  failed_ = false;
  pages_ = 0;
  title_ = title;
  target_->printer->setDocName(FromCp1252(title));
  inDoc_ = true;
  return 1;
}

int PrinterDC::StartPage() {
  if (!inDoc_ || failed_) return SP_ERROR;
  if (inPage_) return 1;  // the page begun last is still open: no new sheet
  if (Aborted(0)) return SP_APPABORT;
  if (pages_ == 0) {
    if (!target_->painter.begin(target_->printer.get())) {
      inDoc_ = false;
      failed_ = true;
      return SP_ERROR;
    }
  } else if (!target_->printer->newPage()) {
    Abandon();
    return SP_ERROR;
  }
  ++pages_;
  inPage_ = true;
  SetPainter(&target_->painter);
  return 1;
}

int PrinterDC::EndPage() {
  if (!inDoc_ || failed_) return SP_ERROR;
  if (Aborted(0)) return SP_APPABORT;
  inPage_ = false;
  SetPainter(nullptr);  // drawing between pages goes nowhere
  return 1;
}

int PrinterDC::EndDoc() {
  if (!inDoc_ || failed_) return SP_ERROR;
  if (Aborted(0)) return SP_APPABORT;
  SetPainter(nullptr);
  if (target_->painter.isActive()) target_->painter.end();
  inDoc_ = false;
  inPage_ = false;
  return 1;
}

int PrinterDC::AbortDoc() {
  if (!inDoc_) return SP_ERROR;
  Abandon();
  return 1;
}

std::unique_ptr<PrinterDC> CreatePdfDC(const std::string& path, const PageSetup& setup) {
  if (path.empty()) return nullptr;
  auto t = std::make_unique<PrinterDC::Target>();
  t->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  t->printer->setOutputFormat(QPrinter::PdfFormat);
  t->printer->setOutputFileName(QString::fromStdString(path));
  t->printer->setResolution(setup.pdfResolution > 0 ? setup.pdfResolution : 300);
  ApplySetup(*t->printer, setup);
  t->printer->setFullPage(true);
  t->printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  t->pdf = true;
  t->path = path;
  return std::make_unique<PrinterDC>(std::move(t));
}

std::unique_ptr<PrinterDC> CreateDC(const std::string& driver, const std::string& device,
                                    const std::string& port, const PageSetup& setup) {
  if (EqualsNoCase(Trim(driver), kPdfDriver)) return CreatePdfDC(Trim(port), setup);
  const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(Trim(device)));
  if (info.isNull()) return nullptr;
  auto t = std::make_unique<PrinterDC::Target>();
  t->printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  if (!t->printer->isValid()) return nullptr;
  ApplySetup(*t->printer, setup);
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
