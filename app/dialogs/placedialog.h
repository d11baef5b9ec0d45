// The place record dialog "Record Places": looks up, enters, changes, saves and
// deletes the places of the places file. Longitude, latitude and the two
// meridians are shown as degrees, minutes and seconds with their hemisphere
// (West and South stored negative); each number field shows its range while it
// has the focus and cannot be left with a value outside it.
#pragma once

#include <array>
#include <cstdint>

#include "app/main/session.h"
#include "app/dialogs/hintedit.h"
#include "app/dialogs/kitcontrols.h"
#include "app/dialogs/recorddialogs.h"
#include "model/countedstring.h"
#include "platform/ui/dialog.h"
#include "platform/ui/kitfields.h"

namespace app {

constexpr int PlaceStatusLine = 198;
constexpr int PlaceListButton = 199;
constexpr int PlaceHelpContext = 106;
constexpr int PlaceNewButton = 28;
constexpr int PlaceSaveButton = 24;
constexpr int PlaceDeleteButton = 26;

// A kit integer field of the range Min..Max. While it has the focus the status
// line shows the range; a value that cannot be read or lies outside it takes
// the focus back when the field is left.
class RangeIntegerEdit : public IntegerEdit {
 public:
  RangeIntegerEdit(platform::Dialog* parent, int id, std::int16_t min, std::int16_t max);
  // The field holds a readable value within Min..Max.
  bool InRange();
  // The value, 0 when it cannot be read.
  std::int16_t Value();

  std::int16_t Min;
  std::int16_t Max;

 private:
  void ShowRange(bool show);
  platform::RangeFieldFocus rangeFocus_;
};

// Degrees, minutes and seconds of one angle with its two hemisphere radios.
struct AngleFields {
  RangeIntegerEdit* Degrees = nullptr;
  RangeIntegerEdit* Minutes = nullptr;
  RangeIntegerEdit* Seconds = nullptr;
  int PositiveRadio = 0;  // East or North
  int NegativeRadio = 0;  // West or South
  std::int16_t MaxDegrees = 0;
};

class PlaceRecordDialog : public platform::Dialog, public HintDialog {
 public:
  explicit PlaceRecordDialog(platform::Window* parent);
  void SetupWindow() override;
  // OK: the fields valid (an empty name is allowed), read, and chosen.
  bool CanClose() override;
  void ShowHint(std::uint16_t stringId) override;

  // PlaceBuffer into the controls, and back.
  void ShowFields();
  void ReadFields();
  // The first field in error gets its box and the focus; the name only when
  // asked for (Save).
  bool ValidatePlace(bool nameNeeded);
  // String id in the status line; 0 empties it.
  void ShowStatus(std::uint16_t id);

  platform::EditControl* NameField;
  AngleFields Longitude;
  AngleFields Latitude;
  platform::EditControl* CountryField;
  AngleFields NormMeridian;
  HintDateEdit* GregorianField;
  HintDateEdit* NormalTimeField;
  AngleFields PrevMeridian;

 private:
  std::uint16_t status_ = 0;  // the result shown, 0 for none
  AngleFields MakeAngle(int firstId, std::int16_t maxDegrees);
  std::array<AngleFields*, 4> Angles();
  // The fields as they stand become what is shown; key: the stored place's.
  void TakeShown(std::string key);
  bool Changed();
  // Checks, reads and stores the fields; false when anything refused the save.
  bool Save();
  void New();
  void OnNew(platform::Message& m);
  void OnSave(platform::Message& m);
  void OnDelete(platform::Message& m);
  void OnPlaceList(platform::Message& m);
  void OnHelp(platform::Message& m);
  void OnPicked(platform::Message& m);

  ShownRecord shown_;
};

// Runs the dialog modally showing the place name; name then holds the place
// chosen with OK, else it is unchanged. The places file is opened for the dialog
// when it is closed, and PlaceBuffer is as it was before.
void RunPlaceDialog(platform::Window* parent, model::CountedString<30>& name);

}  // namespace app
