// The import of additional places: a text file of fixed-column records, as
// supplied on a diskette, stored record by record in the places file, each
// replacing a stored place of the same name key.
//
// Additional-places file: no header, records of 74 bytes, columns from 1, text
// in the DOS code page (850):
//     1-30  place name, trailing blanks removed
//    31-39  longitude in degrees, east positive
//    40-49  latitude in degrees, north positive
//    50-52  country code, trailing blanks removed
//    53-54  not read
//    55-63  zone meridian in degrees, east positive
//    64-72  the meridian before zone time (from 1 January 1880)
//    73-74  CR LF
// A number is read from its field's first column on: blanks skipped, then the
// characters minus, full stop and 0-9 while the column is inside the field (the
// previous meridian's up to the first other character, at the latest the CR).
#pragma once

#include <cstdint>

#include "app/dialogs/kitcontrols.h"
#include "model/places.h"
#include "platform/ui/dialog.h"

namespace app {

inline constexpr int PlaceLineLength = 74;

// String-table texts of the import.
inline constexpr unsigned TextImportErrorCaption = 1151;
inline constexpr unsigned TextNotAPlacesFile = 1152;
inline constexpr unsigned TextImportCannotRead = 1157;
inline constexpr unsigned TextImportSummaryCaption = 1158;
inline constexpr unsigned TextImportSummary = 1159;

// The record of one line (PlaceLineLength bytes, the DOS code page): the fields
// above, converted to windows-1252, Gregorian calendar since 1583-01-01, zone
// time since 1880-01-01. False, rec unspecified, when the line is not a place:
// a blank name, or a number field that is empty, malformed ("5-", "1.2.3") or out
// of range (a longitude or a meridian beyond 180, a latitude beyond 90).
bool ReadPlaceLine(const char* line, model::PlaceRecord& rec);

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
