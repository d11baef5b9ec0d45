#include "app/charts/legend.h"

#include "app/main/mainwindow.h"
#include "app/main/windowplacement.h"

namespace app {

using namespace platform;

LegendDialog::LegendDialog(Window* parent) : Dialog(parent, "Legende") { Attr.noActivate = true; }

LegendDialog::~LegendDialog() {
  if (LegendWindow == this) LegendWindow = nullptr;
}

void LegendDialog::SetupWindow() {
  Dialog::SetupWindow();
  RestoreWindowPos(*this, "Legend");
}

void OpenLegend(Window* mainWindow) {
  auto* legend = new LegendDialog(mainWindow);
  LegendWindow = legend;
  if (!legend->Create()) {
    DestroyWindow(legend);
    LegendWindow = nullptr;
  }
}

}  // namespace app
