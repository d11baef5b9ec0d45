#include "app/reports/printprogress.h"

#include <memory>
#include <utility>
#include <vector>

#include "model/utilities.h"
#include "platform/ui/application.h"

namespace app {

bool PrintAborted = false;
PrintProgressDialog* PrintDialog = nullptr;

namespace {

constexpr int DeviceLine = 102;
constexpr int PortLine = 104;
constexpr int StatusLine = 105;
constexpr int CancelButton = 2;
// Messages the abort procedure handles at most per call: a queue that refills
// itself never holds the printing up for good.
constexpr int AbortProcMessages = 64;

platform::Window* PrintOwnerWnd = nullptr;
// The windows the dialog disabled, in the order they were disabled.
std::vector<platform::Window*> DisabledWindows;
std::function<void(const std::string&)> StatusObserver;

platform::Window* RootOf(platform::Window* w) {
  while (w != nullptr && w->Parent() != nullptr) w = w->Parent();
  return w;
}

// Every window of the tree that is enabled now is disabled; disabling a window
// does not disable the windows it owns, so each is taken in turn.
void DisableTree(platform::Window* w) {
  if (w == nullptr) return;
  if (w->HasWindow() && w->IsWindowEnabled()) {
    w->EnableWindow(false);
    DisabledWindows.push_back(w);
  }
  for (platform::Window* child : w->Children()) DisableTree(child);
}

// The pieces of the entry between its commas (the blanks around them kept).
std::vector<std::string> EntryPieces(const std::string& entry) {
  std::vector<std::string> pieces;
  std::string text = entry;
  for (char* t = model::NextToken(text.data(), ','); t != nullptr;
       t = model::NextToken(nullptr, ','))
    pieces.emplace_back(t);
  return pieces;
}

}  // namespace

PrintProgressDialog::PrintProgressDialog() : Dialog(nullptr, "PrintDlg") {
  BindCommand(CancelButton, &PrintProgressDialog::CancelPrinting);
}

void PrintProgressDialog::Cancel(platform::Message& m) { CancelPrinting(m); }

void PrintProgressDialog::CancelPrinting(platform::Message&) { PrintAborted = true; }

bool OpenPrintDlg(platform::Window* owner, const std::string& deviceEntry) {
  if (PrintDialog != nullptr) return false;
  PrintOwnerWnd = owner;
  PrintAborted = false;
  // The dialog is a window of its own, owned by nobody, so that disabling the
  // program's windows leaves it working.
  auto dialog = std::make_unique<PrintProgressDialog>();
  if (!dialog->Create()) return false;
  PrintDialog = dialog.release();
  const std::vector<std::string> pieces = EntryPieces(deviceEntry);
  if (!pieces.empty()) PrintDialog->SetDlgItemText(DeviceLine, pieces[0]);
  if (pieces.size() > 2) PrintDialog->SetDlgItemText(PortLine, pieces[2]);
  PrintDialog->ShowWindow(platform::SW_SHOWNORMAL);
  DisabledWindows.clear();
  platform::Window* root = RootOf(owner);
  if (root == nullptr && platform::Application() != nullptr)
    root = platform::Application()->MainWindow;
  DisableTree(root);
  return true;
}

void ClosePrintDlg() {
  if (PrintDialog == nullptr) return;
  delete PrintDialog;
  PrintDialog = nullptr;
  for (auto it = DisabledWindows.rbegin(); it != DisabledWindows.rend(); ++it) {
    if (platform::IsWindow(*it)) (*it)->EnableWindow(true);
  }
  DisabledWindows.clear();
  if (PrintOwnerWnd != nullptr && platform::IsWindow(PrintOwnerWnd) && PrintOwnerWnd->HasWindow())
    PrintOwnerWnd->SetFocus();
  PrintOwnerWnd = nullptr;
}

void SetPrintStatus(std::string_view s) {
  if (PrintDialog == nullptr) return;
  const std::string text(s);
  PrintDialog->SetDlgItemText(StatusLine, text);
  if (StatusObserver) StatusObserver(text);
  platform::PumpMessages();
}

bool PrintAbortProc() {
  platform::PumpMessages();
  for (int i = 0; i < AbortProcMessages && !PrintAborted && platform::PendingMessages() > 0; ++i)
    platform::PumpMessages();
  return !PrintAborted;
}

void SetPrintStatusObserver(std::function<void(const std::string&)> observer) {
  StatusObserver = std::move(observer);
}

}  // namespace app
