// The reorganisation of one record file with its progress window "ReoWin": the
// file's name, a gauge for the copy pass and one for the key pass. While the run
// goes on every other window of the program is disabled and the progress window
// refuses to close; the rest of the screen stays alive through the message pump
// unless the profile's turbo mode asks for speed instead.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/dialogs/kitcontrols.h"
#include "engine/recordfiles.h"
#include "engine/reorganize.h"
#include "platform/ui/dialog.h"

namespace app {

// The gauges are set and messages pumped at the start and end of each pass and
// at most once an interval between (tests set 0 to see every call).
inline std::chrono::microseconds ReorgPumpInterval{10000};

// Controls of the template "ReoWin".
constexpr int ReoNameText = 9101;
constexpr int ReoCopyGauge = 9102;
constexpr int ReoKeyGauge = 9103;

// A gauge takes positions up to this; larger totals are scaled down.
constexpr std::int32_t ReoGaugeLimit = 32767;
// The name shown when it is longer than this: "..." and its last characters.
constexpr std::size_t ReoNameWidth = 40;

// Texts of the report of a failed run.
constexpr unsigned TextReorgFailed = 9150;       // caption
constexpr unsigned TextReorgSavedCopy = 9151;    // "Saved copy: "
constexpr unsigned TextReorgSavedKept = 9152;    // the saved copy holds the records
constexpr unsigned TextReorgSavedNone = 9153;    // no saved copy is left
constexpr unsigned TextReorgReport = 9154;       // "Problem report: "
constexpr unsigned TextReorgReportEmpty = 9155;  // the run wrote nothing into it

class ReorganizeDialog : public platform::Dialog {
 public:
  ReorganizeDialog(platform::Window* owner, bool turbo);
  ~ReorganizeDialog() override;

  void SetupWindow() override;
  // The window belongs to its run: neither the close box, Escape nor a close
  // asked of the owner ends it; RunReorganize destroys it when the run is over.
  bool CanClose() override { return false; }
  void Cancel(platform::Message& m) override;

  ProgressBar* CopyGauge;
  ProgressBar* KeyGauge;
  bool FirstCopyCall = true;  // the copy gauge's range is not set yet
  bool FirstKeyCall = true;   // the key gauge's range is not set yet
  bool Turbo;                 // no message pumping during the run
  // When the gauges were last set and messages pumped.
  std::chrono::steady_clock::time_point Shown{};
};

// The one progress window, null while no reorganisation runs.
inline ReorganizeDialog* ReorganizeWindow = nullptr;

// The engine's progress procedure while the window exists: phase 0 moves the copy
// gauge, any other phase the key gauge; each gauge's range is set at its first
// call with a positive total. Pumps one message unless in turbo mode. It leaves
// DbOk alone, but a window that the pump reaches may clear it, which stops the run.
void ReorgProgress(int phase, std::int32_t done, std::int32_t total, const void* record,
                   std::int32_t length);

// Reorganises one record file (name: data[;index[;save]], without extensions, as
// the engine takes it) with the progress window owned by owner, and fixed-length
// or, with variable, slot-chain records of recLen bytes. The caller sets the key
// description (KeyDescrBuffer through the file's Set*KeyDescription) and closes
// the file before, as it does IndexEmptyKeys.
//
// Returns true when the file was rebuilt. On false the user has been told: the
// engine's error, the saved copy (and whether it is left, holding the records)
// and the problem report, in a box owned by owner; the caller shows nothing more
// and must not reopen the file as if it were whole. DbOk and DbError keep the
// run's result either way, engine::LastReorg what it left behind.
bool RunReorganize(platform::Window* owner, std::string_view name, std::int32_t recLen,
                   std::int16_t numKeys, const engine::KeyDescription& keyDescr,
                   engine::KeyFunc keyFunc, bool variable, bool reoTurbo);

}  // namespace app
