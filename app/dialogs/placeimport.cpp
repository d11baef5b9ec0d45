#include "app/dialogs/placeimport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/dbcodes.h"
#include "engine/dbglue.h"
#include "engine/error_state.h"
#include "model/recordfiles.h"
#include "platform/base/datadir.h"
#include "platform/ui/commondialogs.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/qtext.h"
#include "platform/ui/resources.h"

namespace app {

namespace {

using model::PlaceLineLength;

// The gauge counts in 16 bits.
constexpr std::int64_t GaugeMax = 0xFFFF;

// Records read at once.
constexpr std::size_t BlockRecords = 1024;

bool HasLineEnd(const char* line) {
  return line[PlaceLineLength - 2] == '\r' && line[PlaceLineLength - 1] == '\n';
}

// The text with each "%ld" or "%s" replaced by the next of values.
std::string Fill(std::string text, const std::vector<std::string>& values) {
  std::size_t from = 0;
  for (const std::string& v : values) {
    const std::size_t at = text.find('%', from);
    if (at == std::string::npos) break;
    const std::size_t len = text.compare(at, 3, "%ld") == 0 ? 3 : 2;
    text.replace(at, len, v);
    from = at + v.size();
  }
  return text;
}

// The chosen file, read with the system's calls: only a regular file is one.
class ImportFile {
 public:
  enum class Opened { Ok, NotRegular, Failed };

  ImportFile() = default;
  ImportFile(const ImportFile&) = delete;
  ImportFile& operator=(const ImportFile&) = delete;
  ~ImportFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Without blocking: a FIFO must not wait for a writer.
  Opened Open(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return Opened::Failed;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return Opened::Failed;
    if (!S_ISREG(st.st_mode)) return Opened::NotRegular;
    size_ = static_cast<std::int64_t>(st.st_size);
    return Opened::Ok;
  }
  std::int64_t Size() const { return size_; }
  bool Rewind() { return ::lseek(fd_, 0, SEEK_SET) == 0; }

  // Up to n bytes, fewer only at the end; -1 when the read fails.
  long Read(char* buffer, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
      const ssize_t r = ::read(fd_, buffer + got, n - got);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return -1;
      if (r == 0) break;
      got += static_cast<std::size_t>(r);
    }
    return static_cast<long>(got);
  }

 private:
  int fd_ = -1;
  std::int64_t size_ = 0;
};

enum class FileCheck { Ok, NotAPlacesFile, ReadFailed };

// Every record must end in CR LF: a file of LF line ends can still have a size
// that is a multiple of 74, and its columns would slide from line to line.
FileCheck CheckRecords(ImportFile& file) {
  if (file.Size() == 0 || file.Size() % PlaceLineLength != 0) return FileCheck::NotAPlacesFile;
  std::vector<char> chunk(static_cast<std::size_t>(PlaceLineLength) * BlockRecords);
  std::int64_t total = 0;
  for (;;) {
    const long got = file.Read(chunk.data(), chunk.size());
    if (got < 0) return FileCheck::ReadFailed;
    if (got == 0) break;
    if (got % PlaceLineLength != 0) return FileCheck::NotAPlacesFile;
    for (long at = 0; at < got; at += PlaceLineLength)
      if (!HasLineEnd(chunk.data() + at)) return FileCheck::NotAPlacesFile;
    total += got;
  }
  if (total != file.Size()) return FileCheck::NotAPlacesFile;
  return file.Rewind() ? FileCheck::Ok : FileCheck::ReadFailed;
}

// While the import runs, no window of the program but the progress window takes
// input. Disabling the owner alone would leave the chart and popup windows open
// to commands that read and write the files being filled.
class OtherWindowsDisabled {
 public:
  explicit OtherWindowsDisabled(QWidget* keep) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w == keep || !w->isVisible() || !w->isEnabled()) continue;
      w->setEnabled(false);
      disabled_.emplace_back(w);
    }
    // A window stays enabled by its own when the one that owns it is disabled.
    keep->setEnabled(true);
  }
  ~OtherWindowsDisabled() {
    for (const QPointer<QWidget>& w : disabled_)
      if (w != nullptr) w->setEnabled(true);
  }
  OtherWindowsDisabled(const OtherWindowsDisabled&) = delete;
  OtherWindowsDisabled& operator=(const OtherWindowsDisabled&) = delete;

 private:
  std::vector<QPointer<QWidget>> disabled_;
};

std::filesystem::path CurrentDirectory() {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::current_path(ec);
  return ec ? std::filesystem::path() : dir;
}

void ChangeDirectory(const std::filesystem::path& dir) {
  std::error_code ec;
  if (!dir.empty()) std::filesystem::current_path(dir, ec);
}

// The file dialog opens in the folder of the places files delivered with the
// program, when there is one; the places file stays where it was opened.
bool ChooseImportFile(platform::Window* owner, std::string& path) {
  const std::filesystem::path kept = CurrentDirectory();
  const std::filesystem::path delivered = platform::InstallDataDirectory() + "places";
  std::error_code ec;
  const std::filesystem::path shown =
      std::filesystem::is_directory(delivered, ec) ? delivered : kept;
  ChangeDirectory(shown);
  platform::OPENFILENAME ofn;
  ofn.owner = owner;
  ofn.file = "A:\\*.ASC";
  const bool chosen = platform::GetOpenFileName(ofn);
  ChangeDirectory(kept);
  if (!chosen) return false;
  // A relative answer names a file of the folder the dialog showed.
  const std::filesystem::path file(ofn.file);
  path = file.is_absolute() ? ofn.file : (shown / file).string();
  return true;
}

