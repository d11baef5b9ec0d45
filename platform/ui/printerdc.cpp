#include "platform/ui/printerdc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <cctype>

#include "platform/base/profile.h"
#include "platform/ui/codepage.h"
#include "platform/ui/cupsqueues.h"

namespace platform {

// The file or printer a context draws on. A context of its own holds the only
// reference; a PrintJob and the contexts made while it lives share one.
//
// Both draw into a PDF: a PDF entry's file, or for a printer a temporary file
// laid out for the printer's paper and least margins, sent to CUPS as one job
// when the output is finished. A PDF file that is a regular file (or none yet)
// is written beside it and takes its place only when complete; a path that
// names no regular file (a device) is written into directly and never removed.
struct PrinterDC::Target {
  std::unique_ptr<QFileDevice> file;
  std::unique_ptr<QPdfWriter> writer;
  QPainter painter;
  bool pdf = false;
  std::string path;   // the PDF entry's file, empty for a printer
  std::string queue;  // the printer's CUPS name (UTF-8), empty for a PDF file
  std::string media;  // the PWG name of the paper sent with the job
  std::string title;  // the job's name, windows-1252
  std::string key;    // what CreateDC finds a job by
  bool job = false;   // held by a PrintJob: EndDoc leaves it open
  int pages = 0;      // sheets begun since the output was opened
  bool inPage = false;
  bool failed = false;  // abandoned, or the job has ended
  bool ended = false;   // the job is finished: its file is no context's to remove
  int jobId = 0;        // the CUPS job it became
  bool paused = false;  // the printer's queue was stopped when the job arrived
};

namespace {

std::string& LastError() {
  static std::string error;
  return error;
}

// Case does not matter; an empty or unknown name gives A4.
QPageSize::PageSizeId PaperOf(const std::string& name) {
  std::string n;
  for (char c : name) n.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (n == "a5") return QPageSize::A5;
  if (n == "letter") return QPageSize::Letter;
  if (n == "legal") return QPageSize::Legal;
  return QPageSize::A4;
}

// The setup's paper and orientation; the drawing area is the page less the
// margins (millimetres of the portrait sheet: left, top, right, bottom).
void ApplySetup(QPdfWriter& writer, const PageSetup& setup, const QMarginsF& portrait) {
  QMarginsF m = portrait;
  // A landscape page is the portrait sheet turned a quarter to the left.
  if (setup.landscape)
    m = QMarginsF(portrait.top(), portrait.right(), portrait.bottom(), portrait.left());
  writer.setResolution(setup.pdfResolution > 0 ? setup.pdfResolution : 300);
  writer.setPageLayout(QPageLayout(QPageSize(PaperOf(setup.paper)),
                                   setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                   m, QPageLayout::Millimeter));
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  // For blank text the substr below would start at npos and throw.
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
  // The prefix keeps a printer from matching a file of the same name. Paths are compared as
  // written, so "a.pdf" and "./a.pdf" are two targets.
  return IsPdfDriver(driver) ? "file:" + Trim(port) : "printer:" + Trim(device);
}

// The targets of the live print jobs, the latest last.
std::vector<std::shared_ptr<PrinterDC::Target>>& Jobs() {
  static std::vector<std::shared_ptr<PrinterDC::Target>> jobs;
  return jobs;
}

std::shared_ptr<PrinterDC::Target> JobFor(const std::string& key) {
  auto& jobs = Jobs();
  // Searched from the back, so of two live jobs with the same key the one begun later gets the new
  // contexts.
  for (auto it = jobs.rbegin(); it != jobs.rend(); ++it) {
    if ((*it)->key == key) return *it;
  }
  return nullptr;
}

std::shared_ptr<PrinterDC::Target> PdfTarget(const std::string& path, const PageSetup& setup) {
  if (path.empty()) return nullptr;
  auto t = std::make_shared<PrinterDC::Target>();
  const QString name = QString::fromStdString(path);
  const QFileInfo info(name);
  if (info.exists() && !info.isFile())
    t->file = std::make_unique<QFile>(name);
  else
    t->file = std::make_unique<QSaveFile>(name);
  t->writer = std::make_unique<QPdfWriter>(t->file.get());
  ApplySetup(*t->writer, setup, QMarginsF());
  t->pdf = true;
  t->path = path;
  return t;
}

// A printer of CUPS: its paper, unless the setup chose one, and its least margins.
std::shared_ptr<PrinterDC::Target> PrinterTarget(const std::string& device,
                                                 const PageSetup& setup) {
  const std::string queue = FromCp1252(device).toStdString();
  const CupsQueue q = QueryCupsQueue(queue);
  if (!q.found) {
    LastError() = ToCp1252(QString::fromStdString(q.error));
    return nullptr;
  }
  PageSetup s = setup;
  const std::string own = PaperOfSize(q.widthMm, q.heightMm);
  if (!setup.paperChosen && !own.empty()) s.paper = own;
  auto t = std::make_shared<PrinterDC::Target>();
  t->file = std::make_unique<QTemporaryFile>(QDir::tempPath() + "/veroz-XXXXXX.pdf");
  t->writer = std::make_unique<QPdfWriter>(t->file.get());
  ApplySetup(*t->writer, s, QMarginsF(q.leftMm, q.topMm, q.rightMm, q.bottomMm));
  t->queue = queue;
  t->media = PwgMediaOf(s.paper);
  return t;
}

std::shared_ptr<PrinterDC::Target> NewTarget(const std::string& driver, const std::string& device,
                                             const std::string& port, const PageSetup& setup) {
  LastError().clear();
  std::shared_ptr<PrinterDC::Target> t =
      IsPdfDriver(driver) ? PdfTarget(Trim(port), setup) : PrinterTarget(Trim(device), setup);
  if (t) t->key = TargetKey(driver, device, port);
  return t;
}

// Opens the file and the painter on it, at the first sheet.
bool OpenOutput(PrinterDC::Target& t) {
  if (!t.file->open(QIODevice::WriteOnly)) {
    LastError() = ToCp1252(t.file->errorString());
    return false;
  }
  if (!t.painter.begin(t.writer.get())) {
    LastError() = "The PDF cannot be written.";
    t.file->close();
    return false;
  }
  return true;
}

// Ends the painter and the file. Kept, the file takes its place (or goes to the
// printer); not kept, only what the output itself made goes.
bool CloseOutput(PrinterDC::Target& t, bool keep) {
  if (!t.painter.isActive() && !t.file->isOpen()) return true;
  if (t.painter.isActive()) t.painter.end();
  bool ok = true;
  if (auto* save = dynamic_cast<QSaveFile*>(t.file.get())) {
    if (!keep) save->cancelWriting();
    ok = save->commit() || !keep;
    if (!ok) LastError() = ToCp1252(save->errorString());
    return ok;
  }
  t.file->flush();
  if (keep && t.file->error() != QFileDevice::NoError) {
    LastError() = ToCp1252(t.file->errorString());
    ok = false;
  }
  if (t.queue.empty()) {
    t.file->close();
    return ok;
  }
  // A printer's temporary file.
  if (ok && keep) {
    const CupsSubmission s = SubmitPdf(t.queue, t.file->fileName().toStdString(),
                                       FromCp1252(t.title).toStdString(), t.media);
    if (s.jobId == 0) {
      LastError() = ToCp1252(QString::fromStdString(s.error));
      ok = false;
    }
    t.jobId = s.jobId;
    t.paused = s.paused;
  }
  t.file->close();
  static_cast<QTemporaryFile*>(t.file.get())->remove();
  return ok;
}

}  // namespace

PrinterDC::PrinterDC(std::shared_ptr<Target> target)
    : PainterDC(target->writer->width(), target->writer->height(), target->writer->logicalDpiX(),
                target->writer->logicalDpiY()),
      target_(std::move(target)) {}

PrinterDC::~PrinterDC() {
  if (inDoc_) Abandon();
}

bool PrinterDC::IsPdf() const { return target_->pdf; }
const std::string& PrinterDC::OutputFile() const { return target_->path; }

// True means the caller must stop. A target that has already failed is reported without asking the
// procedure again; with no procedure set, printing goes on.
bool PrinterDC::Aborted(int code) {
  if (target_->failed) return true;
  if (abortProc_ && !abortProc_(*this, code)) {
    Abandon();
    return true;
  }
  return false;
}

// Ends the job without finishing it: nothing goes to the printer, and no file
// is left that the job made.
void PrinterDC::Abandon() {
  SetPainter(nullptr);
  Target& t = *target_;
  inDoc_ = false;
  if (t.ended) return;
  CloseOutput(t, false);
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
  if (!t.painter.isActive() && !title.empty()) {
    t.title = title;
    t.writer->setTitle(FromCp1252(title));
  }
  inDoc_ = true;
  return 1;
}

int PrinterDC::StartPage() {
  if (!inDoc_ || target_->failed) return SP_ERROR;
  Target& t = *target_;
  if (t.inPage) return 1;  // the page begun last is still open: no new sheet
  if (Aborted(0)) return SP_APPABORT;
  if (!t.painter.isActive()) {
    if (!OpenOutput(t)) {
      inDoc_ = false;
      t.failed = true;
      return SP_ERROR;
    }
  } else if (!t.writer->newPage()) {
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
  // No sheet is fed here; the next StartPage does that, so the last page is not followed by a
  // blank one.
  target_->inPage = false;
  SetPainter(nullptr);  // drawing between pages goes nowhere
  return 1;
}

// In a job the output stays open for the job's next document, whose first page
// is a new sheet. Otherwise the output is finished: the file complete, or the
// printer's job sent; SP_ERROR when that fails (LastPrintError says why).
int PrinterDC::EndDoc() {
  if (!inDoc_ || target_->failed) return SP_ERROR;
  if (Aborted(0)) return SP_APPABORT;
  Target& t = *target_;
  SetPainter(nullptr);
  inDoc_ = false;
  t.inPage = false;
  if (!t.job && !CloseOutput(t, true)) {
    t.failed = true;
    return SP_ERROR;
  }
  return 1;
}

// Within a job this fails the shared target, so later documents of the job fail too.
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

PrintJob::~PrintJob() { Finish(); }

PrintResult PrintJob::Finish() { return End(true); }
void PrintJob::Abandon() { End(false); }

// A context that outlives its job can print no more into it.
PrintResult PrintJob::End(bool send) {
  PrintResult r;
  if (!target_) return r;
  PrinterDC::Target& t = *target_;
  if (t.ended) return result_;
  auto& jobs = Jobs();
  jobs.erase(std::remove(jobs.begin(), jobs.end(), target_), jobs.end());
  LastError().clear();
  if (t.failed) {
    r.ok = false;
  } else if (!CloseOutput(t, send)) {
    r.ok = false;
    r.error = LastError();
  } else {
    r.ok = send;
  }
  r.jobId = t.jobId;
  r.paused = t.paused;
  t.inPage = false;
  t.failed = true;
  t.ended = true;
  result_ = r;
  return r;
}

int PrintJob::Pages() const { return target_ ? target_->pages : 0; }

// --- Creating contexts

std::unique_ptr<PrinterDC> CreatePdfDC(const std::string& path, const PageSetup& setup) {
  // Does not look for a live job, so the context always has an output of its own.
  auto t = PdfTarget(path, setup);
  if (!t) return nullptr;
  t->key = TargetKey(kPdfDriver, std::string(), path);
  return std::make_unique<PrinterDC>(std::move(t));
}

std::unique_ptr<PrinterDC> CreateDC(const std::string& driver, const std::string& device,
                                    const std::string& port, const PageSetup& setup) {
  // A job already dropped is still found, and StartDoc on the new context then fails.
  if (auto job = JobFor(TargetKey(driver, device, port))) return std::make_unique<PrinterDC>(job);
  auto t = NewTarget(driver, device, port, setup);
  if (!t) return nullptr;
  return std::make_unique<PrinterDC>(std::move(t));
}

bool SplitDeviceEntry(const std::string& entry, std::string& device, std::string& driver,
                      std::string& port) {
  const auto c1 = entry.find(',');
  // Only the first two commas split, so the port may contain more: "P,PDF,/tmp/a,b.pdf" gives the
  // port "/tmp/a,b.pdf".
  const auto c2 = c1 == std::string::npos ? std::string::npos : entry.find(',', c1 + 1);
  if (c2 == std::string::npos) {
    device = driver = port = std::string();
    return false;
  }
  device = Trim(entry.substr(0, c1));
  driver = Trim(entry.substr(c1 + 1, c2 - c1 - 1));
  port = Trim(entry.substr(c2 + 1));
  // The pieces are filled in even when one is empty and the result is false.
  return !device.empty() && !driver.empty() && !port.empty();
}

std::unique_ptr<PrinterDC> CreateDC(const std::string& driver, const std::string& device,
                                    const std::string& port) {
  return CreateDC(driver, device, port, ReadPageSetup());
}

std::unique_ptr<PrinterDC> CreateDefaultPrinterDC() {
  char buffer[256];
  // Without an entry the default splits into an empty device and driver, which SplitDeviceEntry
  // rejects, so the result is null.
  GetProfileString("windows", "device", ",,,", buffer, sizeof buffer);
  std::string device, driver, port;
  if (!SplitDeviceEntry(buffer, device, driver, port)) return nullptr;
  return CreateDC(driver, device, port);
}

PageSetup ReadPageSetup() {
  PageSetup setup;
  char buffer[64];
  GetProfileString("windows", "paper", "", buffer, sizeof buffer);
  setup.paper = Trim(buffer);
  setup.paperChosen = !setup.paper.empty();
  if (!setup.paperChosen) setup.paper = "A4";
  GetProfileString("windows", "orientation", "portrait", buffer, sizeof buffer);
  setup.landscape = EqualsNoCase(Trim(buffer), "landscape");
  return setup;
}

bool WritePageSetup(const PageSetup& setup) {
  // If the paper cannot be written, the orientation is not tried.
  return WriteProfileString("windows", "paper", setup.paper.c_str()) &&
         WriteProfileString("windows", "orientation", setup.landscape ? "landscape" : "portrait");
}

std::string LastPrintError() { return LastError(); }

std::vector<std::string> SystemPrinters() {
  std::vector<std::string> names;
  std::string def, error;
  if (!CupsQueues(names, def, error)) LastError() = ToCp1252(QString::fromStdString(error));
  for (std::string& n : names) n = ToCp1252(QString::fromStdString(n));
  return names;
}

std::string DefaultSystemPrinter() {
  std::vector<std::string> names;
  std::string def, error;
  CupsQueues(names, def, error);
  return ToCp1252(QString::fromStdString(def));
}

SystemPrinterState QuerySystemPrinter(const std::string& name) {
  SystemPrinterState s;
  const CupsQueue q = QueryCupsQueue(FromCp1252(name).toStdString());
  s.found = q.found;
  s.error = ToCp1252(QString::fromStdString(q.error));
  s.paper = PaperOfSize(q.widthMm, q.heightMm);
  s.paused = q.paused;
  return s;
}

}  // namespace platform
