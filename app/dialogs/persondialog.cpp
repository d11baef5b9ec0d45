/*
 * Edits, saves, deletes and picks person records in one dialog, with model::PersonBuffer as the
 * shared working record. ShowFields copies the buffer into the controls and ReadFields copies them
 * back, so a handler that needs the typed text calls ReadFields first. TakeShown keeps an encoded
 * copy of what is shown, against which Changed detects edits. Database calls report through
 * engine::DbOk, which is read right after the call. RunPersonDialog opens the files the dialog
 * needs and puts the buffers back unless the dialog ends with OK.
 */
#include "app/dialogs/persondialog.h"

#include "app/main/session.h"
#include "app/dialogs/recorddialogs.h"
#include "app/main/verozapp.h"
#include "engine/dbcodes.h"
#include "engine/dbglue.h"
#include "engine/error_state.h"
#include "model/places.h"
#include "model/utilities.h"
#include "platform/ui/application.h"
#include "platform/ui/help.h"
#include "platform/ui/messagebox.h"

namespace app {

namespace {

using platform::Message;

constexpr std::uint16_t HintName = 29;
constexpr std::uint16_t HintResidence = 30;
constexpr unsigned TextInvalidDate = 1007;
constexpr unsigned TextInvalidTime = 1008;
constexpr unsigned TextNameNeeded = 1009;
constexpr unsigned TextBirthplaceNotFound = 1010;
constexpr unsigned TextResidenceNotFound = 1011;
constexpr unsigned TextPersonSaved = 1012;
constexpr unsigned TextPersonDeleted = 1013;
constexpr unsigned TextPersonNotFound = 1014;
constexpr unsigned TextDeletePerson = 1181;
constexpr unsigned TextPersonNotSaved = 1182;
constexpr unsigned TextPersonNotDeleted = 1183;
constexpr unsigned TextReplacePerson = 1187;
constexpr int DateTextLength = 11;
constexpr int TimeTextLength = 5;
constexpr int FirstTimeKindRadio = 106;  // 105 + TimeKind
constexpr int MaleRadio = 110;           // 110 + Sex

bool PlaceStored(std::string_view name) {
  model::PlaceRecord scratch;
  model::FindPlace(name, scratch);
  return engine::DbOk;
}

}  // namespace

PersonRecordDialog::PersonRecordDialog(platform::Window* parent) : Dialog(parent, "NAMEERF") {
  NameField = new HintEdit(this, 101, 31, HintName);
  // A name typed over the one shown leaves no result of that one standing.
  NameField->BindNotification(platform::EN_CHANGE, [this](Message&) { ShowStatus(0); });
  BirthPlaceField = new HintEdit(this, 102, 31, 0);
  BirthDateField = new HintDateEdit(this, 103);
  BirthTimeField = new TimeEdit(this, 104);
  ResidenceField = new HintEdit(this, 105, 31, HintResidence);
  BindCommand(PersonNewButton, &PersonRecordDialog::OnNew);
  BindCommand(PersonSaveButton, &PersonRecordDialog::OnSave);
  BindCommand(PersonDeleteButton, &PersonRecordDialog::OnDelete);
  BindCommand(PersonListButton, &PersonRecordDialog::OnPersonList);
  BindCommand(BirthplaceListButton, &PersonRecordDialog::OnBirthplaceList);
  BindCommand(ResidenceListButton, &PersonRecordDialog::OnResidenceList);
  BindCommand(platform::IDHELP, &PersonRecordDialog::OnHelp);
  // Birthplace and residence share the place list, so each use has its own answer message, which
  // tells the field that gets the pick.
  Bind(lists::MsgPick1, &PersonRecordDialog::OnPersonPicked);
  Bind(lists::MsgPick2, &PersonRecordDialog::OnBirthplacePicked);
  Bind(lists::MsgPick3, &PersonRecordDialog::OnResidencePicked);
}

void PersonRecordDialog::SetupWindow() {
  Dialog::SetupWindow();
  model::ClearPersonRecord(model::PersonBuffer);
  // A name that is not stored leaves the buffer cleared: the dialog opens empty.
  model::FindPerson(Session.CurrentPersonName.View(), model::PersonBuffer);
  // DbOk is shared state, so the outcome is kept before the calls below can change it.
  const bool found = engine::DbOk;
  ShowFields();
  TakeShown(found ? model::MakePersonKey(model::PersonBuffer.Name.View()) : std::string());
  NameField->SetFocus();
}

// Records the fields as ReadFields returns them, not the stored record, so a value that the
// controls show in another form does not count as an edit. ReadFields overwrites PersonBuffer,
// hence the copy kept and put back. key is the stored record's key, empty when the form shows no
// stored person.
void PersonRecordDialog::TakeShown(std::string key) {
  const model::PersonRecord kept = model::PersonBuffer;
  ReadFields();
  const model::PersonBytes bytes = model::EncodePersonRecord(model::PersonBuffer);
  shown_ = {std::string(bytes.begin(), bytes.end()), std::move(key)};
  model::PersonBuffer = kept;
}

// Leaves PersonBuffer holding the current field contents, which CanClose relies on when it
// validates next.
bool PersonRecordDialog::Changed() {
  ReadFields();
  const model::PersonBytes bytes = model::EncodePersonRecord(model::PersonBuffer);
  return std::string(bytes.begin(), bytes.end()) != shown_.Bytes;
}

// A result stands in the status line for as long as the record it tells of is
// shown; the fields' hints wait until then.
void PersonRecordDialog::ShowHint(std::uint16_t stringId) {
  if (status_ == 0) ShowStatusHint(this, PersonStatusLine, stringId);
}

void PersonRecordDialog::ShowStatus(std::uint16_t id) {
  status_ = id;
  ShowStatusHint(this, PersonStatusLine, id);
}

void PersonRecordDialog::ShowFields() {
  model::PersonRecord& p = model::PersonBuffer;
  NameField->SetText(p.Name.Str());
  BirthPlaceField->SetText(p.BirthPlace.Str());
  std::string date;
  if (p.BirthDate.Length != 0) {
    platform::KitDate d;
    model::PackedDateToKitDate(p.BirthDate, d);
    date = platform::DATEDMYTOSTRING(d, model::DatePicture);
  }
  BirthDateField->SetText(date);
  // An empty time becomes 00:00 in the buffer as well as in the field, so the digits read below
  // are set.
  if (p.BirthTime.Length == 0) p.BirthTime = model::MakePackedTime(0, 0);
  platform::KitTime t;
  t.Hours = static_cast<std::int16_t>(p.BirthTime.HourTens * 10 + p.BirthTime.HourUnits);
  t.Minutes = static_cast<std::int16_t>(p.BirthTime.MinuteTens * 10 + p.BirthTime.MinuteUnits);
  BirthTimeField->SetText(platform::TIMEHMSTOSTRING(t, model::TimePicture));
  ResidenceField->SetText(p.Residence.Str());
  // TimeKind 1..4 selects radio 106..109: kind 3 gives 105 + 3 = 108. Sex 0 or 1 selects 110 or
  // 111.
  CheckRadioButton(FirstTimeKindRadio, FirstTimeKindRadio + 3, FirstTimeKindRadio - 1 + p.TimeKind);
  CheckRadioButton(MaleRadio, MaleRadio + 1, MaleRadio + p.Sex);
}

// Rebuilds PersonBuffer from the controls without validating it. The record is cleared first, so
// an empty date or time field does not keep the value of the person before.
void PersonRecordDialog::ReadFields() {
  model::PersonRecord& p = model::PersonBuffer;
  model::ClearPersonRecord(p);
  p.Name.Assign(ControlText(this, 101, 30));
  p.BirthPlace.Assign(ControlText(this, 102, 30));
  const std::string date = ControlText(this, 103, DateTextLength);
  if (!date.empty())
    p.BirthDate =
        model::KitDateToPackedDate(platform::DATESTRINGTODMY(date.c_str(), model::DatePicture));
  const std::string time = ControlText(this, 104, TimeTextLength);
  if (!time.empty()) {
    const platform::KitTime t = platform::TIMESTRINGTOHMS(time.c_str(), model::TimePicture);
    // The time is kept as four digits: 17:05 becomes 1, 7, 0, 5. ShowFields takes a Length of 0
    // for no time.
    p.BirthTime.Length = 4;
    p.BirthTime.HourTens = static_cast<std::uint8_t>(t.Hours / 10);
    p.BirthTime.HourUnits = static_cast<std::uint8_t>(t.Hours % 10);
    p.BirthTime.MinuteTens = static_cast<std::uint8_t>(t.Minutes / 10);
    p.BirthTime.MinuteUnits = static_cast<std::uint8_t>(t.Minutes % 10);
  }
  p.Residence.Assign(ControlText(this, 105, 30));
  for (std::uint8_t kind = 1; kind <= 4; ++kind) {
    if (IsDlgButtonChecked(FirstTimeKindRadio - 1 + kind) != 0) {
      p.TimeKind = kind;
      break;
    }
  }
  // Reads as 1 whenever the male button is not checked, also when neither button is.
  p.Sex = IsDlgButtonChecked(MaleRadio) != 0 ? 0 : 1;
}

// Expects ReadFields to have run: the place names come from the buffer, while date, time and name
// are checked as text in the controls. The first failure is reported at its field and ends the
// check.
bool PersonRecordDialog::ValidatePerson() {
  model::PersonRecord& p = model::PersonBuffer;
  const std::string date = ControlText(this, 103, DateTextLength);
  if (platform::DATESTRINGISVALID(date.c_str(), model::DatePicture) == 0) {
    RefuseField(this, FormatString(TextInvalidDate, ""), 103);
    return false;
  }
  const std::string time = ControlText(this, 104, TimeTextLength);
  if (platform::TIMESTRINGISVALID(time.c_str(), model::TimePicture) == 0) {
    RefuseField(this, FormatString(TextInvalidTime, ""), 104);
    return false;
  }
  if (OnlyBlanks(ControlText(this, 101, 30))) {
    RefuseField(this, FormatString(TextNameNeeded, ""), 101);
    return false;
  }
  if (!PlaceStored(p.BirthPlace.View())) {
    RefuseField(this, FormatString(TextBirthplaceNotFound, p.BirthPlace.View()), 102);
    return false;
  }
  // An empty residence takes the birthplace, which was found just above; the field is updated too,
  // so that a later ReadFields does not lose it.
  if (p.Residence.Empty()) {
    p.Residence = p.BirthPlace;
    ResidenceField->SetText(p.Residence.Str());
  }
  if (!PlaceStored(p.Residence.View())) {
    RefuseField(this, FormatString(TextResidenceNotFound, p.Residence.View()), 105);
    return false;
  }
  return true;
}

bool PersonRecordDialog::CanClose() {
  // Asked before validation, which may fill in the residence; that fill alone is not counted as an
  // edit here.
  const bool changed = Changed();
  if (!ValidatePerson()) return false;
  if (changed) {
    const int answer = AskSaveChanges(this, model::PersonBuffer.Name.View());
    // Cancel or a failed save keeps the dialog open. No goes on to close with the edits still in
    // PersonBuffer, though not stored.
    if (answer == platform::IDCANCEL || (answer == platform::IDYES && !Save())) return false;
  }
  Session.CurrentPersonName = model::PersonBuffer.Name;
  return Dialog::CanClose();
}

void PersonRecordDialog::New() {
  ShowStatus(0);
  model::ClearPersonRecord(model::PersonBuffer);
  ShowFields();
  TakeShown({});
  NameField->SetFocus();
}

void PersonRecordDialog::OnNew(Message&) { New(); }

bool PersonRecordDialog::Save() {
  ReadFields();
  if (!ValidatePerson()) return false;
  const std::string key = model::MakePersonKey(model::PersonBuffer.Name.View());
  model::PersonRecord stored;
  // The search reads into its own record so that the buffer keeps the edits to be stored. On a
  // hit, MayReplace decides with the shown state and the new key whether to go on.
  model::FindPerson(model::PersonBuffer.Name.View(), stored);
  if (engine::DbOk && !MayReplace(this, shown_, key, TextReplacePerson, stored.Name.View())) {
    ShowStatus(TextPersonNotSaved);
    return false;
  }
  model::StorePerson(model::PersonBuffer);
  if (engine::DbOk) {
    // The saved state becomes the new basis for Changed, so closing right after a save asks
    // nothing.
    TakeShown(key);
    ShowStatus(TextPersonSaved);
    return true;
  }
  engine::ShowDbError();
  ShowStatus(TextPersonNotSaved);
  return false;
}

void PersonRecordDialog::OnSave(Message&) { Save(); }

void PersonRecordDialog::OnDelete(Message&) {
  ReadFields();
  const std::string name = model::PersonBuffer.Name.Str();
  model::PersonRecord stored;
  model::FindPerson(name, stored);
  if (engine::DbOk) {
    if (platform::MessageBox(this, FormatString(TextDeletePerson, stored.Name.View()), Title(),
                             platform::MB_ICONQUESTION | platform::MB_YESNO) != platform::IDYES) {
      ShowStatus(0);
      return;
    }
    model::DeletePerson(name);
  }
  // DbOk here is that of the deletion, or of the search when that failed. An unknown name thus
  // skips the question and reaches the KeyNotFound branch.
  if (engine::DbOk) {
    New();  // first: the name field's hint would replace the result
    ShowStatus(TextPersonDeleted);
  } else if (engine::DbError == engine::code::KeyNotFound) {
    ShowStatus(TextPersonNotFound);
  } else {
    engine::ShowDbError();
    ShowStatus(TextPersonNotDeleted);
  }
}

void PersonRecordDialog::OnPersonList(Message&) {
  // Opened at the person last shown, not at the name being typed.
  OpenList(PersonListLink, this, model::PersonBuffer.Name.View(), lists::MsgPick1);
}

void PersonRecordDialog::OnBirthplaceList(Message&) {
  // Taken before ReadFields replaces the buffer, so the list opens at the birthplace last held
  // there, not at the text being typed.
  const std::string openAt = model::PersonBuffer.BirthPlace.Str();
  ReadFields();  // the edits stay when the pick is shown
  OpenList(PlaceListLink, this, openAt, lists::MsgPick2);
}

void PersonRecordDialog::OnResidenceList(Message&) {
  const std::string openAt = model::PersonBuffer.Residence.Str();
  ReadFields();
  OpenList(PlaceListLink, this, openAt, lists::MsgPick3);
}

void PersonRecordDialog::OnHelp(Message&) {
  platform::WinHelp(this, HelpFileName, platform::HELP_CONTEXT, PersonHelpContext);
}

void PersonRecordDialog::OnPersonPicked(Message&) {
  ShowStatus(0);
  const std::string picked = PickedName(PersonListLink);
  if (picked.empty()) return New();
  model::PersonRecord found;
  model::FindPerson(picked, found);
  if (!engine::DbOk) return New();
  model::PersonBuffer = found;
  ShowFields();
  TakeShown(model::MakePersonKey(found.Name.View()));
}

void PersonRecordDialog::OnBirthplacePicked(Message&) {
  const std::string picked = PickedName(PlaceListLink);
  if (picked.empty()) return;
  // The other fields come back from the buffer, where OnBirthplaceList put the edits. TakeShown is
  // not called, so a different place counts as a change.
  model::PersonBuffer.BirthPlace.Assign(picked);
  ShowFields();
}

void PersonRecordDialog::OnResidencePicked(Message&) {
  const std::string picked = PickedName(PlaceListLink);
  if (picked.empty()) return;
  model::PersonBuffer.Residence.Assign(picked);
  ShowFields();
}

void RunPersonDialog(platform::Window* parent, model::CountedString<30>& name) {
  // name may be the person buffer's own name field.
  const model::CountedString<30> given = name;
  const model::PersonRecord keptPerson = model::PersonBuffer;
  const model::PlaceRecord keptPlace = model::PlaceBuffer;
  // Files that were already open stay open at the end; the two flags note which ones to close
  // here.
  const bool openedPersons = !model::PersonFileOpen;
  if (openedPersons) model::OpenPersonFile();
  const bool openedPlaces = !model::PlaceFileOpen;
  if (openedPlaces) model::OpenPlaceFile();
  Session.CurrentPersonName = given;
  int result = platform::IDCANCEL;
  {
    PersonRecordDialog dialog(parent);
    result = platform::ExecModal(dialog);
  }
  if (result == platform::IDOK) {
    // The dialog's own place checks read into scratch records, so the place buffer is loaded here
    // with the accepted birthplace.
    model::FindPlace(model::PersonBuffer.BirthPlace.View(), model::PlaceBuffer);
  } else {
    model::PersonBuffer = keptPerson;
    model::PlaceBuffer = keptPlace;
  }
  if (openedPlaces) model::ClosePlaceFile();
  if (openedPersons) model::ClosePersonFile();
  // Set after the buffer is put back: when name is the buffer's own field, a later restore would
  // overwrite it.
  name = Session.CurrentPersonName;
}

}  // namespace app
