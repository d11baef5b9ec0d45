#include "app/dialogs/reorganizedialog.h"

#include <QWidget>
#include <vector>

#include "engine/dbglue.h"
#include "engine/dbinterface.h"
#include "engine/error_state.h"
#include "engine/errors.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/resources.h"

namespace app {

namespace {

// The copy gauge's range stands this long before the records start to move.
constexpr std::int32_t FirstCopyWaitMs = 500;

// A long name keeps its end, where the file's own name stands.
std::string ShownName(std::string_view name) {
  if (name.size() <= ReoNameWidth) return std::string(name);
  return "..." + std::string(name.substr(name.size() - (ReoNameWidth - 3)));
}

// Total and done in the gauges' range.
struct GaugeValues {
  std::uint16_t total;
  std::uint16_t done;
};
GaugeValues Scaled(std::int32_t done, std::int32_t total) {
  const std::int32_t f = total > ReoGaugeLimit ? total / ReoGaugeLimit + 1 : 1;
  return {static_cast<std::uint16_t>(total / f), static_cast<std::uint16_t>(done / f)};
}

// A window on the screen of its own (not a control inside its parent).
bool HasOwnScreenWindow(const platform::Window* w) {
  if (!w->HasWindow()) return false;
  const platform::Window* parent = w->Parent();
  if (parent == nullptr || !parent->HasWindow()) return true;
  return w->Widget()->window() != parent->Widget()->window();
}

// Every window of the program but the progress window loses its input for the
// run: disabling the owner alone would leave the windows it owns usable, and a
// command started in one of them would reach the file being rebuilt. The windows
// that were disabled before stay so; a window gone meanwhile is left alone.
class OtherWindowsDisabled {
 public:
  OtherWindowsDisabled(platform::Window* owner, const platform::Window* kept) {
    platform::Window* root = owner;
    while (root != nullptr && root->Parent() != nullptr) root = root->Parent();
    if (root != nullptr) Collect(root, kept);
    for (const platform::WindowRef& ref : disabled_) ref.Get()->EnableWindow(false);
  }
  ~OtherWindowsDisabled() {
    for (auto it = disabled_.rbegin(); it != disabled_.rend(); ++it) {
      if (platform::Window* w = it->Get()) w->EnableWindow(true);
    }
  }
  OtherWindowsDisabled(const OtherWindowsDisabled&) = delete;
  OtherWindowsDisabled& operator=(const OtherWindowsDisabled&) = delete;

 private:
  void Collect(platform::Window* w, const platform::Window* kept) {
    if (w == kept) return;
    if (HasOwnScreenWindow(w) && w->IsWindowEnabled()) disabled_.emplace_back(w);
    for (platform::Window* child : w->Children()) Collect(child, kept);
  }
  std::vector<platform::WindowRef> disabled_;
};

// The engine's error, the saved copy and the problem report of the last run.
void ShowReorganizeFailure(platform::Window* owner, std::string_view name) {
  const engine::ReorgOutcome& out = engine::LastReorg;
  std::string text = std::string(name) + "\n" + std::to_string(engine::DbError) + ": " +
                     engine::DbErrorText(engine::DbError) + "\n";
  text += platform::LoadString(TextReorgSavedCopy) + out.saved +
          platform::LoadString(out.savedCopyLeft ? TextReorgSavedKept : TextReorgSavedNone) + "\n";
  text += platform::LoadString(TextReorgReport) + out.report;
  if (!out.reportWritten) text += platform::LoadString(TextReorgReportEmpty);
  platform::MessageBox(owner, text, platform::LoadString(TextReorgFailed),
                       platform::MB_ICONSTOP | platform::MB_OK);
}

}  // namespace

ReorganizeDialog::ReorganizeDialog(platform::Window* owner, bool turbo)
    : Dialog(owner, "ReoWin"),
      CopyGauge(new ProgressBar(this, ReoCopyGauge)),
      KeyGauge(new ProgressBar(this, ReoKeyGauge)),
      Turbo(turbo) {}

ReorganizeDialog::~ReorganizeDialog() {
  if (ReorganizeWindow == this) ReorganizeWindow = nullptr;
}

void ReorganizeDialog::SetupWindow() {
  Dialog::SetupWindow();
  platform::DLGBOXCENTER(this);
}

void ReorganizeDialog::Cancel(platform::Message&) {}

void ReorgProgress(int phase, std::int32_t done, std::int32_t total, const void*, std::int32_t) {
  ReorganizeDialog* d = ReorganizeWindow;
  if (d == nullptr) return;
  const auto now = std::chrono::steady_clock::now();
  const bool edge = (phase == 0 ? d->FirstCopyCall : d->FirstKeyCall) || done >= total;
  if (!edge && now - d->Shown < ReorgPumpInterval) return;
  d->Shown = now;
  if (total > 0) {
    const GaugeValues v = Scaled(done, total);
    if (phase == 0) {
      if (d->FirstCopyCall) {
        d->CopyGauge->SetRange(0, v.total);
        engine::WaitMs(FirstCopyWaitMs);
        d->FirstCopyCall = false;
      }
      d->CopyGauge->SetPosition(v.done);
    } else {
      if (d->FirstKeyCall) {
        d->KeyGauge->SetRange(0, v.total);
        d->FirstKeyCall = false;
      }
      d->KeyGauge->SetPosition(v.done);
    }
  }
  if (!d->Turbo) engine::PumpMessages();
}

bool RunReorganize(platform::Window* owner, std::string_view name, std::int32_t recLen,
                   std::int16_t numKeys, const engine::KeyDescription& keyDescr,
                   engine::KeyFunc keyFunc, bool variable, bool reoTurbo) {
  const platform::WindowRef ownerRef(owner);
  ReorganizeWindow = new ReorganizeDialog(owner, reoTurbo);
  if (ReorganizeWindow->Create()) {
    ReorganizeWindow->ShowWindow(platform::SW_SHOWNORMAL);
  } else {
    platform::DestroyWindow(ReorganizeWindow);  // the run goes on without a window
    ReorganizeWindow = nullptr;
  }
  engine::PumpMessages();

  engine::ProgressProc progress = nullptr;
  {
    const OtherWindowsDisabled disabled(owner, ReorganizeWindow);
    if (ReorganizeWindow != nullptr) {
      ReorganizeWindow->SetDlgItemText(ReoNameText, ShownName(name));
      engine::PumpMessages();
      engine::ReorgProgressTotal = 0;
      progress = ReorgProgress;
    }
    engine::ReorgProgressProc = progress;
    if (variable)
      engine::ReorganizeVarFileBlock(name, recLen, numKeys, keyDescr, keyFunc);
    else
      engine::ReorganizeFileBlock(name, recLen, numKeys, keyDescr, keyFunc);
    // The window it reports to goes now.
    engine::ReorgProgressProc = nullptr;
    platform::DestroyWindow(ReorganizeWindow);
    ReorganizeWindow = nullptr;
  }
  platform::Window* ownerNow = ownerRef.Get();
  if (ownerNow != nullptr) ownerNow->SetFocus();

  if (engine::DbOk) return true;
  // The box changes nothing of the error state the caller may look at.
  const engine::ErrorState result = engine::SaveErrorState();
  ShowReorganizeFailure(ownerNow, name);
  engine::RestoreErrorState(result);
  return false;
}

}  // namespace app
