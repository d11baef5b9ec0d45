// The person record dialog "Record Persons": looks up, enters, changes, saves
// and deletes the persons of the persons file, with list buttons for the person,
// the birthplace and the place of residence. OK chooses the person shown.
#pragma once

#include <cstdint>

#include "app/main/session.h"
#include "app/dialogs/hintedit.h"
#include "app/dialogs/kitcontrols.h"
#include "app/dialogs/recorddialogs.h"
#include "model/countedstring.h"
#include "model/persons.h"
#include "platform/ui/dialog.h"

namespace app {

constexpr int PersonStatusLine = 199;
constexpr int PersonHelpContext = 105;
constexpr int PersonListButton = 150;
constexpr int BirthplaceListButton = 151;
constexpr int ResidenceListButton = 152;
constexpr int PersonNewButton = 28;
constexpr int PersonSaveButton = 24;
constexpr int PersonDeleteButton = 26;

class PersonRecordDialog : public platform::Dialog, public HintDialog {
 public:
  explicit PersonRecordDialog(platform::Window* parent);
  void SetupWindow() override;
  // OK: the fields read and valid; the person is chosen, not saved.
  bool CanClose() override;
  void ShowHint(std::uint16_t stringId) override;

  // PersonBuffer into the controls, and back.
  void ShowFields();
  void ReadFields();
  // On the texts and the buffer just read: the first check that fails shows its
  // box and puts the focus on its field. An empty residence becomes the
  // birthplace.
  bool ValidatePerson();
  // String id in the status line; 0 empties it.
  void ShowStatus(std::uint16_t id);

  HintEdit* NameField;
  HintEdit* BirthPlaceField;
  HintDateEdit* BirthDateField;
  TimeEdit* BirthTimeField;
  HintEdit* ResidenceField;

 private:
  std::uint16_t status_ = 0;  // the result shown, 0 for none
  // The fields as they stand become what is shown; key: the stored person's.
  void TakeShown(std::string key);
  bool Changed();
  // Reads, checks and stores the fields; false when anything refused the save.
  bool Save();
  void New();
  void OnNew(platform::Message& m);
  void OnSave(platform::Message& m);
  void OnDelete(platform::Message& m);
  void OnPersonList(platform::Message& m);
  void OnBirthplaceList(platform::Message& m);
  void OnResidenceList(platform::Message& m);
  void OnHelp(platform::Message& m);
  void OnPersonPicked(platform::Message& m);
  void OnBirthplacePicked(platform::Message& m);
  void OnResidencePicked(platform::Message& m);

  ShownRecord shown_;
};

// Runs the dialog modally showing the person name; name then holds the person
// chosen with OK, else it is unchanged. After OK the person buffer holds the
// person and the place buffer the birthplace; after any other end both are as
// they were. The persons and places files are opened for the dialog when they
// are closed.
void RunPersonDialog(platform::Window* parent, model::CountedString<30>& name);

}  // namespace app
