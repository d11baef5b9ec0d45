// The orb table dialog: the orbs of one chart kind, one per planet 0..10 and
// aspect 1..11, edited in a grid of float fields.
#pragma once

#include <array>
#include <cstdint>

#include "app/dialogs/kitcontrols.h"
#include "platform/ui/dialog.h"

namespace app {

constexpr int OrbTableHelpContext = 109;
// The orbs the profile keeps, in degrees.
constexpr double OrbLow = -30.0;
constexpr double OrbHigh = 30.0;

// The field of planet 0..10 and aspect 1..11: 101 (Sun, conjunction) to 221.
constexpr int OrbFieldId(int planet, int aspect) { return 100 + 11 * planet + aspect; }

class OrbTableDialog : public platform::Dialog {
 public:
  // kind: the OrbKind 1..4 of the table edited.
  OrbTableDialog(platform::Window* parent, std::uint8_t kind);
  void SetupWindow() override;
  // Every field must hold a number from OrbLow to OrbHigh: the first that does
  // not is named in a stop box and gets the focus, and nothing is stored. Else
  // the grid goes into the settings with one decimal, as the profile keeps it.
  bool CanClose() override;

  // [planet 0..10][aspect 1..11]; aspect 0 unused.
  std::array<std::array<FloatEdit*, 12>, 11> OrbFields{};
  std::uint8_t Kind;

 private:
  void OnHelp(platform::Message& m);
};

// Runs the dialog for OrbKind kind 1..4 modally; OK saves all settings. Returns
// the dialog's result (1 OK, 2 Cancel), -1 when it cannot be shown.
int RunOrbTable(platform::Window* parent, std::uint8_t kind);

}  // namespace app
