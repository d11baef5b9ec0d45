/*
 * Keeps the legend's entry in OpenPopups in step with the window's life: set before creation,
 * emptied again when creation fails or the legend is destroyed.
 */
#include "app/charts/legend.h"

#include "app/charts/popups.h"
#include "app/main/windowplacement.h"

namespace app {

using namespace platform;

LegendDialog::LegendDialog(Window* parent) : Dialog(parent, "Legende") { Attr.noActivate = true; }

LegendDialog::~LegendDialog() {
  // Another legend may hold the entry by now, and must keep it.
  if (OpenPopups.Legend.Get() == this) OpenPopups.Legend = nullptr;
}

void LegendDialog::SetupWindow() {
  Dialog::SetupWindow();
  RestoreWindowPos(*this, "Legend");
}

void OpenLegend(Window* mainWindow) {
  auto* legend = new LegendDialog(mainWindow);
  OpenPopups.Legend = legend;
  if (!legend->Create()) {
    DestroyWindow(legend);
    OpenPopups.Legend = nullptr;
  }
}

}  // namespace app
