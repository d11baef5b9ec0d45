/*
 * Binds the legend command to a toggle. The check mark is read from IsWindow after the switch, not
 * from the branch taken, so it shows the actual state.
 */
#include "app/maincommands.h"

#include "app/legend.h"
#include "app/mainwindow.h"
#include "platform/ui/menu.h"

namespace app {

using namespace platform;

void ToggleLegend(MainWindow& w) {
  if (IsWindow(LegendWindow)) {
    DestroyWindow(LegendWindow);
    LegendWindow = nullptr;
  } else {
    OpenLegend(&w);
  }
  CheckMenuItem(w.GetMenu(), CmdLegend, IsWindow(LegendWindow) ? MF_CHECKED : MF_UNCHECKED);
}

void BindMainCommands(MainWindow& w) {
  w.BindCommand(CmdLegend, [&w](Message&) { ToggleLegend(w); });
}

}  // namespace app
