// The colours dialog: one button per aspect pen colour and per planet glyph
// colour, each opening the common colour choice on its setting. A chosen colour
// takes effect at once; OK saves all settings, Cancel puts back the settings the
// dialog opened with.
#pragma once

#include <array>

#include "platform/base/wintypes.h"
#include "platform/ui/dialog.h"

namespace app {

constexpr int ColorsHelpContext = 128;
// Buttons 441..451 choose AspColor[id - 440], 1401..1411 PlanetColor[id - 1401].
constexpr int FirstAspectColorButton = 441;
constexpr int FirstPlanetColorButton = 1401;

// The custom colours of the colour choice, kept for the whole run, not saved.
extern std::array<platform::COLORREF, 16> CustomColors;

// The common colour choice on colour, owned by owner: a confirmed choice
// replaces colour; the custom colours the user defines stay in CustomColors.
void PickColor(platform::COLORREF& colour, platform::Window* owner);

class ColorsDialog : public platform::Dialog {
 public:
  explicit ColorsDialog(platform::Window* parent);

 private:
  void Pick(platform::COLORREF& colour);
  void OnHelp(platform::Message& m);
};

// Runs the dialog modally. OK saves all settings; any other end restores the
// settings as they were when the dialog opened (the profile is not touched).
// The windows of parent's family are repainted after every change. Returns the
// dialog's result (1 OK, 2 Cancel), -1 when it cannot be shown.
int RunColorsDialog(platform::Window* parent);

}  // namespace app
