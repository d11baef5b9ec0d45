// The dialogs that name the persons of a chart before it is drawn: "Radix" one
// person (natal chart), "Partner" two (synastry, HIM and HER), "Transite" a
// person, a place and a date (transits). Each refuses on OK a person that is not
// stored, or whose place is not, and has list buttons for its names. Their run
// functions leave the caller's record buffers and open files as they found them
// unless the dialog ends with OK.
#pragma once

#include <cstdint>

#include "app/main/session.h"
#include "app/dialogs/hintedit.h"
#include "model/countedstring.h"
#include "platform/base/kitdate.h"
#include "platform/ui/dialog.h"

namespace app {

constexpr int ChooseStatusLine = 199;
constexpr int ChoosePersonButton = 150;  // Partner: HIM
constexpr int ChooseHerButton = 151;     // Partner
constexpr int TransitPlaceButton = 199;  // shares its id with the status line, which comes first
constexpr int RadixHelpContext = 121;
constexpr int PartnerHelpContext = 122;
constexpr int TransitHelpContext = 123;

class ChooseDialog : public platform::Dialog, public HintDialog {
 public:
  ChooseDialog(platform::Window* parent, const char* resource, int helpContext);
  void SetupWindow() override;
  void ShowHint(std::uint16_t stringId) override;

 protected:
  // The fields into the module state (and the first name into PersonBuffer).
  virtual void ReadFields() = 0;
  virtual void ShowFields() = 0;
  virtual int FirstField() const = 0;
  // FindPerson of the name into PersonBuffer, then FindPlace of its birthplace
  // into PlaceBuffer; a failure is refused with the focus on field.
  bool PersonAndBirthplaceStored(std::string_view name, int field);

 private:
  int helpContext_;
};

class TransitDialog : public ChooseDialog {
 public:
  TransitDialog(platform::Window* parent, const model::CountedString<30>& name,
                const model::CountedString<30>& place, const platform::KitDate& date);
  bool CanClose() override;

  HintEdit* NameEdit;
  HintEdit* PlaceEdit;
  HintDateEdit* DateField;

 protected:
  void ReadFields() override;
  void ShowFields() override;
  int FirstField() const override { return 101; }
};

class PartnerDialog : public ChooseDialog {
 public:
  PartnerDialog(platform::Window* parent, const model::CountedString<30>& him,
                const model::CountedString<30>& her);
  bool CanClose() override;

  HintEdit* HimEdit;
  HintEdit* HerEdit;

 protected:
  void ReadFields() override;
  void ShowFields() override;
  int FirstField() const override { return 110; }
};

class RadixDialog : public ChooseDialog {
 public:
  RadixDialog(platform::Window* parent, const model::CountedString<30>& name);
  void SetupWindow() override;
  bool CanClose() override;

  HintEdit* NameEdit;

 protected:
  void ReadFields() override;
  void ShowFields() override;
  int FirstField() const override { return 101; }
};

// Each runs its dialog modally and returns true exactly when it ended with OK.
// The arguments receive what the dialog last took in, whatever the result. After
// true the person buffer holds the (first) person and the place buffer that
// person's birthplace; after false both are as they were. Files opened for the
// dialog are closed again.
bool RunTransitDialog(platform::Window* parent, model::CountedString<30>& name,
                      model::CountedString<30>& place, platform::KitDate& date);
bool RunPartnerDialog(platform::Window* parent, model::CountedString<30>& him,
                      model::CountedString<30>& her);
bool RunRadixDialog(platform::Window* parent, model::CountedString<30>& name);

}  // namespace app
