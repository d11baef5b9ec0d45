#include "app/dialogs/colorsdialog.h"

#include <cstddef>

#include "app/dialogs/settingsdialog.h"
#include "app/main/verozapp.h"
#include "model/settings.h"
#include "platform/base/messagebox.h"
#include "platform/ui/application.h"
#include "platform/ui/commondialogs.h"
#include "platform/ui/help.h"

namespace app {

using platform::COLORREF;
using platform::RGB;

std::array<COLORREF, 16> CustomColors = {
    RGB(0, 0, 0),  RGB(0, 0, 48), RGB(0, 0, 96),  RGB(0, 0, 144), RGB(0, 0, 192), RGB(0, 0, 240),
    RGB(0, 16, 0), RGB(0, 64, 0), RGB(0, 128, 0), RGB(0, 176, 0), RGB(0, 240, 0), RGB(16, 0, 0),
    RGB(48, 0, 0), RGB(96, 0, 0), RGB(144, 0, 0), RGB(240, 0, 0),
};

namespace {

void Invalidate(platform::Window* w) {
  w->InvalidateRect(true);
  for (platform::Window* child : w->Children()) Invalidate(child);
}

// Every window drawn with the settings repaints: the whole family of w, from
// its top window down.
void RepaintFamily(platform::Window* w) {
  if (w == nullptr) return;
  while (w->Parent() != nullptr) w = w->Parent();
  Invalidate(w);
}

}  // namespace

void PickColor(COLORREF& colour, platform::Window* owner) {
  platform::CHOOSECOLOR cc;
  cc.owner = owner;
  cc.rgbResult = colour;
  cc.custColors = &CustomColors;
  cc.flags = platform::CC_RGBINIT | platform::CC_FULLOPEN;
  if (platform::ChooseColor(cc)) colour = cc.rgbResult;
}

ColorsDialog::ColorsDialog(platform::Window* parent) : Dialog(parent, "AspFarben") {
  for (int r = 1; r <= 11; ++r) {
    BindCommand(FirstAspectColorButton + r - 1, [this, r](platform::Message&) {
      Pick(model::Settings.AspColor[static_cast<std::size_t>(r)]);
    });
  }
  for (int p = 0; p <= 10; ++p) {
    BindCommand(FirstPlanetColorButton + p, [this, p](platform::Message&) {
      Pick(model::Settings.PlanetColor[static_cast<std::size_t>(p)]);
    });
  }
  BindCommand(platform::IDHELP, &ColorsDialog::OnHelp);
}

void ColorsDialog::Pick(COLORREF& colour) {
  const COLORREF before = colour;
  PickColor(colour, this);
  if (colour != before) RepaintFamily(this);
}

void ColorsDialog::OnHelp(platform::Message&) {
  platform::WinHelp(this, HelpFileName, platform::HELP_CONTEXT, ColorsHelpContext);
}

int RunColorsDialog(platform::Window* parent) {
  // Cancel undoes the colours chosen here and nothing else: not the settings
  // changed since the last save, as a reload of the profile would.
  ColorsDialog dialog(parent);
  return RunSettingsDialog(dialog, [parent] { RepaintFamily(parent); });
}

}  // namespace app
