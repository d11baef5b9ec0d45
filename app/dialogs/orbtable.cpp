/*
 * Edits the orbs of one chart kind in a grid of 121 float fields. The constructor makes the
 * fields, SetupWindow fills them from the settings, and CanClose tests the whole grid before it
 * writes it back through the same accessor. RunOrbTable saves the settings after an OK, so what is
 * saved is what CanClose stored.
 */
#include "app/dialogs/orbtable.h"

#include <cstddef>
#include <string>

#include "app/main/verozapp.h"
#include "model/conversions.h"
#include "model/settings.h"
#include "platform/base/messagebox.h"
#include "platform/ui/application.h"
#include "platform/ui/help.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/resources.h"

namespace app {

namespace {

// The text of the refusal; the field's planet (401 + planet) and aspect
// (459 + aspect) come before it.
constexpr unsigned OrbOutOfRangeText = 1301;

// The fields' own number format, whatever the user's regional settings.
constexpr platform::FloatFormat OrbFormat{'\0', '.', '\''};

// Returns a reference into the settings, used for reading and for storing. The indexes are not
// checked here: kind is limited to 1..4 by RunOrbTable, planet and aspect by the loops.
model::Real6& OrbOf(std::uint8_t kind, int planet, int aspect) {
  return model::Settings
      .Orbs[kind][static_cast<std::size_t>(planet)][static_cast<std::size_t>(aspect)];
}

// v as the profile keeps it: with one decimal.
model::Real6 OneDecimal(double v) {
  // The detour through text gives the number that its one-decimal form reads back as, so 2.34 is
  // stored as 2.3.
  return model::Real6(model::StrToReal(model::RealToStr(v, 1).c_str()));
}

}  // namespace

OrbTableDialog::OrbTableDialog(platform::Window* parent, std::uint8_t kind)
    : Dialog(parent, "OrbisTabelle"), Kind(kind) {
  for (int planet = 0; planet <= 10; ++planet)
    for (int aspect = 1; aspect <= 11; ++aspect)
      OrbFields[static_cast<std::size_t>(planet)][static_cast<std::size_t>(aspect)] =
          new FloatEdit(this, OrbFieldId(planet, aspect));
  BindCommand(platform::IDHELP, &OrbTableDialog::OnHelp);
}

void OrbTableDialog::SetupWindow() {
  Dialog::SetupWindow();
  for (int planet = 0; planet <= 10; ++planet) {
    for (int aspect = 1; aspect <= 11; ++aspect) {
      FloatEdit* field =
          OrbFields[static_cast<std::size_t>(planet)][static_cast<std::size_t>(aspect)];
      // The format is set first so that the value is written in it.
      field->SetFormat(OrbFormat);
      field->SetValue(OrbOf(Kind, planet, aspect));
    }
  }
  OrbFields[0][1]->SetFocus();
}

bool OrbTableDialog::CanClose() {
  // The numbers are gathered here first, so a refusal at a late field leaves the earlier orbs in
  // the settings as they were.
  std::array<std::array<double, 12>, 11> orbs{};
  for (int planet = 0; planet <= 10; ++planet) {
    for (int aspect = 1; aspect <= 11; ++aspect) {
      FloatEdit* field =
          OrbFields[static_cast<std::size_t>(planet)][static_cast<std::size_t>(aspect)];
      double& v = orbs[static_cast<std::size_t>(planet)][static_cast<std::size_t>(aspect)];
      if (!field->GetValue(v) || v < OrbLow || v > OrbHigh) {
        // Planet 3 with aspect 5 is named by strings 404 and 464.
        const std::string text = platform::LoadString(401u + static_cast<unsigned>(planet)) + ", " +
                                 platform::LoadString(459u + static_cast<unsigned>(aspect)) +
                                 ":\n" + platform::LoadString(OrbOutOfRangeText);
        platform::MessageBox(this, text, Title(), platform::MB_OK | platform::MB_ICONSTOP);
        field->SetFocus();
        return false;
      }
    }
  }
  for (int planet = 0; planet <= 10; ++planet)
    for (int aspect = 1; aspect <= 11; ++aspect)
      OrbOf(Kind, planet, aspect) =
          OneDecimal(orbs[static_cast<std::size_t>(planet)][static_cast<std::size_t>(aspect)]);
  return Dialog::CanClose();
}

void OrbTableDialog::OnHelp(platform::Message&) {
  platform::WinHelp(this, HelpFileName, platform::HELP_CONTEXT, OrbTableHelpContext);
}

int RunOrbTable(platform::Window* parent, std::uint8_t kind) {
  if (kind < 1 || kind > 4) return -1;
  OrbTableDialog dialog(parent, kind);
  const int result = platform::ExecModal(dialog);
  if (result == platform::IDOK) model::SaveSettings();
  return result;
}

}  // namespace app
