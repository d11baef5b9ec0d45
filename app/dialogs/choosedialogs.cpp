/*
 * Lets the user name stored persons for a chart and leaves their records loaded for the caller. A
 * run function copies its arguments into Session through the dialog's constructor and copies
 * Session back afterwards, with RunChoose guarding the shared record buffers and files in between.
 * Inside a dialog, ReadFields carries the controls into the state and ShowFields carries the state
 * back. A list button reads the fields, opens a list and gets the choice through a pick message.
 * CanClose reads once more and looks the names up, which also fills the buffers.
 */
#include "app/dialogs/choosedialogs.h"

#include <functional>

#include "app/main/session.h"
#include "app/dialogs/recorddialogs.h"
#include "app/main/verozapp.h"
#include "engine/error_state.h"
#include "model/persons.h"
#include "model/places.h"
#include "model/utilities.h"
#include "platform/ui/application.h"
#include "platform/ui/help.h"

namespace app {

namespace {

using platform::Message;

constexpr std::uint16_t HintName = 1051;
constexpr std::uint16_t HintPlace = 1057;
constexpr unsigned TextInvalidDate = 1007;
constexpr unsigned TextPlaceNotFound = 1010;
constexpr unsigned TextPersonNotFound = 1014;
constexpr int DateTextLength = 11;

// Runs the dialog that make builds between the saving and the restoring of the
// record buffers and the opening and closing of the two files.
bool RunChoose(const std::function<bool()>& run) {
  // The buffers are global, and ReadFields and the lookups overwrite them while the dialog runs,
  // so the copies are taken before anything else happens.
  const model::PersonRecord keptPerson = model::PersonBuffer;
  const model::PlaceRecord keptPlace = model::PlaceBuffer;
  // Each file's state is noted separately, because a file that was already open belongs to the
  // caller and must still be open on return.
  const bool openedPersons = !model::PersonFileOpen;
  if (openedPersons) model::OpenPersonFile();
  const bool openedPlaces = !model::PlaceFileOpen;
  if (openedPlaces) model::OpenPlaceFile();
  const bool ok = run();
  // After OK the buffers are left alone: they hold the person and birthplace that CanClose has
  // just looked up, and that is part of the result.
  if (!ok) {
    model::PersonBuffer = keptPerson;
    model::PlaceBuffer = keptPlace;
  }
  if (openedPlaces) model::ClosePlaceFile();
  if (openedPersons) model::ClosePersonFile();
  return ok;
}

bool Execute(platform::Dialog& dialog) {
  const int result = platform::ExecModal(dialog);
  return result == platform::IDOK;
}

// FindPerson reports through the global engine::DbOk, so the flag has to be read before another
// database call can change it.
bool PersonStored(std::string_view name, model::PersonRecord& rec) {
  model::FindPerson(name, rec);
  return engine::DbOk;
}

// The pick of a list, found in the file; empty when nothing was picked or the
// record is gone.
std::string PickedPerson() {
  // Besides returning the name, this loads PersonBuffer with the picked record, which the transit
  // and radix pick handlers then use. With an empty pick the search is not made and the buffer
  // keeps its content.
  const std::string picked = PickedName(PersonListLink);
  if (picked.empty() || !PersonStored(picked, model::PersonBuffer)) return {};
  return picked;
}

// A transit is cast where the person lives; a person without a residence lives
// at the birthplace.
model::CountedString<30> ResidenceOf(const model::PersonRecord& p) {
  return p.Residence.Empty() ? p.BirthPlace : p.Residence;
}

}  // namespace

// --- ChooseDialog

ChooseDialog::ChooseDialog(platform::Window* parent, const char* resource, int helpContext)
    : Dialog(parent, resource), helpContext_(helpContext) {
  BindCommand(platform::IDHELP, [this](Message&) {
    platform::WinHelp(this, HelpFileName, platform::HELP_CONTEXT,
                      static_cast<unsigned long>(helpContext_));
  });
}

// The buffer is cleared before the fields are shown, so a dialog that shows its name from
// PersonBuffer starts empty here and has to load the record itself afterwards.
void ChooseDialog::SetupWindow() {
  Dialog::SetupWindow();
  model::ClearPersonRecord(model::PersonBuffer);
  ShowFields();
  if (platform::Window* first = GetDlgItem(FirstField())) first->SetFocus();
}

void ChooseDialog::ShowHint(std::uint16_t stringId) {
  ShowStatusHint(this, ChooseStatusLine, stringId);
}

// The person must be found first, since the birthplace to search for comes from that record. Both
// refusals put the focus on the same field: the birthplace has no field of its own, so only
// another person can cure a missing one.
bool ChooseDialog::PersonAndBirthplaceStored(std::string_view name, int field) {
  if (!PersonStored(name, model::PersonBuffer)) {
    RefuseField(this, FormatString(TextPersonNotFound, ""), field);
    return false;
  }
  model::FindPlace(model::PersonBuffer.BirthPlace.View(), model::PlaceBuffer);
  if (!engine::DbOk) {
    RefuseField(this, FormatString(TextPlaceNotFound, model::PersonBuffer.BirthPlace.View()),
                field);
    return false;
  }
  return true;
}

// --- TransitDialog

TransitDialog::TransitDialog(platform::Window* parent, const model::CountedString<30>& name,
                             const model::CountedString<30>& place, const platform::KitDate& date)
    : ChooseDialog(parent, "Transite", TransitHelpContext) {
  // Session must be filled before the window is set up, because ShowFields takes its texts from
  // there.
  Session.TransitName = name;
  Session.TransitPlace = place;
  Session.TransitDate = date;
  NameEdit = new HintEdit(this, 101, 31, HintName);
  PlaceEdit = new HintEdit(this, 105, 31, HintPlace);
  DateField = new HintDateEdit(this, 103);
  BindCommand(ChoosePersonButton, [this](Message&) {
    // Keeps what was typed so far. The pick handler ends with ShowFields, which rewrites all three
    // fields from Session; without this read, a place typed before the person was picked from the
    // list could not survive even a cancelled step in between, and a typed date would fall back to
    // the older one.
    ReadFields();
    OpenList(PersonListLink, this, Session.TransitName.View(), lists::MsgPick1);
  });
  BindCommand(TransitPlaceButton, [this](Message&) {
    ReadFields();
    OpenList(PlaceListLink, this, Session.TransitPlace.View(), lists::MsgPick2);
  });
  Bind(lists::MsgPick1, [this](Message&) {
    const std::string picked = PickedPerson();
    if (picked.empty()) return;
    Session.TransitName.Assign(picked);
    // Picking a person also replaces the place, even one typed by hand: with the residence, or
    // with the birthplace when the residence is empty.
    Session.TransitPlace = ResidenceOf(model::PersonBuffer);
    ShowFields();
  });
  Bind(lists::MsgPick2, [this](Message&) {
    // Looked up aside: the place buffer stays the birthplace's.
    const std::string picked = PickedName(PlaceListLink);
    if (picked.empty()) return;
    Session.TransitPlace.Assign(picked);
    ShowFields();
  });
}

void TransitDialog::ShowFields() {
  NameEdit->SetText(Session.TransitName.Str());
  PlaceEdit->SetText(Session.TransitPlace.Str());
  // An invalid date shows as an empty field. ReadFields parses with the same DatePicture, so a
  // date shown here reads back as the same date.
  DateField->SetText(platform::DATEINTISVALID(Session.TransitDate) != 0
                         ? platform::DATEDMYTOSTRING(Session.TransitDate, model::DatePicture)
                         : std::string());
}

void TransitDialog::ReadFields() {
  // Clearing drops the rest of any record loaded earlier, so the buffer holds a bare name until a
  // lookup fills it again.
  model::ClearPersonRecord(model::PersonBuffer);
  model::PersonBuffer.Name.Assign(ControlText(this, 101, 30));
  Session.TransitName = model::PersonBuffer.Name;
  Session.TransitPlace.Assign(ControlText(this, 105, 30));
  // Only a whole date is taken; any other text leaves the date as it was.
  const std::string date = ControlText(this, 103, DateTextLength);
  if (platform::DATESTRINGISVALID(date.c_str(), model::DatePicture) != 0)
    Session.TransitDate = platform::DATESTRINGTODMY(date.c_str(), model::DatePicture);
}

bool TransitDialog::CanClose() {
  ReadFields();
  if (!PersonAndBirthplaceStored(Session.TransitName.View(), 101)) return false;
  // A local record takes the transit place, so that PlaceBuffer keeps the birthplace found just
  // above.
  model::PlaceRecord place;
  model::FindPlace(Session.TransitPlace.View(), place);
  if (!engine::DbOk) {
    RefuseField(this, FormatString(TextPlaceNotFound, Session.TransitPlace.View()), 105);
    return false;
  }
  // The text is tested again because ReadFields passes over a bad date silently: with "abc" in the
  // field, Session still holds the previous valid date, and only this check stops the dialog from
  // closing with it.
  const std::string date = ControlText(this, 103, DateTextLength);
  if (platform::DATESTRINGISVALID(date.c_str(), model::DatePicture) == 0) {
    RefuseField(this, FormatString(TextInvalidDate, ""), 103);
    return false;
  }
  return Dialog::CanClose();
}

// --- PartnerDialog

PartnerDialog::PartnerDialog(platform::Window* parent, const model::CountedString<30>& him,
                             const model::CountedString<30>& her)
    : ChooseDialog(parent, "Partner", PartnerHelpContext) {
  Session.PartnerHimName = him;
  Session.PartnerHerName = her;
  HimEdit = new HintEdit(this, 110, 31, HintName);
  HerEdit = new HintEdit(this, 111, 31, HintName);
  BindCommand(ChoosePersonButton, [this](Message&) {
    ReadFields();
    OpenList(PersonListLink, this, Session.PartnerHimName.View(), lists::MsgPick1);
  });
  // Both buttons use the same person list; the message number tells the answers apart, MsgPick1
  // for him and MsgPick2 for her.
  BindCommand(ChooseHerButton, [this](Message&) {
    ReadFields();
    OpenList(PersonListLink, this, Session.PartnerHerName.View(), lists::MsgPick2);
  });
  // Only the name is kept. The record that PickedPerson loaded is cleared by the next ReadFields,
  // and CanClose looks it up afresh.
  Bind(lists::MsgPick1, [this](Message&) {
    const std::string picked = PickedPerson();
    if (picked.empty()) return;
    Session.PartnerHimName.Assign(picked);
    ShowFields();
  });
  Bind(lists::MsgPick2, [this](Message&) {
    const std::string picked = PickedPerson();
    if (picked.empty()) return;
    Session.PartnerHerName.Assign(picked);
    ShowFields();
  });
}

void PartnerDialog::ShowFields() {
  HimEdit->SetText(Session.PartnerHimName.Str());
  HerEdit->SetText(Session.PartnerHerName.Str());
}

void PartnerDialog::ReadFields() {
  model::ClearPersonRecord(model::PersonBuffer);
  model::PersonBuffer.Name.Assign(ControlText(this, 110, 30));
  Session.PartnerHimName = model::PersonBuffer.Name;
  Session.PartnerHerName.Assign(ControlText(this, 111, 30));
}

// The first failure ends the check, so when neither name is stored, her field 111 is refused first
// and his is reached only after hers is right.
bool PartnerDialog::CanClose() {
  ReadFields();
  // HIM last, so that the buffers end with him and his birthplace.
  if (!PersonAndBirthplaceStored(Session.PartnerHerName.View(), 111)) return false;
  if (!PersonAndBirthplaceStored(Session.PartnerHimName.View(), 110)) return false;
  return Dialog::CanClose();
}

// --- RadixDialog

RadixDialog::RadixDialog(platform::Window* parent, const model::CountedString<30>& name)
    : ChooseDialog(parent, "Radix", RadixHelpContext) {
  // Session.RadixName is written only here and in CanClose. In between, the name lives in
  // PersonBuffer, so typing or picking followed by Cancel leaves RadixName at the value passed in,
  // unlike the names of the other two dialogs.
  Session.RadixName = name;
  NameEdit = new HintEdit(this, 101, 31, HintName);
  BindCommand(ChoosePersonButton, [this](Message&) {
    ReadFields();
    OpenList(PersonListLink, this, model::PersonBuffer.Name.View(), lists::MsgPick1);
  });
  Bind(lists::MsgPick1, [this](Message&) {
    // Nothing needs copying: PickedPerson has put the record into PersonBuffer, where ShowFields
    // reads the name.
    if (PickedPerson().empty()) return;
    ShowFields();
  });
}

void RadixDialog::SetupWindow() {
  // Must run before the search, because it clears PersonBuffer and would wipe the record found.
  ChooseDialog::SetupWindow();
  // The name as stored; a name that is not stored shows an empty field.
  model::FindPerson(Session.RadixName.View(), model::PersonBuffer);
  ShowFields();
}

void RadixDialog::ShowFields() { NameEdit->SetText(model::PersonBuffer.Name.Str()); }

void RadixDialog::ReadFields() {
  model::ClearPersonRecord(model::PersonBuffer);
  model::PersonBuffer.Name.Assign(ControlText(this, 101, 30));
}

bool RadixDialog::CanClose() {
  ReadFields();
  if (!PersonAndBirthplaceStored(model::PersonBuffer.Name.View(), 101)) return false;
  // The name is taken from the buffer after the lookup, and only once both the person and the
  // birthplace were found.
  Session.RadixName = model::PersonBuffer.Name;
  return Dialog::CanClose();
}

// --- Run functions

bool RunTransitDialog(platform::Window* parent, model::CountedString<30>& name,
                      model::CountedString<30>& place, platform::KitDate& date) {
  // The dialog lives inside the lambda, so it is destroyed before RunChoose restores the buffers
  // and closes the files.
  const bool ok = RunChoose([&] {
    TransitDialog dialog(parent, name, place, date);
    return Execute(dialog);
  });
  name = Session.TransitName;
  place = Session.TransitPlace;
  date = Session.TransitDate;
  return ok;
}

bool RunPartnerDialog(platform::Window* parent, model::CountedString<30>& him,
                      model::CountedString<30>& her) {
  const bool ok = RunChoose([&] {
    PartnerDialog dialog(parent, him, her);
    return Execute(dialog);
  });
  // Copied back after Cancel too: if OK was refused for an unknown name and the user then cancels,
  // the caller receives that unknown name, so the result must be checked before the names are
  // used.
  him = Session.PartnerHimName;
  her = Session.PartnerHerName;
  return ok;
}

bool RunRadixDialog(platform::Window* parent, model::CountedString<30>& name) {
  const bool ok = RunChoose([&] {
    RadixDialog dialog(parent, name);
    return Execute(dialog);
  });
  name = Session.RadixName;
  return ok;
}

}  // namespace app
