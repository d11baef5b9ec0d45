// The legend: a modeless window of the planet and sign glyphs with their names.
// It opens where it was when the program last ended (key "Legend" of the
// placements); the main window writes that placement when it closes.
#pragma once

#include "platform/ui/dialog.h"

namespace app {

class LegendDialog : public platform::Dialog {
 public:
  explicit LegendDialog(platform::Window* parent);
  // Empties the legend entry of the popups when it names this legend.
  ~LegendDialog() override;
  void SetupWindow() override;
};

// The popups' legend := a new legend of the main window, shown at once; it stays null
// when the legend cannot be made.
void OpenLegend(platform::Window* mainWindow);

}  // namespace app
