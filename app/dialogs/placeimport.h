// The import of additional places: a text file of fixed-column records, as
// supplied on a diskette (model/placeline.h), stored record by record in the
// places file, each replacing a stored place of the same name key.
#pragma once

#include <chrono>
#include <cstdint>

#include "app/dialogs/kitcontrols.h"
#include "model/placeline.h"
#include "platform/ui/dialog.h"

namespace app {

// String-table texts of the import.
inline constexpr unsigned TextImportErrorCaption = 1151;
inline constexpr unsigned TextNotAPlacesFile = 1152;
inline constexpr unsigned TextImportCannotRead = 1157;
inline constexpr unsigned TextImportSummaryCaption = 1158;
inline constexpr unsigned TextImportSummary = 1159;

// How long the import stores records between two pumps of the messages and
// updates of the gauge: the windows stay painted and answer, and the records
// are not held up by them.
inline std::chrono::microseconds ImportPumpInterval{10000};

// The small window that counts the records while they are stored. It cannot be
// closed by the user: the import ends it.
class ImportProgressDialog : public platform::Dialog {
 public:
  static constexpr int GaugeId = 101;

  explicit ImportProgressDialog(platform::Window* parent);
  void SetupWindow() override;
  void Cancel(platform::Message& m) override;
  bool CanClose() override { return false; }

  ProgressBar* Gauge;
};

struct ImportCounts {
  std::int32_t Imported = 0;  // stored, new or replacing
  std::int32_t Replaced = 0;  // of those, replacing a stored place
  std::int32_t Rejected = 0;  // lines that are no place
};

// The "additional places" command: the file dialog (in the install's places
// folder), the checks of the file, the progress window while every window of
// the program but it is disabled, the stores, and a closing summary. A file that
// is no additional-places file imports nothing; a store that fails ends the
// import with the engine's error. Returns what the summary says.
ImportCounts ImportAdditionalPlaces(platform::Window* owner);

}  // namespace app