void RefuseFile(platform::Window* owner) {
  platform::Window* focus = platform::GetFocus();
  platform::MessageBox(focus != nullptr ? focus : owner, platform::LoadString(TextNotAPlacesFile),
                       platform::LoadString(TextImportErrorCaption),
                       platform::MB_ICONSTOP | platform::MB_OK);
}

void ReportUnreadable(platform::Window* owner, const std::string& path) {
  const std::string name = platform::FromQString(QString::fromLocal8Bit(path.c_str()));
  platform::MessageBox(owner, Fill(platform::LoadString(TextImportCannotRead), {name}),
                       platform::LoadString(TextImportErrorCaption),
                       platform::MB_ICONSTOP | platform::MB_OK);
}

void ShowSummary(platform::Window* owner, const ImportCounts& c) {
  const std::string text =
      Fill(platform::LoadString(TextImportSummary),
           {std::to_string(c.Imported), std::to_string(c.Replaced), std::to_string(c.Rejected)});
  platform::MessageBox(owner, text, platform::LoadString(TextImportSummaryCaption),
                       platform::MB_ICONINFORMATION | platform::MB_OK);
}

std::uint16_t GaugeStep(std::int64_t done, std::int64_t total) {
  if (total <= GaugeMax) return static_cast<std::uint16_t>(done);
  return static_cast<std::uint16_t>(done * GaugeMax / total);
}

// Stores the line's place; false when the engine failed (its error in DbOk and
// DbError).
bool StoreLine(const char* line, ImportCounts& counts) {
  model::PlaceRecord rec;
  if (!model::ReadPlaceLine(line, rec)) {
    ++counts.Rejected;
    return true;
  }
  const bool replaced = model::StorePlace(rec);
  if (!engine::DbOk) return false;
  ++counts.Imported;
  if (replaced) ++counts.Replaced;
  return true;
}

// Steps 4 to 7 of the import on a checked file: the progress window, the stores,
// and the windows enabled again. False when a store failed.
bool StoreAll(platform::Window* owner, ImportFile& file, ImportCounts& counts) {
  auto* progress = new ImportProgressDialog(owner);
  if (!progress->Create()) {
    platform::DestroyWindow(progress);
    return true;
  }
  progress->ShowWindow(platform::SW_SHOWNORMAL);
  engine::PumpMessages();
  if (!platform::IsWindow(progress)) return true;
  if (owner != nullptr) owner->EnableWindow(false);
  bool ok = true;
  {
    OtherWindowsDisabled others(progress->Widget()->window());
    progress->SetFocus();
    engine::PumpMessages();
    const std::int64_t total = file.Size() / PlaceLineLength;
    progress->Gauge->SetRange(0, GaugeStep(total, total));
    auto show = [&](std::int64_t done) {
      if (platform::IsWindow(progress)) progress->Gauge->SetPosition(GaugeStep(done, total));
    };
    std::vector<char> block(static_cast<std::size_t>(PlaceLineLength) * BlockRecords);
    std::int64_t done = 0;
    auto pumped = std::chrono::steady_clock::now();
    bool first = true;
    long got = 0;
    while (ok && (got = file.Read(block.data(), block.size())) >= PlaceLineLength) {
      for (long at = 0; at + PlaceLineLength <= got; at += PlaceLineLength) {
        // Messages and the gauge before the first record, then once an interval.
        const auto now = std::chrono::steady_clock::now();
        if (first || now - pumped >= ImportPumpInterval) {
          show(done);
          engine::PumpMessages();
          pumped = now;
          first = false;
        }
        ok = StoreLine(block.data() + at, counts);
        if (!ok) break;
        ++done;
      }
    }
    show(done);
    engine::PumpMessages();
  }
  platform::DestroyWindow(progress);
  if (owner != nullptr && platform::IsWindow(owner)) {
    owner->EnableWindow(true);
    owner->SetFocus();
  }
  return ok;
}

}  // namespace

ImportProgressDialog::ImportProgressDialog(platform::Window* parent)
    : Dialog(parent, "GetOrte"), Gauge(new ProgressBar(this, GaugeId)) {}

void ImportProgressDialog::SetupWindow() {
  Dialog::SetupWindow();
  platform::DLGBOXCENTER(this);
}

// The close box and Escape: the import runs on; it destroys the window itself.
void ImportProgressDialog::Cancel(platform::Message&) {}

ImportCounts ImportAdditionalPlaces(platform::Window* owner) {
  ImportCounts counts;
  model::OpenPlaceFile();
  const std::filesystem::path kept = CurrentDirectory();
  std::string path;
  bool ran = false;
  bool failed = false;
  engine::ErrorState failure{};
  if (model::PlaceFileOpen && ChooseImportFile(owner, path)) {
    ImportFile file;
    const ImportFile::Opened opened = file.Open(path);
    const FileCheck check = opened == ImportFile::Opened::Ok           ? CheckRecords(file)
                            : opened == ImportFile::Opened::NotRegular ? FileCheck::NotAPlacesFile
                                                                       : FileCheck::ReadFailed;
    if (check == FileCheck::NotAPlacesFile) {
      RefuseFile(owner);
    } else if (check == FileCheck::ReadFailed) {
      ReportUnreadable(owner, path);
    } else {
      ran = true;
      failed = !StoreAll(owner, file, counts);
      if (failed) failure = engine::SaveErrorState();
    }
  }
  ChangeDirectory(kept);
  model::ClosePlaceFile();
  if (failed) {
    engine::RestoreErrorState(failure);
    engine::ShowDbError();
  }
  if (ran) ShowSummary(owner, counts);
  return counts;
}

}  // namespace app
