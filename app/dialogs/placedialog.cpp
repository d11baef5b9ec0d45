/*
 * Moves one place record between the dialog's controls and the shared model::PlaceBuffer, and
 * stores, replaces or deletes it in the places file. Results of file calls are read from
 * engine::DbOk and engine::DbError, so each test must come before the next file call. TakeShown
 * keeps an encoded snapshot of the fields, and Changed compares against it when OK is pressed.
 * Session.CurrentPlaceName carries the name into SetupWindow and out of CanClose, while
 * RunPlaceDialog brackets the run by opening the file and restoring the buffer.
 */
#include "app/dialogs/placedialog.h"

#include "app/main/session.h"
#include "app/dialogs/recorddialogs.h"
#include "app/main/verozapp.h"
#include "engine/dbcodes.h"
#include "engine/dbglue.h"
#include "engine/error_state.h"
#include "model/conversions.h"
#include "model/places.h"
#include "model/utilities.h"
#include "platform/ui/application.h"
#include "platform/ui/help.h"
#include "platform/ui/messagebox.h"

namespace app {

namespace {

using platform::Message;

// Ids of string resources. TextRange is filled with two numbers, the lower and the upper limit.
constexpr unsigned TextRange = 1031;
constexpr unsigned TextPlaceNeeded = 1027;
constexpr unsigned TextInvalidDate = 1007;
constexpr unsigned TextPlaceSaved = 1028;
constexpr unsigned TextPlaceDeleted = 1029;
constexpr unsigned TextPlaceNotFound = 1030;
constexpr unsigned TextDeletePlace = 1184;
constexpr unsigned TextPlaceNotSaved = 1185;
constexpr unsigned TextPlaceNotDeleted = 1186;
constexpr unsigned TextReplacePlace = 1188;
// ReadFields and ValidatePlace both pass this length to ControlText, so the text that was checked
// is the text that is read.
constexpr int DateTextLength = 11;

// Null when the parent is not a Dialog, so ShowRange tests the result with IsWindow before using
// it.
platform::Window* StatusLineOf(platform::Window* field) {
  auto* d = dynamic_cast<platform::Dialog*>(field->Parent());
  return d != nullptr ? d->GetDlgItem(PlaceStatusLine) : nullptr;
}

// Length 0 marks a record without a date and gives an empty text, which ReadDate in turn leaves
// alone.
std::string DateText(const model::PackedDate& date) {
  if (date.Length == 0) return {};
  platform::KitDate d;
  model::PackedDateToKitDate(date, d);
  return platform::DATEDMYTOSTRING(d, model::DatePicture);
}

// A date text read into date; an empty text keeps the default there.
void ReadDate(const std::string& text, model::PackedDate& date) {
  if (text.empty()) return;
  date = model::KitDateToPackedDate(platform::DATESTRINGTODMY(text.c_str(), model::DatePicture));
}

// Empty counts as valid because ReadDate then keeps the value already in the record.
bool DateValid(const std::string& text) {
  return text.empty() || platform::DATESTRINGISVALID(text.c_str(), model::DatePicture) != 0;
}

}  // namespace

// --- RangeIntegerEdit

RangeIntegerEdit::RangeIntegerEdit(platform::Dialog* parent, int id, std::int16_t min,
                                   std::int16_t max)
    : IntegerEdit(parent, id),
      Min(min),
      Max(max),
      rangeFocus_(
          this, [this] { return InRange(); }, [this] { ShowRange(false); }) {
  // Gaining the focus shows the range. Leaving is handled by rangeFocus_, which gets the range
  // test and the call that empties the line.
  BindNotification(platform::EN_SETFOCUS, [this](Message&) { ShowRange(true); });
}

// Compares in 32 bits before any narrowing: 65546 cut to 16 bits would become 10 and pass as a
// good number of minutes.
bool RangeIntegerEdit::InRange() {
  std::int32_t v = 0;
  return GetValue(v) && Min <= v && v <= Max;
}

// A number that does not fit 16 bits also gives 0: 40000 reads as 0 and does not wrap to -25536. A
// 0 from here therefore does not prove that the field holds 0; InRange tells the cases apart.
std::int16_t RangeIntegerEdit::Value() {
  std::int32_t v = 0;
  if (!GetValue(v) || v < INT16_MIN || v > INT16_MAX) return 0;
  return static_cast<std::int16_t>(v);
}

void RangeIntegerEdit::ShowRange(bool show) {
  platform::Window* line = StatusLineOf(this);
  if (!platform::IsWindow(line)) return;
  line->SetWindowText(show ? FormatString(TextRange, Min, Max) : std::string());
}

// --- PlaceRecordDialog

PlaceRecordDialog::PlaceRecordDialog(platform::Window* parent) : Dialog(parent, "ORTEERF") {
  // The length given here is one more than the characters ReadFields takes: 31 against 30 for the
  // name, 4 against 3 for the country.
  NameField = new platform::EditControl(this, 101, 31);
  // A name typed over the one shown leaves no result of that one standing.
  NameField->BindNotification(platform::EN_CHANGE, [this](Message&) { ShowStatus(0); });
  Longitude = MakeAngle(102, 180);
  Longitude.PositiveRadio = 105;
  Longitude.NegativeRadio = 106;
  Latitude = MakeAngle(107, 90);
  Latitude.PositiveRadio = 110;
  Latitude.NegativeRadio = 111;
  CountryField = new platform::EditControl(this, 112, 4);
  NormMeridian = MakeAngle(113, 180);
  NormMeridian.PositiveRadio = 116;
  NormMeridian.NegativeRadio = 117;
  GregorianField = new HintDateEdit(this, 118);
  NormalTimeField = new HintDateEdit(this, 119);
  PrevMeridian = MakeAngle(120, 180);
  PrevMeridian.PositiveRadio = 123;
  PrevMeridian.NegativeRadio = 124;
  BindCommand(PlaceNewButton, &PlaceRecordDialog::OnNew);
  BindCommand(PlaceSaveButton, &PlaceRecordDialog::OnSave);
  BindCommand(PlaceDeleteButton, &PlaceRecordDialog::OnDelete);
  BindCommand(PlaceListButton, &PlaceRecordDialog::OnPlaceList);
  BindCommand(platform::IDHELP, &PlaceRecordDialog::OnHelp);
  // OnPlaceList hands this same message number to OpenList, so the choice made in the list arrives
  // in OnPicked.
  Bind(lists::MsgPick1, &PlaceRecordDialog::OnPicked);
}

// Uses three consecutive control ids: 102 gives degrees 102, minutes 103 and seconds 104. The
// radio ids stay 0 until the caller sets them, which must happen before ShowFields or ReadFields
// runs.
AngleFields PlaceRecordDialog::MakeAngle(int firstId, std::int16_t maxDegrees) {
  AngleFields a;
  a.Degrees = new RangeIntegerEdit(this, firstId, 0, maxDegrees);
  a.Minutes = new RangeIntegerEdit(this, firstId + 1, 0, 59);
  a.Seconds = new RangeIntegerEdit(this, firstId + 2, 0, 59);
  a.MaxDegrees = maxDegrees;
  return a;
}

// SetupWindow gives number fields their limits through this list, so an angle missing from it
// would get no SetRange.
std::array<AngleFields*, 4> PlaceRecordDialog::Angles() {
  return {&Longitude, &Latitude, &NormMeridian, &PrevMeridian};
}

void PlaceRecordDialog::SetupWindow() {
  Dialog::SetupWindow();
  for (AngleFields* a : Angles()) {
    for (RangeIntegerEdit* f : {a->Degrees, a->Minutes, a->Seconds}) f->SetRange(f->Min, f->Max);
  }
  // These work while a number field holds a bad value: Cancel and Help leave
  // it as it is, New and the list put good values in.
  for (int id : {platform::IDCANCEL, platform::IDHELP, PlaceNewButton, PlaceListButton})
    platform::KeepFocusOnClick(GetDlgItem(id));
  model::ClearPlaceRecord(model::PlaceBuffer);
  model::FindPlace(Session.CurrentPlaceName.View(), model::PlaceBuffer);
  // Kept in a variable because the key is chosen only after further calls. A name that is not
  // found leads to a cleared record with an empty key, the same state New sets up.
  const bool found = engine::DbOk;
  if (!found) model::ClearPlaceRecord(model::PlaceBuffer);
  ShowFields();
  TakeShown(found ? model::MakePlaceKey(model::PlaceBuffer.Name.View()) : std::string());
  NameField->SetFocus();
}

// The snapshot is read back from the controls instead of being encoded from the record. An angle
// rounded to whole seconds on display would otherwise differ from the stored value and count as a
// change the user never made. ReadFields overwrites PlaceBuffer, so the buffer is put back
// afterwards.
void PlaceRecordDialog::TakeShown(std::string key) {
  const model::PlaceRecord kept = model::PlaceBuffer;
  ReadFields();
  const model::PlaceBytes bytes = model::EncodePlaceRecord(model::PlaceBuffer);
  shown_ = {std::string(bytes.begin(), bytes.end()), std::move(key)};
  model::PlaceBuffer = kept;
}

// Leaves PlaceBuffer holding the fields as they stand; CanClose relies on this for the name in its
// question.
bool PlaceRecordDialog::Changed() {
  ReadFields();
  const model::PlaceBytes bytes = model::EncodePlaceRecord(model::PlaceBuffer);
  return std::string(bytes.begin(), bytes.end()) != shown_.Bytes;
}

// A result stands in the status line for as long as the record it tells of is
// shown; the fields' hints wait until then.
void PlaceRecordDialog::ShowHint(std::uint16_t stringId) {
  if (status_ == 0) ShowStatusHint(this, PlaceStatusLine, stringId);
}

void PlaceRecordDialog::ShowStatus(std::uint16_t id) {
  // A value other than 0 makes ShowHint hold back the field hints until ShowStatus(0) is called.
  status_ = id;
  ShowStatusHint(this, PlaceStatusLine, id);
}

void PlaceRecordDialog::ShowFields() {
  const model::PlaceRecord& p = model::PlaceBuffer;
  NameField->SetText(p.Name.Str());
  auto show = [this](const AngleFields& a, double value) {
    std::int16_t deg = 0, min = 0, sec = 0;
    model::DegToDms(value, deg, min, sec);
    a.Degrees->SetValue(deg);
    a.Minutes->SetValue(min);
    a.Seconds->SetValue(sec);
    // The sign appears only in the radio pair; an angle of exactly 0 selects the positive one.
    CheckRadioButton(a.PositiveRadio, a.NegativeRadio,
                     value >= 0 ? a.PositiveRadio : a.NegativeRadio);
  };
  show(Longitude, p.Longitude);
  show(Latitude, p.Latitude);
  CountryField->SetText(p.Country.Str());
  show(NormMeridian, p.NormMeridian);
  GregorianField->SetText(DateText(p.GregorianSince));
  NormalTimeField->SetText(DateText(p.NormalTimeSince));
  show(PrevMeridian, p.PrevMeridian);
}

void PlaceRecordDialog::ReadFields() {
  model::PlaceRecord& p = model::PlaceBuffer;
  // Cleared first, so that a date field left empty gets the cleared record's value and not the
  // date of the place held before.
  model::ClearPlaceRecord(p);
  p.Name.Assign(ControlText(this, 101, 30));
  auto read = [this](const AngleFields& a) {
    // The number fields hold the size of the angle and the radio its sign: 73, 30, 0 with the
    // negative radio checked gives -73.5.
    const double v = model::DmsToDeg(a.Degrees->Value(), a.Minutes->Value(), a.Seconds->Value());
    return model::Real6(IsDlgButtonChecked(a.NegativeRadio) != 0 ? -v : v);
  };
  p.Longitude = read(Longitude);
  p.Latitude = read(Latitude);
  p.Country.Assign(ControlText(this, 112, 3));
  p.NormMeridian = read(NormMeridian);
  ReadDate(ControlText(this, 118, DateTextLength), p.GregorianSince);
  ReadDate(ControlText(this, 119, DateTextLength), p.NormalTimeSince);
  p.PrevMeridian = read(PrevMeridian);
}

bool PlaceRecordDialog::ValidatePlace(bool nameNeeded) {
  if (nameNeeded && OnlyBlanks(ControlText(this, 101, 30))) {
    RefuseField(this, FormatString(TextPlaceNeeded, ""), 101);
    return false;
  }
  // Every number within its range, and the whole angle too (180° 0' 1" is not).
  auto angleGood = [this](const AngleFields& a) {
    for (RangeIntegerEdit* f : {a.Degrees, a.Minutes, a.Seconds}) {
      if (!f->InRange()) {
        RefuseField(this, FormatString(TextRange, f->Min, f->Max), f->GetId());
        return false;
      }
    }
    // All three numbers have passed InRange by now, so a 0 from Value is a real 0. Exactly the
    // maximum is accepted, as in 90° 0' 0" for a latitude.
    const double total =
        model::DmsToDeg(a.Degrees->Value(), a.Minutes->Value(), a.Seconds->Value());
    if (total > a.MaxDegrees) {
      RefuseField(this, FormatString(TextRange, 0, a.MaxDegrees), a.Degrees->GetId());
      return false;
    }
    return true;
  };
  auto dateGood = [this](int id) {
    if (DateValid(ControlText(this, id, DateTextLength))) return true;
    RefuseField(this, FormatString(TextInvalidDate, ""), id);
    return false;
  };
  // The chain stops at the first failure, so only one box appears and the focus goes to that
  // field.
  return angleGood(Longitude) && angleGood(Latitude) && angleGood(NormMeridian) && dateGood(118) &&
         dateGood(119) && angleGood(PrevMeridian);
}

bool PlaceRecordDialog::CanClose() {
  if (!ValidatePlace(false)) return false;
  if (Changed()) {
    const int answer = AskSaveChanges(this, model::PlaceBuffer.Name.View());
    // Yes runs Save, which insists on a name although OK alone does not; a refused save keeps the
    // dialog open.
    if (answer == platform::IDCANCEL || (answer == platform::IDYES && !Save())) return false;
  }
  ReadFields();
  Session.CurrentPlaceName = model::PlaceBuffer.Name;
  return Dialog::CanClose();
}

void PlaceRecordDialog::New() {
  ShowStatus(0);
  model::ClearPlaceRecord(model::PlaceBuffer);
  ShowFields();
  TakeShown({});
  NameField->SetFocus();
}

void PlaceRecordDialog::OnNew(Message&) { New(); }

bool PlaceRecordDialog::Save() {
  if (!ValidatePlace(true)) return false;
  ReadFields();
  const std::string key = model::MakePlaceKey(model::PlaceBuffer.Name.View());
  // The lookup goes into a separate record, because PlaceBuffer holds the fields about to be
  // stored.
  model::PlaceRecord stored;
  model::FindPlace(model::PlaceBuffer.Name.View(), stored);
  if (engine::DbOk && !MayReplace(this, shown_, key, TextReplacePlace, stored.Name.View())) {
    ShowStatus(TextPlaceNotSaved);
    return false;
  }
  model::StorePlace(model::PlaceBuffer);
  if (engine::DbOk) {
    // The saved fields become the new snapshot, so a following OK finds no change and asks
    // nothing.
    TakeShown(key);
    ShowStatus(TextPlaceSaved);
    return true;
  }
  engine::ShowDbError();
  ShowStatus(TextPlaceNotSaved);
  return false;
}

void PlaceRecordDialog::OnSave(Message&) { Save(); }

void PlaceRecordDialog::OnDelete(Message&) {
  ReadFields();
  const std::string name = model::PlaceBuffer.Name.Str();
  model::PlaceRecord stored;
  model::FindPlace(name, stored);
  if (engine::DbOk) {
    if (platform::MessageBox(this, FormatString(TextDeletePlace, stored.Name.View()), Title(),
                             platform::MB_ICONQUESTION | platform::MB_YESNO) != platform::IDYES) {
      ShowStatus(0);
      return;
    }
    model::DeletePlace(name);
  }
  // Tells of the lookup when that failed, otherwise of the deletion. A missing place thus skips
  // the question and ends in the not found message.
  if (engine::DbOk) {
    New();  // first: the name field's hint would replace the result
    ShowStatus(TextPlaceDeleted);
  } else if (engine::DbError == engine::code::KeyNotFound) {
    ShowStatus(TextPlaceNotFound);
  } else {
    engine::ShowDbError();
    ShowStatus(TextPlaceNotDeleted);
  }
}

void PlaceRecordDialog::OnPlaceList(Message&) {
  const std::string openAt = model::PlaceBuffer.Name.Str();
  ReadFields();
  OpenList(PlaceListLink, this, openAt, lists::MsgPick1);
}

void PlaceRecordDialog::OnHelp(Message&) {
  platform::WinHelp(this, HelpFileName, platform::HELP_CONTEXT, PlaceHelpContext);
}

void PlaceRecordDialog::OnPicked(Message&) {
  ShowStatus(0);
  const std::string picked = PickedName(PlaceListLink);
  // An empty pick, like a name that can no longer be found, leaves a blank record instead of the
  // former one.
  if (picked.empty()) return New();
  model::FindPlace(picked, model::PlaceBuffer);
  if (!engine::DbOk) return New();
  ShowFields();
  TakeShown(model::MakePlaceKey(model::PlaceBuffer.Name.View()));
}

void RunPlaceDialog(platform::Window* parent, model::CountedString<30>& name) {
  // The place buffer belongs to the person the charts are made for; the places
  // edited here must not take its place.
  const model::PlaceRecord kept = model::PlaceBuffer;
  // Only a file opened here is closed again; one that was already open stays open for the caller.
  const bool opened = !model::PlaceFileOpen;
  if (opened) model::OpenPlaceFile();
  Session.CurrentPlaceName = name;
  {
    PlaceRecordDialog dialog(parent);
    platform::ExecModal(dialog);
  }
  if (opened) model::ClosePlaceFile();
  model::PlaceBuffer = kept;
  // Without OK this is still the name set before the dialog ran, since CanClose is the only place
  // in the dialog that changes it.
  name = Session.CurrentPlaceName;
}

}  // namespace app
